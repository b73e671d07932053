/*
 * Accepts connections on a thread of its own and takes each through the same steps: read the head,
 * read the body, record the request, ask the handler, send the reply, close. A request is recorded
 * before its reply goes out, so a client that has its answer will find the request in the list.
 * The test's thread and the server's thread share that list, under a mutex, and the stop flag. The
 * destructor ends the loop and waits for the thread.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests that talk to the cloud
// service: it records each request and answers it from a handler, one
// connection at a time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bukira::testing {

struct StubRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent
  std::string body;

  // The value of the first header with this name (case-insensitive), or "" when absent.
  std::string header(std::string_view name) const {
    // The sizes are compared first because std::equal takes its length from the first range alone
    // and would read past the end of a shorter name.
    for (const auto& [key, value] : headers) {
      if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(),
                                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return value;
    }
    return {};
  }
  // Tells a header sent with an empty value from one that is absent; header() gives "" for both.
  bool has_header(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
      return h.first.size() == name.size() &&
             std::equal(h.first.begin(), h.first.end(), name.begin(),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
  }
};

// What a handler gives back. Content-Length and "Connection: close" are written by handle(), ahead
// of the headers listed here.
struct StubResponse {
  int status = 200;
  std::string reason = "OK";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Announces a longer body than it sends, then closes (a body cut short).
  bool cut_body = false;
  // When set, the body goes out one byte at a time with this pause before each.
  std::chrono::milliseconds trickle{0};
};

// The handler runs on the server's thread, so data it shares with the test needs its own
// protection. Its calls do not overlap, as one connection is finished before the next is accepted.
class HttpStub {
 public:
  using Handler = std::function<StubResponse(const StubRequest&)>;

  explicit HttpStub(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket");
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so stubs running side by side do not collide.
    // getsockname below reads back which one it was.
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0)
      throw std::runtime_error("bind/listen");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket already listens. A client that connects before the thread
    // reaches accept waits in the queue and is not refused.
    thread_ = std::thread([this] { serve(); });
  }

  ~HttpStub() {
    // Set before the socket is shut down, so that when the blocked accept fails the loop takes it
    // as the end and does not try again. The join then waits for a reply still being sent, and no
    // request can touch the members once they are destroyed.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    thread_.join();
  }

  // The thread holds a pointer to this object and the object owns the socket, so it can be neither
  // copied nor moved.
  HttpStub(const HttpStub&) = delete;
  HttpStub& operator=(const HttpStub&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  std::vector<StubRequest> requests() const {
    // Returns a copy made under the lock, so the caller can walk it while further requests come
    // in.
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
  }

  // A loopback address on which nothing listens (the connection is refused).
  // Its port stays bound, never listened on, for the rest of the test
  // program: a port let go could be taken by another test's stub running
  // beside this one, which would then answer.
  static std::string unreachable_url() {
    static const std::string url = [] {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      socklen_t len = sizeof addr;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
      return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }();
    return url;
  }

 private:
  void serve() {
    while (!stopping_) {
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      // The descriptor is closed here and nowhere else, so handle() may return early at any point
      // without leaking it.
      handle(fd);
      ::close(fd);
    }
  }

  void handle(int fd) {
    std::string data;
    char buffer[8192];
    size_t head_end = std::string::npos;
    // A single recv may bring part of the head, or the head and some of the body, so the bytes are
    // gathered until the blank line appears. A client that leaves before that is neither recorded
    // nor answered.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      data.append(buffer, static_cast<size_t>(n));
    }
    StubRequest request;
    const std::string head = data.substr(0, head_end);
    size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    const auto first_space = request_line.find(' ');
    const auto second_space = request_line.find(' ', first_space + 1);
    request.method = request_line.substr(0, first_space);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters from position 4: "/a".
    request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
    size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      // The last header has no line break left, because the head was cut just before the blank
      // line.
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(pos, end - pos);
      if (auto colon = line.find(':'); colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.erase(0, 1);
        request.headers.emplace_back(line.substr(0, colon), value);
      }
      pos = end + 2;
    }
    size_t content_length = 0;
    if (auto cl = request.header("Content-Length"); !cl.empty()) content_length = std::stoul(cl);
    // Begins with the body bytes that arrived along with the head, behind the four bytes of the
    // blank line. The loop fetches only what Content-Length says is still to come, and a client
    // that closes early is recorded with the shorter body.
    request.body = data.substr(head_end + 4);
    while (request.body.size() < content_length) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.body.append(buffer, static_cast<size_t>(n));
    }
    {
      // Held only for the insertion. The handler runs after the lock is released, so it may call
      // requests() itself and will find the current request there.
      std::lock_guard<std::mutex> guard(mutex_);
      requests_.push_back(request);
    }
    const StubResponse response = handler_(request);
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    // A body of 20 bytes is announced as 1020; the connection then closes with 1000 still owed,
    // which the client sees as a reply cut short.
    const size_t announced = response.cut_body ? response.body.size() + 1000 : response.body.size();
    out += "Content-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n";
    for (const auto& [key, value] : response.headers) out += key + ": " + value + "\r\n";
    out += "\r\n";
    if (response.trickle.count() == 0) {
      out += response.body;
      send_all(fd, out);
      return;
    }
    // The head goes out at once and only the body is slow: 50 bytes with a pause of 20 ms take at
    // least a second.
    if (!send_all(fd, out)) return;
    for (char c : response.body) {
      std::this_thread::sleep_for(response.trickle);
      if (!send_all(fd, std::string(1, c))) return;
    }
  }

  static bool send_all(int fd, const std::string& out) {
    size_t sent = 0;
    while (sent < out.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
      // hung up into an error return; otherwise SIGPIPE could end the whole test program.
      ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  // Guards requests_, and is mutable so that the const requests() can lock it.
  mutable std::mutex mutex_;
  std::vector<StubRequest> requests_;
};

}  // namespace bukira::testing
