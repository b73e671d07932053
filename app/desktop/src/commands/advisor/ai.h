#pragma once
// The advisor commands: they read the organisation's figures from the ledger
// and hand them to the provider chosen at start-up, which writes the texts.
// They only read; a figure that cannot be read counts as 0.

#include <string>
#include <tuple>
#include <vector>

#include "ai/provider.h"
#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct AdvisorResponse {
  std::string message;
  std::vector<std::string> data_references;
  bool ai_available = true;
  std::string provider;

  static constexpr auto fields() {
    return std::tuple{
        field("message", &AdvisorResponse::message),
        field("data_references", &AdvisorResponse::data_references),
        field("ai_available", &AdvisorResponse::ai_available),
        field("provider", &AdvisorResponse::provider),
    };
  }
};

struct InsightResponse {
  std::string narrative;
  std::vector<std::string> highlights;
  bool ai_available = true;

  static constexpr auto fields() {
    return std::tuple{
        field("narrative", &InsightResponse::narrative),
        field("highlights", &InsightResponse::highlights),
        field("ai_available", &InsightResponse::ai_available),
    };
  }
};

struct ValidationResponse {
  std::vector<ai::ValidationIssue> anomalies;
  bool ai_available = true;

  static constexpr auto fields() {
    return std::tuple{
        field("anomalies", &ValidationResponse::anomalies),
        field("ai_available", &ValidationResponse::ai_available),
    };
  }
};

struct SuggestionsResponse {
  std::vector<ai::AccountSuggestion> suggestions;
  bool ai_available = true;
  std::string provider;

  static constexpr auto fields() {
    return std::tuple{
        field("suggestions", &SuggestionsResponse::suggestions),
        field("ai_available", &SuggestionsResponse::ai_available),
        field("provider", &SuggestionsResponse::provider),
    };
  }
};

struct OcrResponse {
  bool success = false;
  bool ai_available = false;
  std::optional<ai::OcrResult> data;

  static constexpr auto fields() {
    return std::tuple{
        field("success", &OcrResponse::success),
        field("ai_available", &OcrResponse::ai_available),
        field("data", &OcrResponse::data),
    };
  }
};

// Answers a free-text question from the organisation's all-time figures.
Result<AdvisorResponse> ask_ai_advisor(db::DbState& db, const ai::AiState& ai, std::string organization_id,
                                       std::string question);

// This month's (the local calendar's) narrative and highlights, with the comparison to last month.
Result<InsightResponse> get_ai_insight(db::DbState& db, const ai::AiState& ai, std::string organization_id);

// The issues of a period (both ends inclusive) before it is closed.
Result<ValidationResponse> get_ai_validation(db::DbState& db, const ai::AiState& ai, std::string organization_id,
                                             std::string period_start, std::string period_end);

// At most five accounts the description of a journal entry is likely to touch.
Result<SuggestionsResponse> get_ai_suggestions(db::DbState& db, const ai::AiState& ai, std::string organization_id,
                                               std::string description);

// Asks the provider to read a document; neither provider reads one, so this
// answers that nothing was read. The file is never opened; one larger than
// the limit of user_files.h, or one in the folder of the book, is refused all
// the same.
Result<OcrResponse> process_document_ocr(const db::DbState& state, const ai::AiState& ai, std::string organization_id,
                                         std::string file_path);

// "March 2025": the English month name and the year of a "YYYY-MM" month.
std::string period_label(const std::string& month);

}  // namespace bukira::commands
