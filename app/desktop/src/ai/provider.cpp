#include "ai/provider.h"

namespace bukira::ai {

std::unique_ptr<CloudProvider> new_cloud_provider(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::make_unique<CloudProvider>(std::string(url));
}

}  // namespace bukira::ai
