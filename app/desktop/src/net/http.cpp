#include "net/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <utility>

namespace bukira::net {

namespace {

using std::chrono::milliseconds;

using Clock = std::chrono::steady_clock;

struct Transfer {
  HttpResponse response;
  const HttpRequest* request = nullptr;
  std::optional<Clock::time_point> deadline;
  size_t body_bytes = 0;
  // Bytes moved either way over every request of the call (a redirect's
  // included), headers too; libcurl's counts of the request under way; where
  // the running stall window began: its time and the bytes moved by then.
  curl_off_t moved = 0;
  curl_off_t received = 0;
  curl_off_t sent = 0;
  Clock::time_point window_start;
  curl_off_t moved_at_window_start = 0;
  bool too_large = false;
  bool past_deadline = false;
  bool stalled = false;
  std::optional<Error> sink_failure;
};

// Called often while a transfer runs, and about once a second while it is
// idle: ends it at its deadline, and when less than one byte a second moved
// over a whole stall limit. The client keeps these limits itself: libcurl's
// own time-outs all end a transfer with the code of the connect limit, which
// would leave the user's text to a guess.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* transfer = static_cast<Transfer*>(user);
  const auto now = Clock::now();
  if (transfer->deadline && now >= *transfer->deadline) {
    transfer->past_deadline = true;
    return 1;  // aborts the transfer
  }
  // The counts start again at each request a redirect makes.
  auto grown = [](curl_off_t count, curl_off_t& last) {
    const curl_off_t growth = count >= last ? count - last : count;
    last = count;
    return growth;
  };
  transfer->moved += grown(received, transfer->received) + grown(sent, transfer->sent);
  const auto stall_limit = transfer->request->limits.stall_limit;
  if (transfer->moved - transfer->moved_at_window_start >= stall_limit.count()) {
    transfer->window_start = now;
    transfer->moved_at_window_start = transfer->moved;
  } else if (now - transfer->window_start >= stall_limit) {
    transfer->stalled = true;
    return 1;
  }
  return 0;
}

// libcurl hands the body over decoded, so the cap counts what a gzip body
// expands to, and a transfer stops there however small it was on the wire.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (n > transfer->request->limits.max_body_bytes - transfer->body_bytes) {
    transfer->too_large = true;
    return 0;  // aborts the transfer
  }
  transfer->body_bytes += n;
  if (transfer->request->body_sink) {
    if (auto taken = transfer->request->body_sink(std::string_view(data, n)); !taken) {
      transfer->sink_failure = std::move(taken.error());
      return 0;
    }
  } else {
    transfer->response.body.append(data, n);
  }
  return n;
}

// "512 MB", "64 KB", "1000 byte".
std::string size_text(size_t bytes) {
  for (auto [shift, unit] : {std::pair{30, " GB"}, std::pair{20, " MB"}, std::pair{10, " KB"}}) {
    if (bytes >= (size_t{1} << shift) && bytes % (size_t{1} << shift) == 0)
      return std::to_string(bytes >> shift) + unit;
  }
  return std::to_string(bytes) + " byte";
}

// "60 menit", "2 detik", "1500 milidetik".
std::string duration_text(milliseconds span) {
  const auto ms = span.count();
  if (ms >= 60000 && ms % 60000 == 0) return std::to_string(ms / 60000) + " menit";
  if (ms >= 1000 && ms % 1000 == 0) return std::to_string(ms / 1000) + " detik";
  return std::to_string(ms) + " milidetik";
}

// Why a transfer ended early: the user's words for each limit the client
// keeps and for a sink's failure, libcurl's description for the rest (a
// refused connection, an unknown host, a certificate that fails). The only
// time-out left to libcurl is the connect limit.
std::string failure_text(Transfer& transfer, CURLcode code, const char* error_buffer) {
  const HttpLimits& limits = transfer.request->limits;
  if (transfer.too_large) return "jawaban server melebihi batas " + size_text(limits.max_body_bytes);
  if (transfer.sink_failure) return std::move(transfer.sink_failure->message);
  if (transfer.past_deadline) return "jawaban server tidak selesai dalam " + duration_text(*limits.deadline);
  if (transfer.stalled) return "jawaban server terhenti selama " + duration_text(limits.stall_limit);
  if (code == CURLE_OPERATION_TIMEDOUT)
    return "sambungan ke server tidak terbentuk dalam " + duration_text(limits.connect_limit);
  return error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  transfer->moved += static_cast<curl_off_t>(n);
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A new status line starts the headers of the next response (after a redirect or a 100 Continue).
  if (line.starts_with("HTTP/")) {
    transfer->response.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    transfer->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return n;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool is_http_token(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

bool is_header_value(std::string_view text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

Result<HttpResponse> http_exchange(const HttpRequest& request) {
  if (!is_http_token(request.method)) return Error{"invalid HTTP method: " + request.method};
  if (request.url.find('\0') != std::string::npos) return Error{"invalid address"};
  for (const auto& [name, value] : request.headers) {
    if (!is_http_token(name)) return Error{"invalid header name: " + name};
    if (!is_header_value(value)) return Error{"invalid value for header " + name};
  }

  init_curl_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return Error{"the HTTP client could not be created"};
  CURL* h = curl.get();

  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(nullptr, &curl_slist_free_all);
  for (const auto& [name, value] : request.headers) {
    // "Name;" sends a header with an empty value; "Name:" would remove it.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* grown = curl_slist_append(header_list.get(), line.c_str());
    if (!grown) return Error{"out of memory"};
    header_list.release();
    header_list.reset(grown);
  }

  Transfer transfer;
  transfer.request = &request;
  const HttpLimits& limits = request.limits;
  char error_buffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_limit.count()));
  transfer.window_start = Clock::now();
  if (limits.deadline) transfer.deadline = transfer.window_start + *limits.deadline;
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  if (request.redirects == Redirects::follow_https) {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  }
  if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET" || request.body) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }

  const CURLcode code = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  if (code != CURLE_OK) {
    std::string description = failure_text(transfer, code, error_buffer);
    // No status line means no answer at all.
    if (transfer.response.status == 0) return Error{std::move(description)};
    transfer.response.cut_short = std::move(description);
  }
  return std::move(transfer.response);
}

Result<HttpResponse> http_send(const HttpRequest& request) {
  BUKIRA_TRY_ASSIGN(auto response, http_exchange(request));
  if (response.cut_short) return Error{std::move(*response.cut_short)};
  return response;
}

}  // namespace bukira::net
