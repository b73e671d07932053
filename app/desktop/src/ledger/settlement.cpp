#include "ledger/settlement.h"

#include "ledger/voided.h"

namespace bukira::ledger {

std::string paid_sql(std::string_view payment_table, std::string_view document_column, std::string_view document) {
  std::string sql = "(SELECT COALESCE(SUM(p.amount), 0) FROM ";
  sql.append(payment_table).append(" p WHERE p.").append(document_column).append(" = ");
  sql.append(document).append(".id AND NOT ").append(entry_voided_sql("p")).append(")");
  return sql;
}

std::string overpaid_sql(std::string_view payment_table, std::string_view document_column, std::string_view document) {
  // The payments are summed once per row, in a subquery of their own; the
  // test is exceeds_to_the_sen(paid, owed), and the excess is to the sen.
  const std::string owed = owed_total_sql(document);
  const std::string excess = round_to_sen_sql("paid - owed");
  return "(SELECT CASE WHEN " + excess + " > 0 THEN " + excess + " ELSE 0 END FROM (SELECT " +
         paid_sql(payment_table, document_column, document) + " AS paid, " + owed + " AS owed))";
}

std::string balance_sql(std::string_view payment_table, std::string_view document_column, std::string_view document) {
  const std::string d(document);
  return "(CASE WHEN " + d + ".status != 'paid' AND NOT " + entry_voided_sql(document) + " THEN " + d +
         ".total_amount - " + paid_sql(payment_table, document_column, document) + " ELSE -" +
         overpaid_sql(payment_table, document_column, document) + " END)";
}

}  // namespace bukira::ledger
