// The table of every command the back-end answers. A module's commands are
// listed here once their bodies exist.

#include <array>

#include "command/dispatch.h"
#include "commands/accounts.h"
#include "commands/adjustments.h"
#include "commands/annual_closing.h"
#include "commands/audit.h"
#include "commands/cloud_orgs.h"
#include "commands/closing_checklist.h"
#include "commands/files.h"
#include "commands/journal.h"
#include "commands/organization.h"
#include "commands/period_locks.h"
#include "commands/products.h"
#include "commands/scheduled.h"
#include "commands/sync.h"

namespace bukira::command {

namespace c = bukira::commands;

namespace {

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
    command<&c::read_file_bytes, "read_file_bytes", "path">(),
    command<&c::read_file_text, "read_file_text", "path">(),

    // Desktop shell: the one asynchronous command
    async_command<&c::fetch_cloud_orgs, "fetch_cloud_orgs", "token">(),
};

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace bukira::command
