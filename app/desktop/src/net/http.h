#pragma once
// The one HTTP client of the application, over libcurl: the cloud service's
// requests, the HTTP plug-in and the updater all go through it. Blocks the
// calling thread: run it on a worker, never on the GTK main thread.
//
// Every call ends: a connection that cannot be made within the connect limit
// fails, and so does a transfer in which no byte moves for the stall limit,
// while a slow but steady download (a large update) runs to its end.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace bukira::net {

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
  std::chrono::milliseconds connect_limit{15000};
  // No byte received or sent for this long ends the transfer (whole seconds).
  std::chrono::seconds stall_limit{60};
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;  // of the final response, names as sent
  std::string body;
  // The client's description when the status line arrived but the transfer
  // failed after it (a body cut short or stalled); set by http_exchange only.
  std::optional<std::string> cut_short;
};

// Sends the request (http and https only, the system's certificate store and
// proxy settings). Fails with the client's own description when no answer
// arrived (nothing sent, no connection, a time-out before the status line); a
// method, a header name or a header value that could change the request's
// framing (CR, LF and other control characters) is refused before anything is
// sent. An answer whose body was cut short comes back with `cut_short` set.
Result<HttpResponse> http_exchange(const HttpRequest& request);

// As http_exchange, but an answer cut short fails with its description too.
Result<HttpResponse> http_send(const HttpRequest& request);

// True for an HTTP method token ("GET", "PATCH", ...).
bool is_http_token(std::string_view text);
// True for a header value without control characters (tab allowed).
bool is_header_value(std::string_view text);

}  // namespace bukira::net
