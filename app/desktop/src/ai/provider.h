#pragma once
// The advisor provider chosen at start-up: the built-in rule-based provider,
// or the cloud provider when KESTRO_API_URL is set.

#include <memory>
#include <string>
#include <string_view>

namespace bukira::ai {

class AiProvider {
 public:
  virtual ~AiProvider() = default;
  virtual std::string name() const = 0;
  virtual bool is_remote() const = 0;
};

class StubProvider final : public AiProvider {
 public:
  std::string name() const override { return "Lokal (Offline)"; }
  bool is_remote() const override { return false; }
};

class CloudProvider final : public AiProvider {
 public:
  explicit CloudProvider(std::string base_url) : base_url_(std::move(base_url)) {}
  std::string name() const override { return "Cloud (Bukira Server)"; }
  bool is_remote() const override { return true; }
  const std::string& base_url() const { return base_url_; }

 private:
  std::string base_url_;
};

// A cloud provider for the given address with every trailing "/" removed.
std::unique_ptr<CloudProvider> new_cloud_provider(std::string_view url);

// The provider of the process; never replaced after start-up, read without a lock.
struct AiState {
  std::unique_ptr<AiProvider> provider;
};

}  // namespace bukira::ai
