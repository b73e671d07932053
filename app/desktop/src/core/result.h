#pragma once
// A value or the failure text a user will read.
//
// Command bodies and the database layer return Result<T>; a failure carries the
// message exactly as the caller must show it (an Indonesian sentence of the
// application or the database engine's own message).

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace bukira {

struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& { return std::get<1>(state_); }
  Error&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { return *error_; }
  Error&& error() && { return std::move(*error_); }

 private:
  std::optional<Error> error_;
};

}  // namespace bukira

// Propagates a failure to the caller: `BUKIRA_TRY(stmt.run());`
#define BUKIRA_TRY(expr)                                     \
  do {                                                       \
    if (auto bukira_try_result_ = (expr); !bukira_try_result_) \
      return std::move(bukira_try_result_).error();          \
  } while (0)

#define BUKIRA_CONCAT_INNER(a, b) a##b
#define BUKIRA_CONCAT(a, b) BUKIRA_CONCAT_INNER(a, b)

// Declares `decl` from a successful result or returns its failure:
// `BUKIRA_TRY_ASSIGN(auto stmt, conn.prepare(sql));`
#define BUKIRA_TRY_ASSIGN(decl, expr) \
  BUKIRA_TRY_ASSIGN_IMPL(BUKIRA_CONCAT(bukira_result_, __LINE__), decl, expr)
#define BUKIRA_TRY_ASSIGN_IMPL(tmp, decl, expr)     \
  auto tmp = (expr);                                \
  if (!tmp) return std::move(tmp).error();          \
  decl = std::move(tmp).value()
