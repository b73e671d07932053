// The table of every command the back-end answers. A module's commands are
// listed here once their bodies exist.

#include <array>

#include "command/dispatch.h"
#include "commands/accounts.h"
#include "commands/audit.h"
#include "commands/organization.h"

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

    // General journal: adjustments, annual closing, recurring transactions

    // Cloud sync

    // Desktop shell: the one asynchronous command
};

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace bukira::command
