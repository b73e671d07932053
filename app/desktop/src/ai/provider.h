#pragma once
// The advisor provider chosen at start-up: the built-in rule-based provider,
// or the cloud provider when KESTRO_API_URL is set. The advisor commands read
// the ledger themselves and hand the figures to the provider, which only turns
// them into texts; no operation can fail.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "reply/record.h"

namespace bukira::ai {

using command::field;

// ---------------------------------------------------------------------------
// Questions

struct AdvisorContext {
  std::string question;
  std::string organization_name;
  double revenue = 0;
  double expense = 0;
  double cash = 0;
  double receivables = 0;
  double payables = 0;
  int64_t entry_count = 0;
};

struct AdvisorAnswer {
  std::string message;
  std::vector<std::string> data_references;
};

// ---------------------------------------------------------------------------
// Monthly insight

struct InsightContext {
  std::string organization_name;
  std::string period_label;  // "March 2025"
  double revenue = 0;
  double expense = 0;
  double net = 0;
  double cash = 0;
  int64_t entry_count = 0;
};

struct InsightResult {
  std::string narrative;
  std::vector<std::string> highlights;
};

// ---------------------------------------------------------------------------
// Period validation

struct ValidationContext {
  std::string period_start;
  std::string period_end;
  std::vector<std::string> large_debits;  // entry descriptions, one per large line
  int64_t entry_count = 0;
  double total_debit = 0;
  double total_credit = 0;
};

struct ValidationIssue {
  std::string id;
  std::string description;
  std::string severity;  // "danger", "warning" or "info"
  std::string recommendation;

  static constexpr auto fields() {
    return std::tuple{
        field("id", &ValidationIssue::id),
        field("description", &ValidationIssue::description),
        field("severity", &ValidationIssue::severity),
        field("recommendation", &ValidationIssue::recommendation),
    };
  }
};

// ---------------------------------------------------------------------------
// Account suggestions

struct AccountRow {
  std::string id;
  std::string code;
  std::string name;
  std::string account_type;
};

struct SuggestionRequest {
  std::string description;
  std::vector<AccountRow> accounts;
};

struct AccountSuggestion {
  std::string account_id;
  std::string account_code;
  std::string account_name;
  double confidence = 0;
  std::optional<std::string> reasoning;
  std::optional<std::string> position;  // "debit", "kredit" or none

  static constexpr auto fields() {
    return std::tuple{
        field("account_id", &AccountSuggestion::account_id),
        field("account_code", &AccountSuggestion::account_code),
        field("account_name", &AccountSuggestion::account_name),
        field("confidence", &AccountSuggestion::confidence),
        field("reasoning", &AccountSuggestion::reasoning),
        field("position", &AccountSuggestion::position),
    };
  }
};

// ---------------------------------------------------------------------------
// Document reading

struct DocumentRequest {
  std::string file_path;
  std::string mime_type;
};

struct OcrLineItem {
  std::string description;
  double quantity = 0;
  double unit_price = 0;

  static constexpr auto fields() {
    return std::tuple{
        field("description", &OcrLineItem::description),
        field("quantity", &OcrLineItem::quantity),
        field("unit_price", &OcrLineItem::unit_price),
    };
  }
};

struct OcrResult {
  std::optional<std::string> date;
  std::optional<std::string> vendor_name;
  std::optional<double> total_amount;
  std::vector<OcrLineItem> line_items;
  double confidence = 0;
  std::optional<std::string> raw_text;

  static constexpr auto fields() {
    return std::tuple{
        field("date", &OcrResult::date),
        field("vendor_name", &OcrResult::vendor_name),
        field("total_amount", &OcrResult::total_amount),
        field("line_items", &OcrResult::line_items),
        field("confidence", &OcrResult::confidence),
        field("raw_text", &OcrResult::raw_text),
    };
  }
};

// ---------------------------------------------------------------------------
// Providers

class AiProvider {
 public:
  virtual ~AiProvider() = default;
  virtual std::vector<AccountSuggestion> suggest_accounts(const SuggestionRequest& request) const = 0;
  virtual AdvisorAnswer answer_question(const AdvisorContext& context) const = 0;
  virtual std::optional<OcrResult> read_document(const DocumentRequest& request) const = 0;
  virtual InsightResult generate_insight(const InsightContext& context) const = 0;
  virtual std::vector<ValidationIssue> validate_period(const ValidationContext& context) const = 0;
  virtual std::string name() const = 0;
  virtual bool is_remote() const = 0;
};

// Keyword rules and fixed Indonesian texts; no network, no state.
class StubProvider final : public AiProvider {
 public:
  std::vector<AccountSuggestion> suggest_accounts(const SuggestionRequest& request) const override;
  AdvisorAnswer answer_question(const AdvisorContext& context) const override;
  std::optional<OcrResult> read_document(const DocumentRequest&) const override { return std::nullopt; }
  InsightResult generate_insight(const InsightContext& context) const override;
  std::vector<ValidationIssue> validate_period(const ValidationContext& context) const override;
  std::string name() const override { return "Lokal (Offline)"; }
  bool is_remote() const override { return false; }
};

// Holds the configured address and sends nothing: every operation answers at
// once that the server is not connected yet, or with an empty result.
class CloudProvider final : public AiProvider {
 public:
  explicit CloudProvider(std::string base_url) : base_url_(std::move(base_url)) {}
  std::vector<AccountSuggestion> suggest_accounts(const SuggestionRequest&) const override { return {}; }
  AdvisorAnswer answer_question(const AdvisorContext& context) const override;
  std::optional<OcrResult> read_document(const DocumentRequest&) const override { return std::nullopt; }
  InsightResult generate_insight(const InsightContext& context) const override;
  std::vector<ValidationIssue> validate_period(const ValidationContext&) const override { return {}; }
  std::string name() const override { return "Cloud (Bukira Server)"; }
  bool is_remote() const override { return true; }
  const std::string& base_url() const { return base_url_; }

 private:
  std::string base_url_;
};

// A cloud provider for the given address with every trailing "/" removed.
std::unique_ptr<CloudProvider> new_cloud_provider(std::string_view url);

// The provider of the process; never replaced after start-up, read without a lock.
struct AiState {
  std::unique_ptr<AiProvider> provider;
};

// ---------------------------------------------------------------------------
// Texts shared by the providers and the advisor commands

// Whole rupiah with "." before every group of three digits: the absolute value
// cut toward zero (not a number gives 0, saturating at the 64-bit maximum),
// "-" in front when the amount is below zero (so -0.4 gives "-0").
std::string format_advisor_amount(double amount);

// The number with exactly `decimals` digits after ".", rounded to nearest
// (an exact half to even); no grouping, whatever the process locale.
std::string format_fixed(double value, int decimals);

}  // namespace bukira::ai
