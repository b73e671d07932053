/*
 * Sends one HTTP request through libcurl and hands back the status, headers and body. http_send
 * first checks the method, address and headers, then sets up a fresh curl handle and blocks until
 * the transfer ends. While it runs, curl calls on_header and on_body, which fill one Transfer on
 * http_send's stack. The same Transfer records why a body was cut off, so that http_send can name
 * the limit in its error.
 */
#include "shell/plugins/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace bukira::shell {

namespace {

// Lives on http_send's stack and reaches both callbacks as their user pointer, so it must outlast
// curl_easy_perform.
struct Transfer {
  HttpResponse response;
  size_t max_body_bytes = 0;
  bool too_large = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The check runs before the append, so the body never grows past the limit: with a limit of 10
  // and 8 bytes held, a piece of 2 fits and a piece of 3 aborts.
  if (transfer->max_body_bytes && transfer->response.body.size() + n > transfer->max_body_bytes) {
    transfer->too_large = true;
    return 0;  // aborts the transfer
  }
  transfer->response.body.append(data, n);
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A new status line starts the headers of the next response (after a redirect or a 100 Continue).
  if (line.starts_with("HTTP/")) {
    transfer->response.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon only, so "X-Time: 10:30" keeps "10:30" whole; lines without a
    // colon, such as the blank one that ends the headers, are skipped.
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    transfer->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  // Curl takes any other count as a failure and ends the transfer.
  return n;
}

void init_curl_once() {
  static std::once_flag once;
  // Requests may start on several workers at once, and call_once makes the later ones wait until
  // the first has finished the setup.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Refuses spaces, colons and line breaks, so a method or header name cannot spill into another
// part of the request.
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
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and
  // refused as control characters.
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

Result<HttpResponse> http_send(const HttpRequest& request) {
  if (!is_http_token(request.method)) return Error{"invalid HTTP method: " + request.method};
  // c_str() below would end the address at an inner NUL, and curl would request a shorter one than
  // was given.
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
    // Appending to a non-empty list returns the same head, so without release() the reset would
    // free the list just extended. On failure the old list still has its owner and is freed on
    // return.
    header_list.release();
    header_list.reset(grown);
  }

  Transfer transfer;
  transfer.max_body_bytes = request.max_body_bytes;
  char error_buffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which are unsafe in a process with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Without this block curl does not follow redirects, and a 3xx answer comes back as an ordinary
  // response.
  if (request.redirects == Redirects::follow_https) {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  }
  if (request.method == "HEAD") {
    // NOBODY rather than a custom "HEAD" method, because curl would otherwise wait for the body
    // that the headers announce.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET" || request.body) {
    // Setting a body below turns the request into a POST, so the method is named here even for a
    // GET that has one.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    // Curl keeps only the pointer, so request.body must stay unchanged until the transfer ends.
    // The explicit size lets the body contain NUL bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }

  if (CURLcode code = curl_easy_perform(h); code != CURLE_OK) {
    // Checked first, because curl itself would report only a failed write. A status such as 404
    // does not come here: it counts as a completed transfer.
    if (transfer.too_large)
      return Error{"the answer is larger than " + std::to_string(request.max_body_bytes) + " bytes"};
    return Error{error_buffer[0] ? std::string(error_buffer) : std::string(curl_easy_strerror(code))};
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}

}  // namespace bukira::shell
