#pragma once
// One command call as the bridge delivers it, and its reply channel.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "reply/json.h"

namespace bukira::command {

struct CommandCall {
  std::string name;
  Json args = Json::object();
  bool bytes_payload = false;  // the call carried raw bytes instead of JSON
};

// Answers a call exactly once: later answers are ignored.
class Reply {
 public:
  using Resolve = std::function<void(std::string json_text)>;
  // An answer with, for an array written item by item, where each item ends
  // (JsonText::item_ends); empty for any other answer.
  using ResolveItems = std::function<void(std::string json_text, std::vector<std::size_t> item_ends)>;
  using Reject = std::function<void(std::string error_text)>;

  // For a channel that takes every answer as one text.
  Reply(Resolve resolve, Reject reject)
      : Reply(ResolveItems([resolve = std::move(resolve)](std::string json_text, std::vector<std::size_t>) {
                if (resolve) resolve(std::move(json_text));
              }),
              std::move(reject)) {}
  Reply(ResolveItems resolve, Reject reject) : state_(std::make_shared<State>()) {
    state_->resolve = std::move(resolve);
    state_->reject = std::move(reject);
  }

  void resolve(std::string json_text, std::vector<std::size_t> item_ends = {}) const {
    if (auto f = take(); f.first) f.first(std::move(json_text), std::move(item_ends));
  }
  void reject(std::string error_text) const {
    if (auto f = take(); f.second) f.second(std::move(error_text));
  }
  bool answered() const {
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->answered;
  }

 private:
  struct State {
    ResolveItems resolve;
    Reject reject;
    std::mutex mutex;
    bool answered = false;
  };
  std::pair<ResolveItems, Reject> take() const {
    std::lock_guard<std::mutex> guard(state_->mutex);
    if (state_->answered) return {};
    state_->answered = true;
    return {std::move(state_->resolve), std::move(state_->reject)};
  }
  std::shared_ptr<State> state_;
};

}  // namespace bukira::command
