// The table of every command the back-end answers. A module's commands are
// listed here once their bodies exist.

#include <array>

#include "command/dispatch.h"
#include "command/remote_changes.h"
#include "commands/books/accounts.h"
#include "commands/advisor/ai.h"
#include "commands/books/adjustments.h"
#include "commands/books/annual_closing.h"
#include "commands/assets/assets.h"
#include "commands/books/audit.h"
#include "commands/bank/bank.h"
#include "commands/purchases/bills.h"
#include "commands/books/closing_checklist.h"
#include "commands/sync/cloud_orgs.h"
#include "commands/sales/contacts.h"
#include "commands/reports/dashboard.h"
#include "commands/purchases/expenses.h"
#include "commands/reports/exports.h"
#include "commands/files/read_file.h"
#include "commands/sales/invoices.h"
#include "commands/books/journal.h"
#include "commands/reports/notifications.h"
#include "commands/books/organization.h"
#include "commands/books/period_locks.h"
#include "commands/inventory/products.h"
#include "commands/reports/reports.h"
#include "commands/books/scheduled.h"
#include "commands/samples/sample_data.h"
#include "commands/sync/sync.h"
#include "commands/reports/tax.h"

namespace bukira::command {

namespace c = bukira::commands;

namespace {

// Keys are matched to the body's parameters by position, after the leading shared-state ones. A
// wrong number of keys fails to compile, but swapping two keys whose parameters share a type does
// not, and would pass each value to the wrong parameter. Names are searched from the top and the
// first match wins, so a repeated name leaves the later row unreachable. A body that takes a path
// belongs in reads_file or writes_file with the path under its last key, as in "bankAccountId",
// "filePath"; in a plain command row file_argument() reports no file for it.
constexpr std::array kCommands{
    // Application core
    command<&c::get_organization, "get_organization">(),
    command<&c::create_organization, "create_organization", "input">(),
    command<&c::delete_organization, "delete_organization", "organizationId">(),
    command<&c::list_accounts, "list_accounts", "organizationId">(),
    command<&c::create_account, "create_account", "input">(),
    command<&c::list_audit_log, "list_audit_log", "organizationId", "limit">(),

    // General journal: entries, voids, period locks, checklist
    command<&c::create_journal_entry, "create_journal_entry", "input">(),
    command<&c::list_journal_entries, "list_journal_entries", "organizationId", "page", "pageSize">(),
    command<&c::get_next_entry_number, "get_next_entry_number", "organizationId">(),
    command<&c::take_run_entries, "take_run_entries", "organizationId", "kind">(),
    command<&c::delete_journal_entry, "delete_journal_entry", "journalEntryId">(),
    command<&c::is_period_closed, "is_period_closed", "organizationId", "date">(),
    command<&c::finalize_closing, "finalize_closing", "organizationId", "periodStart", "periodEnd", "periodType">(),
    command<&c::unlock_period, "unlock_period", "organizationId", "periodStart", "periodEnd">(),
    command<&c::get_closing_checklist, "get_closing_checklist", "organizationId", "periodStart", "periodEnd">(),

    // General journal: adjustments, annual closing, recurring transactions
    command<&c::create_adjustment_entry, "create_adjustment_entry", "input">(),
    command<&c::list_adjustment_entries, "list_adjustment_entries", "organizationId", "periodStart", "periodEnd">(),
    command<&c::generate_annual_closing_entry, "generate_annual_closing_entry", "organizationId", "fiscalYear">(),
    command<&c::run_scheduled_transactions, "run_scheduled_transactions", "organizationId">(),
    command<&c::list_scheduled_transactions, "list_scheduled_transactions", "organizationId">(),
    command<&c::create_scheduled_transaction, "create_scheduled_transaction", "input">(),
    command<&c::delete_scheduled_transaction, "delete_scheduled_transaction", "scheduledId">(),

    // Cloud sync
    command<&c::get_journal_sync_payload, "get_journal_sync_payload", "journalEntryId">(),
    command<&c::list_journal_ids_for_org, "list_journal_ids_for_org", "organizationId">(),
    command<&c::get_product_sync_payload, "get_product_sync_payload", "productId">(),
    command<&c::get_invoice_sync_payload, "get_invoice_sync_payload", "invoiceId">(),
    command<&c::get_bill_sync_payload, "get_bill_sync_payload", "billId">(),

    // Sales, contacts and purchases: invoices, bills, their payments, contacts
    command<&c::create_invoice, "create_invoice", "input">(),
    command<&c::list_invoices, "list_invoices", "organizationId">(),
    command<&c::get_invoice_detail, "get_invoice_detail", "invoiceId">(),
    command<&c::record_invoice_payment, "record_invoice_payment", "input">(),
    command<&c::list_contacts, "list_contacts", "organizationId", "search", "contactType">(),
    command<&c::create_contact, "create_contact", "input">(),
    command<&c::update_contact, "update_contact", "input">(),
    command<&c::delete_contact, "delete_contact", "contactId">(),
    command<&c::import_contacts_csv, "import_contacts_csv", "input">(),
    command<&c::create_bill, "create_bill", "input">(),
    command<&c::list_bills, "list_bills", "organizationId">(),
    command<&c::get_bill_detail, "get_bill_detail", "billId">(),
    command<&c::record_bill_payment, "record_bill_payment", "input">(),
    command<&c::get_last_purchase_price, "get_last_purchase_price", "productId">(),

    // Expenses and the bank: accounts, statement import, reconciliation
    command<&c::create_expense, "create_expense", "input">(),
    command<&c::list_expenses, "list_expenses", "organizationId">(),
    command<&c::create_bank_account, "create_bank_account", "input">(),
    command<&c::list_bank_accounts, "list_bank_accounts", "organizationId">(),
    command<&c::list_bank_transactions, "list_bank_transactions", "bankAccountId", "page", "pageSize">(),
    command<&c::reconcile_transaction, "reconcile_transaction", "bankTransactionId", "journalEntryId">(),
    command<&c::unreconcile_transaction, "unreconcile_transaction", "bankTransactionId">(),
    command<&c::get_reconciliation_summary, "get_reconciliation_summary", "bankAccountId">(),
    reads_file<&c::import_bank_statement, "import_bank_statement", "bankAccountId", "filePath">(),

    // Reports, PPh Final estimate and report exports
    command<&c::generate_income_statement, "generate_income_statement", "organizationId", "startDate", "endDate">(),
    command<&c::generate_balance_sheet, "generate_balance_sheet", "organizationId", "asOfDate">(),
    command<&c::generate_trial_balance, "generate_trial_balance", "organizationId", "startDate", "endDate">(),
    command<&c::generate_general_ledger, "generate_general_ledger", "organizationId", "accountId", "startDate",
            "endDate">(),
    command<&c::generate_cash_flow, "generate_cash_flow", "organizationId", "startDate", "endDate">(),
    command<&c::generate_tax_estimation, "generate_tax_estimation", "organizationId", "year">(),
    command<&c::mark_tax_paid, "mark_tax_paid", "input">(),
    command<&c::unmark_tax_paid, "unmark_tax_paid", "organizationId", "year", "month">(),
    writes_file<&c::export_income_statement_csv, "export_income_statement_csv", "input">(),
    writes_file<&c::export_balance_sheet_csv, "export_balance_sheet_csv", "input">(),
    writes_file<&c::export_trial_balance_csv, "export_trial_balance_csv", "input">(),
    writes_file<&c::export_cash_flow_csv, "export_cash_flow_csv", "input">(),
    writes_file<&c::export_report_pdf, "export_report_pdf", "input">(),

    // AI assistant: answers, monthly insight, period validation, account suggestions, documents
    command<&c::ask_ai_advisor, "ask_ai_advisor", "organizationId", "question">(),
    command<&c::get_ai_insight, "get_ai_insight", "organizationId">(),
    command<&c::get_ai_validation, "get_ai_validation", "organizationId", "periodStart", "periodEnd">(),
    command<&c::get_ai_suggestions, "get_ai_suggestions", "organizationId", "description">(),
    reads_file<&c::process_document_ocr, "process_document_ocr", "organizationId", "filePath">(),

    // Cloud sync (full export and remote changes), sample data and reset
    command<&c::export_all_for_sync, "export_all_for_sync", "organizationId">(),
    command<&c::apply_remote_changes, "apply_remote_changes", "input", "organizationId">(),
    command<&c::get_waiting_remote_changes, "get_waiting_remote_changes", "organizationId">(),
    command<&c::mark_records_pushed, "mark_records_pushed", "organizationId", "records">(),
    command<&c::seed_sample_data, "seed_sample_data">(),
    command<&c::import_sample_json, "import_sample_json", "jsonContent">(),
    command<&c::remove_sample_data, "remove_sample_data">(),
    command<&c::reset_all_data, "reset_all_data">(),

    // Dashboard and notifications
    command<&c::get_dashboard_metrics, "get_dashboard_metrics", "organizationId">(),
    command<&c::get_dashboard_extra, "get_dashboard_extra", "organizationId">(),
    command<&c::get_notifications, "get_notifications", "organizationId">(),

    // Fixed assets and prepaid rent: register, depreciation run, schedule
    command<&c::list_fixed_assets, "list_fixed_assets", "organizationId">(),
    command<&c::create_fixed_asset, "create_fixed_asset", "input">(),
    command<&c::update_fixed_asset, "update_fixed_asset", "input">(),
    command<&c::delete_fixed_asset, "delete_fixed_asset", "assetId">(),
    command<&c::run_depreciation, "run_depreciation", "organizationId", "upToDate">(),
    command<&c::list_asset_depreciation, "list_asset_depreciation", "assetId">(),
    command<&c::list_bills_needing_amortization, "list_bills_needing_amortization", "organizationId", "periodStart",
            "periodEnd">(),

    // Inventory: catalogue, stock movements, stock count, import; reading picked files
    command<&c::create_product, "create_product", "input">(),
    command<&c::list_products, "list_products", "organizationId">(),
    command<&c::update_product, "update_product", "input">(),
    command<&c::delete_product, "delete_product", "productId">(),
    command<&c::get_product_summary, "get_product_summary", "organizationId">(),
    command<&c::record_product_purchase, "record_product_purchase", "productId", "quantity", "costPerUnit">(),
    command<&c::record_product_sale, "record_product_sale", "productId", "quantity">(),
    command<&c::get_product_mutations, "get_product_mutations", "productId">(),
    command<&c::stock_opname, "stock_opname", "input">(),
    command<&c::import_products_csv, "import_products_csv", "input">(),
    reads_file<&c::read_file_bytes, "read_file_bytes", "path">(),
    reads_file<&c::read_file_text, "read_file_text", "path">(),

    // Desktop shell: the one asynchronous command
    async_command<&c::fetch_cloud_orgs, "fetch_cloud_orgs", "token">(),
};

}  // namespace

// The span points at an array with static storage, so its rows outlive every call.
// dispatch_command() relies on this: it captures a pointer to the matched row in a task that may
// run on the book's thread after the dispatch has returned. A table passed in its place must live
// just as long. For example, a "list_audit_log" call finds its row here, is queued with that
// pointer, and only when its turn comes reads "organizationId" and then "limit" through the row's
// `run`.
std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace bukira::command
