#include "core/cloud_config.h"

#include <mutex>

namespace bukira {

namespace {

// Written once by the shell's start-up, read by the asynchronous command's worker threads.
struct CloudConfig {
  std::mutex mutex;
  std::string base_url;
};

CloudConfig& config() {
  static CloudConfig instance;
  return instance;
}

}  // namespace

void set_cloud_base_url(std::string url) {
  std::lock_guard<std::mutex> guard(config().mutex);
  config().base_url = std::move(url);
}

std::string cloud_base_url() {
  std::lock_guard<std::mutex> guard(config().mutex);
  return config().base_url;
}

}  // namespace bukira
