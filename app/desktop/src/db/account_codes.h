#pragma once
// The account codes the engine posts to or selects by, named once. Postings
// look their accounts up by these codes (db::find_account); reports and
// checks select groups of accounts by the beginning of their codes. The
// default chart (db/chart.cpp) lists the same codes with their names.

namespace bukira::chart {

// Accounts of the default chart.
inline constexpr const char* kCash = "1-1000";
inline constexpr const char* kBank = "1-2000";
inline constexpr const char* kReceivables = "1-3000";
inline constexpr const char* kInventory = "1-4000";
inline constexpr const char* kRightOfUse = "1-6000";  // prepaid rent
inline constexpr const char* kFixedAssets = "1-7000";
inline constexpr const char* kTradePayables = "2-1000";
inline constexpr const char* kBankLoans = "2-2000";
inline constexpr const char* kOwnerCapital = "3-1000";
inline constexpr const char* kRetainedEarnings = "3-2000";
inline constexpr const char* kSalesRevenue = "4-1000";
inline constexpr const char* kOtherRevenue = "4-2000";
inline constexpr const char* kSalaries = "5-1000";
inline constexpr const char* kRent = "5-1001";
inline constexpr const char* kElectricity = "5-1002";
inline constexpr const char* kSuppliesExpense = "5-1003";
inline constexpr const char* kTransport = "5-1004";
inline constexpr const char* kTelephone = "5-1005";
inline constexpr const char* kCostOfGoodsSold = "5-2000";

// Accounts created when first needed.
inline constexpr const char* kAccumulatedDepreciation = "1-7001";
inline constexpr const char* kDepreciationExpense = "5-3000";
inline constexpr const char* kInventoryDifferences = "5-4000";

// Groups of accounts, by the beginning of their codes.
inline constexpr const char* kCashGroup = "1-1";
inline constexpr const char* kBankGroup = "1-2";
inline constexpr const char* kReceivablesGroup = "1-3";
inline constexpr const char* kInventoryGroup = "1-4";
inline constexpr const char* kSuppliesGroup = "1-5";
inline constexpr const char* kRightOfUseGroup = "1-6";
inline constexpr const char* kFixedAssetsGroup = "1-7";
inline constexpr const char* kTradePayablesGroup = "2-1";
inline constexpr const char* kLoansGroup = "2-2";
inline constexpr const char* kTaxPayablesGroup = "2-3";
inline constexpr const char* kRetainedEarningsGroup = "3-2";
inline constexpr const char* kCostOfGoodsGroup = "5-2";

// Classes: the digit before the hyphen.
inline constexpr const char* kAssetClass = "1-";
inline constexpr const char* kLiabilityClass = "2-";
inline constexpr const char* kEquityClass = "3-";
inline constexpr const char* kRevenueClass = "4-";
inline constexpr const char* kExpenseClass = "5-";
inline constexpr const char* kOtherExpenseClass = "6-";

}  // namespace bukira::chart
