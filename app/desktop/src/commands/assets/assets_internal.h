#pragma once
// Rules shared by the asset register and the depreciation run.

#include <string_view>

namespace bukira::commands {

// Prepaid rent is told apart by this exact text; any other asset type,
// "Prepaid" included, is a fixed asset.
inline constexpr std::string_view kPrepaid = "prepaid";

// What is spread over the useful life: cost less salvage for a fixed asset,
// the whole cost for prepaid rent (it is used up entirely).
double depreciable_base(double acquisition_cost, double salvage_value, std::string_view asset_type);

}  // namespace bukira::commands
