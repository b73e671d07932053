#pragma once
// The organisations that a signed-in user keeps at the cloud service.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/cloud_config.h"
#include "core/result.h"
#include "net/http.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct CloudOrg {
  std::string id;
  std::string name;
  std::string business_type;

  static constexpr std::string_view record_name = "CloudOrg";
  // The service writes each organisation as an object; an array is no organisation.
  static constexpr bool objects_only = true;
  static constexpr auto fields() {
    return std::tuple{field("id", &CloudOrg::id), field("name", &CloudOrg::name),
                      field("business_type", &CloudOrg::business_type)};
  }
};

// The limits of the organisation list. An organisation takes about 150 bytes
// of it, so the list of an accountant who keeps the books of a thousand
// clients comes to about 150 KB; the cap holds seven thousand such entries,
// or a hundred whose three texts are each as long as the books allow, and is
// read in milliseconds. The deadline lets a list at the cap arrive on a line
// of 100 kbit/s.
inline constexpr net::HttpLimits kCloudOrgListLimits{size_t{1} << 20, std::chrono::minutes(2)};

// Asks the application's cloud service (GET "/org/me" with the token as bearer)
// for the user's organisations, in the service's order. Touches no local data.
// Fails with "Network error: {}" (nothing sent or no answer, also when no cloud
// service is configured), "Server returned {}" (status outside 200..299) or
// "Parse error: {}" (the body is not a bare array of organisations).
Result<std::vector<CloudOrg>> fetch_cloud_orgs(const CloudService& cloud, std::string token);

// The same request against `base_url` (scheme, host and optional path prefix),
// within `limits`: a reply that goes past one of them fails with the
// client's description after "Parse error: " (or "Network error: " when no
// status line came).
Result<std::vector<CloudOrg>> fetch_cloud_orgs_from(std::string_view base_url, const std::string& token,
                                                    const net::HttpLimits& limits = kCloudOrgListLimits);

// Reads the body of the service's answer: a bare array of organisation
// objects, each with the three texts (other members are ignored), or the
// refusal "Parse error: {}" naming the first fault ("Parse error: element 1:
// missing field `business_type`").
Result<std::vector<CloudOrg>> read_cloud_orgs(std::string_view body);

// "401 Unauthorized": the status with its standard reason phrase, or
// "<unknown status code>" for a code without one.
std::string status_with_reason(long status);

}  // namespace bukira::commands
