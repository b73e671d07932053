#pragma once
// How the user sees the row of a pulled record, for the texts that say why a
// record waits or what was put back: "Faktur INV-0003", "Tagihan BILL-0001",
// "Jurnal #12 (Faktur INV-0003)", "Kontak Pak Budi", "Akun 1-1000 Kas",
// "Produk Kopi Bubuk". Never an id: the user has no way to read one.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"
#include "reply/json.h"

namespace bukira::commands::remote_apply {

// The row's label as this book shows it: from the row stored under the id
// (for an account, also the one the id stands for in the organisation),
// else from the record's data. A row whose name or number is known nowhere
// reads "Kontak tanpa nama", "Faktur tanpa nomor", …
Result<std::string> record_label(db::Connection& conn, const std::optional<std::string>& organization_id,
                                 const std::string& entity_type, const std::string& entity_id,
                                 const command::Json& data);

// The label inside a sentence: its first letter in lower case ("faktur INV-0001").
std::string in_sentence(std::string_view label);

}  // namespace bukira::commands::remote_apply
