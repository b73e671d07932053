#include "net/http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/http_stub.h"
#include "support/gzip.h"

namespace bukira::net {
namespace {

using namespace std::chrono_literals;
using testing::HttpStub;
using testing::StubRequest;
using testing::StubResponse;

TEST(HttpSend, RefusesControlCharactersInHeaderValuesBeforeAnythingIsSent) {
  HttpStub stub([](const StubRequest&) { return StubResponse{}; });
  const std::vector<std::string> values{"a\r\nX-Injected: 1", "a\nb", "a\rb", std::string("a\0b", 3), "\x01", "\x7f"};
  for (const auto& value : values) {
    HttpRequest request;
    request.url = stub.base_url() + "/x";
    request.headers = {{"Authorization", "Bearer " + value}};
    auto response = http_send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message, "invalid value for header Authorization");
  }
  EXPECT_TRUE(stub.requests().empty());

  HttpRequest tab;
  tab.url = stub.base_url() + "/x";
  tab.headers = {{"X-Note", "a\tb"}};
  EXPECT_TRUE(http_send(tab));
}

// Holds a stand-in server's answer until the test lets it go, so that a test
// of a limit never waits for the server after the client has given up.
class Hold {
 public:
  // True once released; false when `span` passed first.
  bool wait(std::chrono::milliseconds span = 10s) {
    std::unique_lock<std::mutex> lock(mutex_);
    return released_cv_.wait_for(lock, span, [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

// A server on 127.0.0.1 that takes one connection, reads the request and
// hands the connection to `answer`, which writes what it likes.
class OneShotServer {
 public:
  explicit OneShotServer(std::function<void(int fd)> answer) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t length = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    thread_ = std::thread([this, answer = std::move(answer)] {
      const int fd = ::accept(listener_, nullptr, nullptr);
      char buffer[4096];
      (void)::recv(fd, buffer, sizeof buffer, 0);
      answer(fd);
      ::close(fd);
    });
  }
  ~OneShotServer() {
    thread_.join();
    ::close(listener_);
  }
  const std::string& url() const { return url_; }

  static void send_text(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

 private:
  int listener_ = -1;
  std::string url_;
  std::thread thread_;
};

// A server that stops, before its status line or part-way through its body,
// or that trickles its body at less than a byte a second, ends the call at
// the stall limit, said in the user's words.
TEST(HttpSend, AServerThatStopsEndsTheCallAtTheStallLimit) {
  {
    Hold hold;
    HttpStub silent([&](const StubRequest&) {
      hold.wait();
      return StubResponse{};
    });
    HttpRequest request;
    request.url = silent.base_url() + "/org/me";
    request.limits.stall_limit = 1s;
    const auto start = std::chrono::steady_clock::now();
    auto response = http_exchange(request);
    const auto took = std::chrono::steady_clock::now() - start;
    hold.release();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message, "jawaban server terhenti selama 1 detik");
    EXPECT_LT(took, 5s);
  }
  {
    Hold hold;
    OneShotServer stopping([&](int fd) {
      OneShotServer::send_text(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n[{\"id\"");
      hold.wait();
    });
    HttpRequest request;
    request.url = stopping.url() + "/org/me";
    request.limits.stall_limit = 1s;
    auto exchanged = http_exchange(request);
    hold.release();
    ASSERT_TRUE(exchanged) << exchanged.error().message;
    EXPECT_EQ(exchanged->status, 200);
    EXPECT_EQ(exchanged->cut_short, "jawaban server terhenti selama 1 detik");
  }
  {
    // A byte every 1.2 s never leaves the line silent for 2 s, and still
    // moves less than a byte a second.
    Hold hold;
    OneShotServer trickle([&](int fd) {
      OneShotServer::send_text(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
      while (!hold.wait(1200ms)) OneShotServer::send_text(fd, ".");
    });
    HttpRequest request;
    request.url = trickle.url() + "/package";
    request.limits.stall_limit = 2s;
    auto response = http_send(request);
    hold.release();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message, "jawaban server terhenti selama 2 detik");
  }
}

// A download that keeps moving, if slowly, runs past the stall limit to its end.
TEST(HttpSend, ASlowButSteadyAnswerRunsToItsEnd) {
  OneShotServer steady([](int fd) {
    OneShotServer::send_text(fd, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n");
    for (char c : std::string("abcdef")) {
      std::this_thread::sleep_for(400ms);
      OneShotServer::send_text(fd, std::string(1, c));
    }
  });
  HttpRequest request;
  request.url = steady.url() + "/package";
  request.limits.stall_limit = 1s;
  auto response = http_send(request);
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->body, "abcdef");
}

// A server whose queue of connections is full never completes the
// connection: the call ends at the connect limit, in the user's words.
TEST(HttpSend, AConnectionNotMadeEndsTheCallAtTheConnectLimit) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t length = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
  // Never accepted: they fill the queue, and the system drops the next attempt.
  std::vector<int> waiting;
  for (int i = 0; i < 2; ++i) {
    waiting.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    (void)::connect(waiting.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  std::this_thread::sleep_for(100ms);

  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/org/me";
  request.limits.connect_limit = 1s;
  auto response = http_send(request);
  for (int fd : waiting) ::close(fd);
  ::close(listener);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message, "sambungan ke server tidak terbentuk dalam 1 detik");
}

// The body goes by its length, so one holding a NUL byte arrives whole; the
// answer's status, headers and body come back as sent.
TEST(HttpSend, SendsTheWholeBodyWithItsMethodAndReadsTheWholeAnswer) {
  HttpStub stub([](const StubRequest&) { return StubResponse{201, "Created", "done", {{"X-Reply", "yes"}}}; });
  const std::vector<std::pair<std::string, std::string>> cases{
      {"POST", std::string("{\"a\":1}\0tail", 12)}, {"PUT", ""}, {"DELETE", "x"}};
  for (const auto& [method, body] : cases) {
    HttpRequest request;
    request.method = method;
    request.url = stub.base_url() + "/sync/push";
    request.body = body;
    auto response = http_send(request);
    ASSERT_TRUE(response) << method << ": " << response.error().message;
    EXPECT_EQ(response->status, 201) << method;
    EXPECT_EQ(response->body, "done") << method;
    EXPECT_NE(std::find(response->headers.begin(), response->headers.end(),
                        std::pair<std::string, std::string>{"X-Reply", "yes"}),
              response->headers.end())
        << method;
    ASSERT_FALSE(stub.requests().empty());
    EXPECT_EQ(stub.requests().back().method, method);
    EXPECT_EQ(stub.requests().back().body, body) << method;
  }
}

TEST(HttpExchange, AnAnswerCutShortKeepsItsStatusAndSaysSo) {
  HttpStub stub([](const StubRequest&) { return StubResponse{200, "OK", "[{\"id\"", {}, true}; });
  HttpRequest request;
  request.url = stub.base_url() + "/org/me";
  auto exchanged = http_exchange(request);
  ASSERT_TRUE(exchanged) << exchanged.error().message;
  EXPECT_EQ(exchanged->status, 200);
  EXPECT_TRUE(exchanged->cut_short);
  EXPECT_FALSE(http_send(request));
}

// The cap counts the body as decoded: a small gzip answer that expands past
// it is stopped there, and an answer of exactly the cap, either way, passes.
TEST(HttpSend, ABodyPastItsCapIsRefusedAsItArrivesAlsoWhenCompressed) {
  constexpr size_t kCap = 64 << 10;
  struct Case {
    std::string name;
    std::string decoded;
    bool gzipped;
    bool refused;
  };
  const std::vector<Case> cases{
      {"exactly the cap", std::string(kCap, 'a'), false, false},
      {"one byte past the cap", std::string(kCap + 1, 'a'), false, true},
      {"gzip of exactly the cap", std::string(kCap, 'a'), true, false},
      {"gzip one byte past the cap", std::string(kCap + 1, 'a'), true, true},
      {"gzip bomb: 16 KB that expands to 16 MB", std::string(16 << 20, '\0'), true, true},
  };
  for (const auto& c : cases) {
    const std::string sent = c.gzipped ? testing::gzip(c.decoded) : c.decoded;
    HttpStub stub([&](const StubRequest&) {
      StubResponse response{200, "OK", sent};
      if (c.gzipped) response.headers = {{"Content-Encoding", "gzip"}};
      return response;
    });
    HttpRequest request;
    request.url = stub.base_url() + "/sync/pull";
    request.limits.max_body_bytes = kCap;
    auto exchanged = http_exchange(request);
    ASSERT_TRUE(exchanged) << c.name << ": " << exchanged.error().message;
    EXPECT_EQ(exchanged->status, 200) << c.name;
    if (c.refused) {
      EXPECT_EQ(exchanged->cut_short, "jawaban server melebihi batas 64 KB") << c.name;
      EXPECT_LE(exchanged->body.size(), kCap) << c.name;
      auto sent_whole = http_send(request);
      ASSERT_FALSE(sent_whole) << c.name;
      EXPECT_EQ(sent_whole.error().message, "jawaban server melebihi batas 64 KB") << c.name;
    } else {
      EXPECT_FALSE(exchanged->cut_short) << c.name << ": " << *exchanged->cut_short;
      EXPECT_EQ(exchanged->body, c.decoded) << c.name;
    }
  }
}

// A server that keeps the call alive, one byte under the stall limit at a
// time or with no answer at all, is cut off at the deadline.
TEST(HttpSend, ACallIsEndedAtItsDeadlineHoweverTheServerKeepsItAlive) {
  HttpStub trickle([](const StubRequest&) {
    StubResponse response{200, "OK", std::string(100, '.')};
    response.trickle = 200ms;
    return response;
  });
  HttpStub silent([](const StubRequest&) {
    std::this_thread::sleep_for(2500ms);
    return StubResponse{};
  });
  for (const auto* stub : {&trickle, &silent}) {
    HttpRequest request;
    request.url = stub->base_url() + "/sync/pull";
    request.limits.deadline = 1s;
    auto response = http_send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message, "jawaban server tidak selesai dalam 1 detik");
  }
  // The trickle's status line came before the deadline: the answer is there, cut short.
  HttpRequest request;
  request.url = trickle.base_url() + "/sync/pull";
  request.limits.deadline = 1s;
  auto exchanged = http_exchange(request);
  ASSERT_TRUE(exchanged) << exchanged.error().message;
  EXPECT_EQ(exchanged->status, 200);
  EXPECT_EQ(exchanged->cut_short, "jawaban server tidak selesai dalam 1 detik");
}

// A body handed to a sink never gathers in the response; a sink that fails
// ends the transfer with its own text.
TEST(HttpSend, ASinkTakesTheBodyAsItArrivesAndCanEndTheTransfer) {
  const std::string body(300000, 'p');
  HttpStub stub([&](const StubRequest&) { return StubResponse{200, "OK", body}; });
  HttpRequest request;
  request.url = stub.base_url() + "/package";
  std::string received;
  request.body_sink = [&](std::string_view chunk) -> Result<void> {
    received += chunk;
    return {};
  };
  auto response = http_send(request);
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(received, body);
  EXPECT_TRUE(response->body.empty());

  request.body_sink = [](std::string_view) -> Result<void> { return Error{"disk penuh"}; };
  auto refused = http_send(request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "disk penuh");

  // The cap holds for a sink too.
  received.clear();
  request.body_sink = [&](std::string_view chunk) -> Result<void> {
    received += chunk;
    return {};
  };
  request.limits.max_body_bytes = 1000;
  auto too_large = http_send(request);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message, "jawaban server melebihi batas 1000 byte");
  EXPECT_LE(received.size(), 1000u);
}

}  // namespace
}  // namespace bukira::net
