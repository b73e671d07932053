#pragma once
// The one HTTP client of the application, over libcurl: the cloud service's
// requests, the HTTP plug-in and the updater all go through it. Blocks the
// calling thread: run it on a worker, never on the GTK main thread.
//
// Every call ends and holds bounded memory: a connection that cannot be made
// within the connect limit fails, and so does a transfer in which less than
// one byte a second moves over the stall limit, one that outlasts its
// deadline, and one whose body, as decoded, grows past its cap. Each caller
// sizes the cap and the deadline for the replies its call really carries.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace bukira::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class Redirects { refuse, follow_https };

struct HttpLimits {
  // A body that grows past this many bytes as decoded (after any gzip or
  // other content encoding) ends the transfer there.
  size_t max_body_bytes = 0;
  // From the start of the call to the body's last byte; none: only the stall
  // limit ends a transfer that is slow but moving.
  std::optional<std::chrono::milliseconds> deadline;
  std::chrono::milliseconds connect_limit{15000};
  // Less than one byte a second, received or sent (headers too), over this
  // span ends the transfer: a server that has stopped. Whole seconds; it is
  // looked at about once a second.
  std::chrono::seconds stall_limit{60};
};

// The limits of a request that may carry a whole book: the page's requests
// through the HTTP plug-in, whose scope admits every path of the cloud
// service, its pull among them. A whole-book pull of a busy shop, the records
// of a book of 100,000 journal entries (300,000 lines), comes to 99 MB of
// JSON. The cap leaves such a book room to grow to two and a half times that;
// the deadline lets its pull arrive whole, as sent, on a line of 1 Mbit/s
// (about 13 minutes) with time to spare. A call whose replies are smaller
// sets limits of its own.
inline constexpr HttpLimits kCloudLimits{size_t{256} << 20, std::chrono::minutes(30)};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::optional<std::string> body;
  // follow_https follows up to 10 redirects, to https addresses only.
  Redirects redirects = Redirects::refuse;
  // Set by the caller for its call's replies; a whole book's when it sets none.
  HttpLimits limits = kCloudLimits;
  // When set, the body goes here as it arrives instead of into the response;
  // a failure ends the transfer and the call fails with its text.
  std::function<Result<void>(std::string_view chunk)> body_sink;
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
// Each limit the client keeps is described in the user's words, one text
// for each: "jawaban server melebihi batas 256 MB" (the cap), "jawaban server
// tidak selesai dalam 30 menit" (the deadline), "jawaban server terhenti
// selama 60 detik" (the stall limit), "sambungan ke server tidak terbentuk
// dalam 15 detik" (the connect limit).
Result<HttpResponse> http_exchange(const HttpRequest& request);

// As http_exchange, but an answer cut short fails with its description too.
Result<HttpResponse> http_send(const HttpRequest& request);

// True for an HTTP method token ("GET", "PATCH", ...).
bool is_http_token(std::string_view text);
// True for a header value without control characters (tab allowed).
bool is_header_value(std::string_view text);

}  // namespace bukira::net
