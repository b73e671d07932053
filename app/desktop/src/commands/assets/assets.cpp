/*
 * Keeps the register of fixed assets and prepaid rent: it lists, adds, changes and deletes them,
 * shows an asset's schedule and names the bills that still lack an asset. Each command takes the
 * database lock first or right after checking its input, and those that write do so in one
 * transaction. The schedule rows and journal entries come from run_depreciation, which picks up
 * assets with status 'active'; here they are only summed, listed or deleted with their asset. Both
 * sides take the amount to spread from depreciable_base.
 */
#include "commands/assets/assets.h"

#include "commands/assets/assets_internal.h"
#include "commands/books/audit.h"
#include "core/date.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/ownership.h"
#include "ledger/voided.h"
#include "reply/list_reply.h"

namespace bukira::commands {

namespace {

// "AST-" and the number with leading zeros to at least four digits; a larger
// number keeps all its digits.
std::string asset_code(int64_t number) {
  std::string digits = std::to_string(number);
  // The size test also guards the subtraction, which is unsigned: with five digits, 4 - 5 would
  // wrap to a huge count. 7 becomes "AST-0007", 12345 becomes "AST-12345".
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "AST-" + digits;
}

// The organisation of the asset, or "Aset tidak ditemukan".
Result<std::string> asset_organization(db::Connection& conn, const std::string& asset_id) {
  auto stmt = conn.query("SELECT organization_id FROM fixed_assets WHERE id = ?1", asset_id);
  // A query that fails, an id without a row and an organisation that cannot be read all give the
  // same answer, so a caller can't tell them apart.
  if (!stmt || !stmt->first_row()) return Error{kAssetNotFound};
  auto organization = stmt->text(0);
  if (!organization) return Error{kAssetNotFound};
  return std::move(*organization);
}

}  // namespace

// Prepaid rent is used up whole, so its salvage value is ignored. A cost of 12,000,000 with a
// salvage value of 2,000,000 spreads 10,000,000 for a fixed asset and 12,000,000 for a prepaid
// one.
double depreciable_base(double acquisition_cost, double salvage_value, std::string_view asset_type) {
  return asset_type == kPrepaid ? acquisition_cost : acquisition_cost - salvage_value;
}

Result<command::JsonText> list_fixed_assets(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(int64_t count,
                    conn.query_int("SELECT COUNT(*) FROM fixed_assets WHERE organization_id = ?1", organization_id));
  // The asset's columns follow its record; each asset's depreciation so far
  // is summed in the same statement, from the schedule's index, after them;
  // a sum that cannot be read counts as nothing depreciated yet.
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query("SELECT id, organization_id, name, asset_code, category, acquisition_date, "
                               "acquisition_cost, useful_life_months, depreciation_method, salvage_value, status, "
                               "asset_type, source_bill_id, notes, created_at, (SELECT COALESCE(SUM(d.amount), 0) "
                               "FROM asset_depreciation d WHERE d.asset_id = fixed_assets.id) FROM fixed_assets WHERE "
                               "organization_id = ?1 ORDER BY created_at DESC",
                               organization_id));
  command::ListReply<FixedAssetSummary> reply(count, 640);
  FixedAssetSummary summary;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    auto& a = summary.asset;
    BUKIRA_TRY(command::read_row(row, a));
    // Column 15 is the sum, right after the fifteen columns (0 to 14) of the record. A column
    // added to the record and the SELECT moves this index too.
    summary.total_depreciation = row.real_or_zero(15);
    // The salvage value stays in the book value: a fixed asset of 12,000,000 with 2,000,000
    // salvage ends at 2,000,000, prepaid rent at 0.
    summary.book_value = a.acquisition_cost - summary.total_depreciation;
    // A life below one month shows 0 instead of dividing by zero. The quotient is not rounded,
    // while the run posts whole sen, so a posted month can differ from it by a fraction.
    summary.monthly_depreciation = a.useful_life_months >= 1
                                       ? depreciable_base(a.acquisition_cost, a.salvage_value, a.asset_type) /
                                             a.useful_life_months
                                       : 0.0;
    reply.add(summary);
    return {};
  }));
  return std::move(reply).finish();
}

// What can be judged from the input alone is checked before the lock is taken; the bill needs the
// database and is checked inside the transaction. The record returned is the one whose fields are
// bound into the INSERT.
Result<FixedAsset> create_fixed_asset(db::DbState& state, CreateAssetInput input) {
  // The cost was paid, in whole sen; an asset of nothing has nothing to spread.
  BUKIRA_TRY_ASSIGN(input.acquisition_cost, check_sen_amount(input.acquisition_cost));
  BUKIRA_TRY(check_has_value(input.acquisition_cost, kAssetNoValue));
  BUKIRA_TRY_ASSIGN(input.useful_life_months, check_useful_life(input.useful_life_months));
  // Comes after the cost, because the salvage value is checked against the cost as already
  // accepted. A missing asset type compares unequal to kPrepaid and so is checked as a fixed
  // asset, in line with the default "fixed" below.
  if (input.salvage_value) {
    // Prepaid rent stores no salvage value, whatever was given.
    BUKIRA_TRY_ASSIGN(input.salvage_value, input.asset_type == kPrepaid
                                               ? check_amount(*input.salvage_value)
                                               : check_salvage_value(*input.salvage_value, input.acquisition_cost));
  }
  BUKIRA_TRY(check_date(input.acquisition_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  FixedAsset a;
  a.id = new_uuid();
  a.created_at = db.timestamp();

  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  if (input.source_bill_id) {
    // A bill id that names no bill is kept as given: the link is a note.
    BUKIRA_TRY(db::refuse_other_organization(conn, db::OwnedTable::bills, *input.source_bill_id,
                                             input.organization_id, "Tagihan tidak ditemukan"));
  }
  auto count = conn.query_int("SELECT COUNT(*) FROM fixed_assets WHERE organization_id = ?1", input.organization_id);
  // The new row is not yet in the count, hence the plus one: with three assets stored, the next is
  // "AST-0004".
  a.asset_code = asset_code(count ? *count + 1 : 1);
  // From here on the texts are moved out of the input, so later steps must read them from `a`. The
  // bill check and the count need the organisation and therefore stand above.
  a.organization_id = std::move(input.organization_id);
  a.name = std::move(input.name);
  a.category = std::move(input.category);
  a.acquisition_date = std::move(input.acquisition_date);
  a.acquisition_cost = input.acquisition_cost;
  a.useful_life_months = input.useful_life_months;
  a.depreciation_method = input.depreciation_method.value_or("straight_line");
  a.asset_type = input.asset_type.value_or("fixed");
  // Reads the type from `a`, where the default is already filled in, so this has to follow the
  // line above.
  a.salvage_value = a.asset_type == kPrepaid || !input.salvage_value ? 0.0 : input.salvage_value->value;
  // The INSERT writes 'active' as a literal; the two must agree, or the returned record would
  // differ from the stored row.
  a.status = "active";
  a.source_bill_id = std::move(input.source_bill_id);
  a.notes = std::move(input.notes);

  // The status takes no parameter, so the numbering goes from ?10 for the salvage value to ?11 for
  // the type. The creation time is bound twice: updated_at starts out equal to created_at.
  BUKIRA_TRY(conn.execute(
      "INSERT INTO fixed_assets (id, organization_id, name, asset_code, category, acquisition_date, "
      "acquisition_cost, useful_life_months, depreciation_method, salvage_value, status, asset_type, "
      "source_bill_id, notes, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'active', "
      "?11, ?12, ?13, ?14, ?15)",
      a.id, a.organization_id, a.name, a.asset_code, a.category, a.acquisition_date, a.acquisition_cost,
      a.useful_life_months, a.depreciation_method, a.salvage_value, a.asset_type, a.source_bill_id, a.notes,
      a.created_at, a.created_at));
  write_audit_log(db, a.organization_id, "create", "fixed_asset", a.id, "Aset tetap: " + a.name);
  BUKIRA_TRY(tx.commit());
  return a;
}

// Cost, acquisition date and type cannot be changed here. Schedule rows already written keep their
// amounts, since the run works out only months that have no row; a new life or salvage value
// counts for those.
Result<command::Nothing> update_fixed_asset(db::DbState& state, UpdateAssetInput input) {
  BUKIRA_TRY_ASSIGN(input.useful_life_months, check_useful_life(input.useful_life_months));
  if (input.salvage_value) {
    BUKIRA_TRY_ASSIGN(input.salvage_value, check_sen_amount(*input.salvage_value));
  }
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  double salvage = 0;
  {
    auto stored =
        conn.query("SELECT COALESCE(asset_type,'fixed'), acquisition_cost FROM fixed_assets WHERE id = ?1", input.id);
    // Needed because an UPDATE that matches no row is no error in SQL: an unknown id would
    // otherwise be reported as changed.
    if (!stored || !stored->first_row()) return Error{kAssetNotFound};
    if (stored->text_or_empty(0) != kPrepaid) {
      // Checked against the stored cost, as the input carries none. A salvage value left out is
      // written as 0, not kept, so a caller who wants the old one must send it again. Prepaid rent
      // skips this and stays at 0.
      BUKIRA_TRY_ASSIGN(salvage, check_salvage_value(input.salvage_value.value_or(0.0), stored->real_or_zero(1)));
    }
  }
  BUKIRA_TRY(conn.execute("UPDATE fixed_assets SET name = ?1, category = ?2, useful_life_months = ?3, "
                          "salvage_value = ?4, notes = ?5, updated_at = ?6 WHERE id = ?7",
                          input.name, input.category, input.useful_life_months, salvage, input.notes, now,
                          input.id));
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

// Removes the asset with its whole history. The entries are found by the asset's id as source_id
// and the two source types post_month writes; a further type there would have to be added to the
// guard and to both deletes here.
Result<command::Nothing> delete_fixed_asset(db::DbState& state, std::string asset_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY_ASSIGN(auto organization_id, asset_organization(conn, asset_id));

  // A guard that cannot be read refuses too: deleting on a guess could take
  // entries out of a closed month.
  BUKIRA_TRY_ASSIGN(auto closed_entries,
                    conn.query_int("SELECT COUNT(*) FROM journal_entries je WHERE je.source_id = ?1 AND "
                                   "je.source_type IN ('depreciation','amortization') AND EXISTS (SELECT 1 FROM "
                                   "closing_periods cp WHERE cp.organization_id = ?2 AND cp.status = 'closed' AND "
                                   "je.date >= cp.start_date AND je.date <= cp.end_date)",
                                   asset_id, organization_id));
  // One entry in a closed period refuses the whole deletion, before anything is removed. Both ends
  // count: an entry of 2025-03-28 is held by a closed period from 2025-03-01 to 2025-03-28.
  if (closed_entries > 0) {
    return Error{
        "Aset ini memiliki jurnal penyusutan pada periode yang sudah ditutup. Buka periode tersebut dulu sebelum "
        "menghapus."};
  }

  // Lines and schedule rows refer to the entries, schedule rows to the asset:
  // each goes before what it refers to.
  BUKIRA_TRY(conn.execute("DELETE FROM journal_lines WHERE journal_entry_id IN (SELECT id FROM journal_entries "
                          "WHERE source_id = ?1 AND source_type IN ('depreciation','amortization'))",
                          asset_id));
  BUKIRA_TRY(conn.execute("DELETE FROM asset_depreciation WHERE asset_id = ?1", asset_id));
  BUKIRA_TRY(conn.execute(
      "DELETE FROM journal_entries WHERE source_id = ?1 AND source_type IN ('depreciation','amortization')",
      asset_id));
  // The link to the source bill goes with the row, so that bill can appear again in
  // list_bills_needing_amortization.
  BUKIRA_TRY(conn.execute("DELETE FROM fixed_assets WHERE id = ?1", asset_id));
  // The asset's row is gone by now, which is why its organisation was read at the start.
  write_audit_log(db, organization_id, "delete", "fixed_asset", asset_id, "Hapus aset + reversal jurnal penyusutan");
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

Result<std::vector<AssetDepreciationEntry>> list_asset_depreciation(db::DbState& state, std::string asset_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().query("SELECT period_date, amount, journal_entry_id FROM "
                                               "asset_depreciation WHERE asset_id = ?1 ORDER BY period_date",
                                               asset_id));
  return db::collect_rows<AssetDepreciationEntry>(
      stmt, [](const db::Statement& stored) -> Result<AssetDepreciationEntry> {
        AssetDepreciationEntry row;
        BUKIRA_TRY_ASSIGN(row.period_date, stored.text(0));
        BUKIRA_TRY_ASSIGN(row.amount, stored.real(1));
        // A row without an entry is the run's placeholder for a month that was closed or whose
        // share rounded to nothing; its amount is 0.
        row.posted = !stored.is_null(2);
        return row;
      });
}

// Both ends of the period are inclusive, and a start after the end gives an empty list. A bill
// drops off once an asset of the same organisation names it as source_bill_id, which
// create_fixed_asset stores.
Result<std::vector<BillNeedingAmortization>> list_bills_needing_amortization(db::DbState& state,
                                                                             std::string organization_id,
                                                                             std::string period_start,
                                                                             std::string period_end) {
  BUKIRA_TRY(check_date(period_start));
  BUKIRA_TRY(check_date(period_end));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt,
                    db.conn().query("SELECT b.id, b.bill_number, b.date, b.category, b.total_amount FROM bills b "
                                    "WHERE b.organization_id = ?1 AND b.date >= ?2 AND b.date <= ?3 AND "
                                    "b.category IN ('rent_asset','fixed_asset') AND NOT EXISTS (SELECT 1 FROM "
                                    "fixed_assets fa WHERE fa.organization_id = b.organization_id AND "
                                    "fa.source_bill_id = b.id) AND NOT " + ledger::entry_voided_sql("b") +
                                        " ORDER BY b.date",
                                    organization_id, period_start, period_end));
  // The list is a reminder: a row that cannot be read is left out, and a
  // failure part-way keeps the bills read so far.
  std::vector<BillNeedingAmortization> out;
  while (true) {
    auto more = stmt.step();
    // The end of the rows and a failed step both leave the loop here, so the caller gets a list
    // either way.
    if (!more || !*more) break;
    auto id = stmt.text(0);
    auto number = stmt.text(1);
    auto date = stmt.text(2);
    auto category = stmt.text(3);
    auto total = stmt.real(4);
    if (!id || !number || !date || !category || !total) continue;
    out.push_back({std::move(*id), std::move(*number), std::move(*date), std::move(*category), *total});
  }
  return out;
}

}  // namespace bukira::commands
