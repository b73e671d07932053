/*
 * Fetches the list of a user's organisations over HTTP and turns each way it can fail into one
 * line of text. fetch_cloud_orgs passes the configured address on to fetch_cloud_orgs_from, which
 * builds the URL, sends the bearer token and sorts the outcome into network error, refused status
 * or readable body. Only a complete answer with a status of 200 to 299 reaches read_cloud_orgs,
 * which parses it and decodes it element by element. Nothing is kept between calls.
 */
#include "commands/sync/cloud_orgs.h"

#include <string>

#include "core/cloud_config.h"
#include "reply/decode.h"
#include "reply/json.h"

namespace bukira::commands {

namespace {

// Returns a string literal, so the caller frees nothing, or nullptr for a status not listed here;
// status_with_reason has to test for that before it appends the phrase.
const char* reason_phrase(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return nullptr;
  }
}

}  // namespace

// Appending a null pointer to a std::string is undefined, hence the fallback: 404 gives "404 Not
// Found", 599 gives "599 <unknown status code>".
std::string status_with_reason(long status) {
  const char* phrase = reason_phrase(status);
  return std::to_string(status) + " " + (phrase ? phrase : "<unknown status code>");
}

// All or nothing: the first element that does not decode fails the whole list, so a caller never
// takes a partial list for the full one. An empty array is a success with no organisations.
Result<std::vector<CloudOrg>> read_cloud_orgs(std::string_view body) {
  command::Json root;
  try {
    root = command::parse_json(body);
  } catch (const command::JsonTooDeep&) {
    return Error{"Parse error: jawaban server bersarang lebih dari " + std::to_string(command::kMaxArgumentDepth) +
                 " tingkat"};
  } catch (const command::Json::exception& e) {
    // A text that is not JSON, or a number beyond a double: the library's
    // description without its error-code prefix.
    std::string what = e.what();
    if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
      what.erase(0, close + 2);
    return Error{"Parse error: " + what};
  }
  // The list must be the top-level value: an object wrapped around it, or a bare null, is valid
  // JSON but is refused here.
  if (!root.is_array())
    return Error{"Parse error: " + command::invalid_type(root, command::Decoder<std::vector<CloudOrg>>::expected())};
  std::vector<CloudOrg> orgs;
  orgs.reserve(root.size());
  for (size_t i = 0; i < root.size(); ++i) {
    auto org = command::decode<CloudOrg>(root[i]);
    // The index counts from zero, so "element 1" is the second organisation of the list.
    if (!org) return Error{"Parse error: element " + std::to_string(i) + ": " + org.error().message};
    orgs.push_back(std::move(org).value());
  }
  return orgs;
}

// Passes no limits of its own, so the default kCloudOrgListLimits applies.
Result<std::vector<CloudOrg>> fetch_cloud_orgs(const CloudService& cloud, std::string token) {
  return fetch_cloud_orgs_from(cloud.base_url, token);
}

Result<std::vector<CloudOrg>> fetch_cloud_orgs_from(std::string_view base_url, const std::string& token,
                                                    const net::HttpLimits& limits) {
  if (base_url.empty()) return Error{"Network error: no cloud service address is configured"};

  // Trailing slashes go first so that the path is joined with exactly one: "host/api//" becomes
  // "host/api" and then "host/api/org/me".
  std::string url(base_url);
  while (url.ends_with('/')) url.pop_back();
  url += "/org/me";

  net::HttpRequest request;
  request.url = std::move(url);
  // The client refuses a token with a control character before anything is sent.
  request.headers = {{"Authorization", "Bearer " + token}};
  request.limits = limits;
  auto response = net::http_exchange(request);
  // No answer (nothing sent, no connection, a time-out) is a network error; an
  // answer cut short after a good status is a body that cannot be read.
  if (!response) return Error{"Network error: " + response.error().message};
  const long status = response->status;
  // The cut only matters after a good status. A 500 whose body broke off is still reported as
  // "Server returned 500 Internal Server Error", since its body is not read anyway. A redirect
  // status that arrives here counts as a failure too.
  if (status >= 200 && status <= 299 && response->cut_short) return Error{"Parse error: " + *response->cut_short};
  if (status < 200 || status > 299) return Error{"Server returned " + status_with_reason(status)};
  return read_cloud_orgs(response->body);
}

}  // namespace bukira::commands
