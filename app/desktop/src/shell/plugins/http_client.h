#pragma once
// One HTTP request over libcurl, for the plug-ins (HTTP and updater). Blocks
// the calling thread: run it on a worker, never on the GTK main thread.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace bukira::shell {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class Redirects { refuse, follow_https };

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::optional<std::string> body;
  // follow_https follows up to 10 redirects, to https addresses only.
  Redirects redirects = Redirects::refuse;
  // A larger body fails the request; 0 sets no limit.
  size_t max_body_bytes = 0;
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;  // of the final response, names as sent
  std::string body;
};

// Sends the request (http and https only, the system's certificate store and
// proxy settings). Fails with the transfer's own description; a method, a
// header name or a header value that could change the request's framing is
// refused before anything is sent.
Result<HttpResponse> http_send(const HttpRequest& request);

// True for an HTTP method token ("GET", "PATCH", ...).
bool is_http_token(std::string_view text);
// True for a header value without control characters (tab allowed).
bool is_header_value(std::string_view text);

}  // namespace bukira::shell
