// The columns of a statement's header: each chosen by its name's words, or
// by what the lines under it hold, never by its place; a header that names
// no statement's columns refuses the file.

#include <algorithm>
#include <array>
#include <vector>

#include "commands/bank/statement_columns.h"

#include "commands/bank/statement_dates.h"
#include "commands/bank/statement_directions.h"
#include "core/utf8.h"
#include "core/values.h"

namespace bukira::bank_statement {

namespace {

template <size_t N>
bool starts_with_one_of(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::any_of(list.begin(), list.end(), [&](std::string_view start) { return word.starts_with(start); });
}

bool any_word(const std::vector<std::string_view>& words, auto&& test) {
  return std::any_of(words.begin(), words.end(), test);
}

// Words are matched whole where a short one could begin another ("no",
// "update"), by their start where banks abbreviate, join or inflect them
// ("Ket.", "DESK_TRAN", "Deskripsi"). The words of money in and out are the
// direction words' (named_direction).
constexpr std::array<std::string_view, 3> kDateStarts{"tanggal", "tgl", "date"};
constexpr std::array<std::string_view, 8> kTimeWords{"waktu",   "jam",     "pukul",     "time",
                                                     "created", "dibuat",  "timestamp", "datetime"};
constexpr std::array<std::string_view, 2> kStatusWords{"status", "state"};
// A reference is the bank's own number for a movement, the same in every
// export: never the row number of one export ("No."), which would make a
// movement of two overlapping statements two movements.
constexpr std::array<std::string_view, 4> kReferenceWords{"ref", "refno", "reff", "referensi"};
constexpr std::array<std::string_view, 5> kNumberWords{"no", "nomor", "nomer", "number", "id"};
constexpr std::array<std::string_view, 10> kNumberedThings{"transaksi", "transaction", "trx",     "order",  "pesanan",
                                                           "invoice",   "faktur",      "bukti",   "voucher", "receipt"};
// A branch, a row number, a code: never read.
constexpr std::array<std::string_view, 9> kOtherWords{"cabang", "branch", "kcp",  "no",  "nomor",
                                                      "nomer",  "number", "id",   "kode"};
constexpr std::array<std::string_view, 2> kOtherStarts{"code", "seq"};
constexpr std::array<std::string_view, 3> kGrossWords{"gross", "bruto", "kotor"};
// "Nominal Diterima": what a payment report says reached the account.
constexpr std::array<std::string_view, 8> kNetWords{"net",      "netto",    "nett",   "bersih",
                                                    "diterima", "received", "payout", "dicairkan"};
constexpr std::array<std::string_view, 9> kFeeWords{"fee",        "fees",   "mdr",     "potongan", "komisi",
                                                    "commission", "charge", "charges", "biaya"};
constexpr std::array<std::string_view, 5> kTaxWords{"tax", "pajak", "ppn", "pph", "vat"};
constexpr std::array<std::string_view, 3> kPriceWords{"harga", "price", "tarif"};
constexpr std::array<std::string_view, 5> kQuantityWords{"qty", "kuantitas", "kuantiti", "quantity", "pcs"};
constexpr std::array<std::string_view, 5> kCountedGoods{"barang", "unit", "item", "produk", "pcs"};
constexpr std::array<std::string_view, 17> kDescriptionStarts{
    "keterangan", "ket",     "uraian", "desk",   "desc",   "remark",     "berita", "narasi",  "narr",
    "catatan",    "detail",  "rincian", "memo",  "particular", "note",   "info",   "perihal"};
// Whose name a column gives: the one who paid, sent or received.
constexpr std::array<std::string_view, 15> kCounterpartWords{
    "pembayar", "pengirim",  "penerima",     "pelanggan",   "pembeli",  "customer", "payer",    "sender",
    "recipient", "receiver", "beneficiary",  "counterparty", "counterpart", "lawan", "merchant"};
constexpr std::array<std::string_view, 7> kAmountStarts{"jumlah", "jml", "mutasi", "nominal", "amount", "nilai",
                                                        "total"};
// The balance before a line's movement, beside the one after it.
constexpr std::array<std::string_view, 7> kBeforeWords{"sebelum", "sebelumnya", "before", "awal",
                                                       "opening", "previous", "prev"};
constexpr std::array<std::string_view, 4> kCurrencyWords{"currency", "ccy", "curr", "valuta"};
// "Jumlah Transaksi": how many, where "Nominal Transaksi" is how much.
constexpr std::array<std::string_view, 4> kCountingWords{"jumlah", "jml", "banyak", "total"};
constexpr std::array<std::string_view, 5> kCountedWords{"transaksi", "trx", "transaction", "transactions", "kali"};
constexpr std::array<std::string_view, 4> kCountWords{"count", "frekuensi", "frequency", "volume"};
constexpr std::array<std::string_view, 5> kTypeWords{"jenis", "tipe", "type", "kategori", "category"};
// Weaker than every other word: "Tanggal Transaksi" is a date, "Nominal
// Transaksi" an amount, "ID Transaksi" a reference, "Jenis Transaksi" a type.
constexpr std::array<std::string_view, 3> kTransactionWords{"transaksi", "transaction", "trx"};

// A mark column's name is a debit and a credit mark and nothing else ("D/K",
// "DB/CR", "Kredit/Debet", "In/Out"), or the two run together ("DK", "DBCR").
bool names_mark(const std::vector<std::string_view>& words) {
  constexpr std::array<std::string_view, 3> kJoined{"dk", "dbcr", "drcr"};
  if (words.size() == 1) return is_one_of(words[0], kJoined);
  if (words.size() != 2) return false;
  const Column first = direction_word(words[0]), second = direction_word(words[1]);
  return first != Column::amount && second != Column::amount && first != second;
}

bool names_quantity(const std::vector<std::string_view>& words) {
  if (any_word(words, [](auto w) { return is_one_of(w, kQuantityWords); })) return true;
  // "Jumlah Barang" counts goods, where "Jumlah" alone is money.
  return any_word(words, [](auto w) { return w == "jumlah" || w == "jml"; }) &&
         any_word(words, [](auto w) { return is_one_of(w, kCountedGoods); });
}

std::optional<size_t>* slot_of(Columns& columns, ColumnKind kind) {
  switch (kind) {
    case ColumnKind::other:
      return nullptr;
    case ColumnKind::date:
      return &columns.date;
    case ColumnKind::description:
      return &columns.description;
    case ColumnKind::amount:
      return &columns.amount;
    case ColumnKind::money_out:
      return &columns.money_out;
    case ColumnKind::money_in:
      return &columns.money_in;
    case ColumnKind::mark:
      return &columns.mark;
    case ColumnKind::balance:
      return &columns.balance;
    case ColumnKind::type:
      return &columns.type;
    case ColumnKind::price:
      return &columns.price;
    case ColumnKind::quantity:
      return &columns.quantity;
    case ColumnKind::time:
      return &columns.time;
    case ColumnKind::status:
      return &columns.status;
    case ColumnKind::reference:
      return &columns.reference;
    case ColumnKind::gross:
      return &columns.gross;
    case ColumnKind::fee:
      return &columns.fee;
    case ColumnKind::tax:
      return &columns.tax;
    case ColumnKind::counterpart:
      return &columns.counterpart;
    case ColumnKind::net:
      return &columns.net;
    case ColumnKind::balance_before:
      return &columns.balance_before;
    case ColumnKind::currency:
      return &columns.currency;
    case ColumnKind::count:
      return &columns.count;
  }
  return nullptr;
}

// A column of the numbers 1, 2, 3, … counts the export's rows.
bool counts_rows(size_t column, const Data& data) {
  int64_t expected = -1;
  for (const auto* fields : data) {
    const auto value = read_int32(trim_white_space(field_at(*fields, column)));
    if (!value || (expected >= 0 && *value != expected)) return false;
    expected = int64_t{*value} + 1;
  }
  return expected >= 0;
}

// A column the columns do not read that may hold the lines' descriptions:
// one named by words the reader does not know, or holding text that is no figure.
bool holds_unknown_text(const Columns& c, const Fields& header, const Data& data) {
  size_t width = header.size();
  for (const auto* fields : data) width = std::max(width, fields->size());
  for (const size_t i : other_fields(c, width)) {
    if (i == c.mark || i == c.type) continue;
    if (i < header.size() && !trim_white_space(header[i]).empty() && column_kind(header[i]) == ColumnKind::other) {
      return true;
    }
    for (const auto* fields : data) {
      const std::string_view value = field_at(*fields, i);
      if (std::any_of(value.begin(), value.end(), is_ascii_letter) && !holds_digit(value)) return true;
    }
  }
  return false;
}

std::string column_name(const Fields& header, size_t index) {
  return field_text(header[index]).value_or(to_valid_utf8(header[index]));
}

}  // namespace

ColumnKind column_kind(std::string_view name) {
  const auto decoded = field_text(name);
  if (!decoded) return ColumnKind::other;
  const std::string letters = letters_only(*decoded);
  const auto words = words_of(letters);
  if (words.empty()) return ColumnKind::other;
  if (names_mark(words)) return ColumnKind::mark;
  // "SALDO_AKHIR_MUTASI" is the balance after the movement, not the movement.
  if (any_word(words, [](auto w) { return w.starts_with("saldo") || w == "balance"; })) {
    return any_word(words, [](auto w) { return is_one_of(w, kBeforeWords); }) ? ColumnKind::balance_before
                                                                              : ColumnKind::balance;
  }
  if (any_word(words, [](auto w) { return starts_with_one_of(w, kDateStarts); })) return ColumnKind::date;
  if (any_word(words, [](auto w) { return is_one_of(w, kCurrencyWords); }) ||
      (any_word(words, [](auto w) { return w == "mata"; }) && any_word(words, [](auto w) { return w == "uang"; }))) {
    return ColumnKind::currency;
  }
  if (any_word(words, [](auto w) { return is_one_of(w, kTimeWords); })) return ColumnKind::time;
  if (any_word(words, [](auto w) { return is_one_of(w, kStatusWords); })) return ColumnKind::status;
  if (any_word(words, [](auto w) { return is_one_of(w, kReferenceWords) || w.starts_with("referen"); }) ||
      (any_word(words, [](auto w) { return is_one_of(w, kNumberWords); }) &&
       any_word(words, [](auto w) { return is_one_of(w, kNumberedThings); }))) {
    return ColumnKind::reference;
  }
  if (any_word(words, [](auto w) { return is_one_of(w, kCountWords); }) ||
      (any_word(words, [](auto w) { return is_one_of(w, kCountingWords); }) &&
       any_word(words, [](auto w) { return is_one_of(w, kCountedWords); }))) {
    return ColumnKind::count;
  }
  if (any_word(words, [](auto w) { return is_one_of(w, kOtherWords) || starts_with_one_of(w, kOtherStarts); })) {
    return ColumnKind::other;
  }
  if (any_word(words, [](auto w) { return is_one_of(w, kPriceWords); })) return ColumnKind::price;
  if (names_quantity(words)) return ColumnKind::quantity;
  // "Net Amount", "Jumlah Bersih": what a gateway's line moved, after its fee.
  if (any_word(words, [](auto w) { return is_one_of(w, kNetWords); })) return ColumnKind::net;
  if (any_word(words, [](auto w) { return is_one_of(w, kGrossWords); })) return ColumnKind::gross;
  if (any_word(words, [](auto w) { return is_one_of(w, kFeeWords); })) return ColumnKind::fee;
  if (any_word(words, [](auto w) { return is_one_of(w, kTaxWords); })) return ColumnKind::tax;
  const bool out = any_word(words, [](auto w) { return named_direction(w) == Column::money_out; });
  const bool in = any_word(words, [](auto w) { return named_direction(w) == Column::money_in; });
  // "Mutasi Debet/Kredit": one column of both directions, each amount marked.
  if (out && in) return ColumnKind::amount;
  if (out) return ColumnKind::money_out;
  if (in) return ColumnKind::money_in;
  if (any_word(words, [](auto w) { return starts_with_one_of(w, kDescriptionStarts); })) {
    return ColumnKind::description;
  }
  if (any_word(words, [](auto w) { return is_one_of(w, kCounterpartWords); })) return ColumnKind::counterpart;
  if (any_word(words, [](auto w) { return starts_with_one_of(w, kAmountStarts); })) return ColumnKind::amount;
  if (any_word(words, [](auto w) { return is_one_of(w, kTypeWords); })) return ColumnKind::type;
  if (any_word(words, [](auto w) { return is_one_of(w, kTransactionWords); })) return ColumnKind::description;
  return ColumnKind::other;
}

Columns columns_named(const Fields& fields) {
  Columns columns;
  for (size_t i = 0; i < fields.size(); ++i) {
    const ColumnKind kind = column_kind(fields[i]);
    auto* slot = slot_of(columns, kind);
    if (slot && !*slot) {
      *slot = i;
    } else if (kind == ColumnKind::date && !columns.value_date) {
      columns.value_date = i;
    } else if (kind == ColumnKind::fee) {
      columns.more_fees.push_back(i);
    }
  }
  return columns;
}

std::optional<Columns> read_header(const Fields& fields) {
  for (const auto& field : fields) {
    const auto text = field_text(field);
    if (text && reads_as_date(*text)) return std::nullopt;
  }
  const Columns columns = columns_named(fields);
  const bool money = columns.moves_money();
  const bool another = columns.description || columns.counterpart || money || columns.mark || columns.balance ||
                       columns.type || columns.price || columns.quantity;
  // Without a date column, a line naming a description and money is still
  // the header of a table: its lines must not be read by their places.
  if (columns.dated() ? !another : !(columns.description && money)) return std::nullopt;
  return columns;
}

bool names_columns(const Fields& fields) {
  if (fields.size() < 3) return false;
  size_t named = 0;
  for (const auto& field : fields) {
    const auto text = field_text(field);
    if (!text || holds_digit(*text)) return false;
    named += !text->empty();
  }
  return named >= 3;
}

bool numbers_columns(const Fields& fields) {
  if (fields.size() < 2) return false;
  // A line of data begins with a figure or a date.
  const auto first = std::find_if(fields.begin(), fields.end(), [](const std::string& f) { return !f.empty(); });
  if (first != fields.end() && is_digit(first->front())) return false;
  std::string stem;
  size_t numbered = 0;
  for (const auto& field : fields) {
    const auto text = field_text(field);
    if (!text) return false;
    if (text->empty()) continue;
    size_t digits = text->size();
    while (digits > 0 && (*text)[digits - 1] >= '0' && (*text)[digits - 1] <= '9') --digits;
    if (digits == text->size() || digits == 0) return false;
    const std::string letters = letters_only(text->substr(0, digits));
    if (words_of(letters).empty() || (numbered > 0 && letters != stem)) return false;
    stem = letters;
    ++numbered;
  }
  return numbered >= 2;
}

Columns complete_columns(Columns columns, const Fields& header, const Data& data) {
  // Dates and times in one field, under a name that says time.
  if (!columns.date && columns.time) {
    const size_t time = *columns.time;
    const bool dates = !data.empty() && std::all_of(data.begin(), data.end(), [&](const Fields* fields) {
      const auto text = field_text(field_at(*fields, time));
      return text && (text->empty() || reads_as_date(*text));
    });
    if (dates) columns.date = time, columns.time.reset();
  }
  size_t width = header.size();
  for (const auto* fields : data) width = std::max(width, fields->size());
  // A second column that can describe the lines lets a description
  // column of marks be the mark ("Keterangan Mutasi" holding "Debit").
  size_t describing = 0;
  for (size_t i = 0; i < header.size(); ++i) {
    const ColumnKind kind = column_kind(header[i]);
    describing += kind == ColumnKind::description || kind == ColumnKind::counterpart || kind == ColumnKind::type;
  }
  for (size_t i = 0; i < width && !columns.mark; ++i) {
    const ColumnKind kind = i < header.size() ? column_kind(header[i]) : ColumnKind::other;
    switch (kind) {
      case ColumnKind::date:
      case ColumnKind::time:
      case ColumnKind::balance:
      case ColumnKind::status:
      case ColumnKind::reference:
      case ColumnKind::gross:
      case ColumnKind::fee:
      case ColumnKind::tax:
      case ColumnKind::net:
      case ColumnKind::balance_before:
      case ColumnKind::currency:
      case ColumnKind::count:
        continue;
      case ColumnKind::description:
      case ColumnKind::counterpart:
        if (describing < 2) continue;
        break;
      default:
        break;
    }
    if (i == columns.date || !holds_directions(i, data)) continue;
    // The columns again, the mark's name left out: a "Mutasi" of marks
    // leaves the amount to the "Nominal" beside it.
    Fields others = header;
    if (i < others.size()) others[i].clear();
    const std::optional<size_t> date = columns.date;
    if (date && *date < others.size()) others[*date].clear();
    columns = columns_named(others);
    columns.value_date = columns.date;
    columns.date = date;
    columns.mark = i;
  }
  // A marketplace's income report: the price of what was sold, the fees
  // taken from it, and what the seller received.
  if (columns.price && !columns.quantity && (columns.fee || columns.tax) && (columns.net || columns.money_in) &&
      !columns.gross) {
    columns.gross = columns.price;
    columns.price.reset();
    if (!columns.net) columns.net = columns.money_in, columns.money_in.reset();
  }
  if (!columns.description) columns.description = columns.counterpart;
  // A type alone ("bank_transfer") tells one line from another by the order beside it.
  if (!columns.description && columns.type && columns.reference) columns.reference_described = true;
  if (!columns.description) columns.description = columns.type;
  // A gateway's report may name each line by its order alone, else by its status.
  if (!columns.description) columns.description = columns.reference;
  if (!columns.description) columns.description = columns.status;
  // A recap's lines, with no text of their own, by their money column's name.
  if (!columns.description && !holds_unknown_text(columns, header, data)) columns.described_by_name = true;
  if (columns.type && columns.type != columns.description && columns.type != columns.mark) {
    columns.describes = columns.type;
  } else if (columns.counterpart && columns.counterpart != columns.description) {
    columns.describes = columns.counterpart;
  }
  // A payment report's amount beside what reached the account is its gross.
  if (columns.net && columns.amount && !columns.gross) columns.gross = columns.amount, columns.amount.reset();
  if (columns.reference && counts_rows(*columns.reference, data)) columns.reference.reset();
  return columns;
}

std::vector<size_t> other_fields(const Columns& c, size_t width) {
  std::vector<size_t> taken;
  for (const auto index :
       {c.date, c.description, c.amount, c.money_out, c.money_in, c.balance, c.time, c.status, c.reference, c.gross,
        c.fee, c.tax, c.net, c.price, c.quantity, c.counterpart, c.balance_before, c.currency, c.value_date, c.count}) {
    if (index) taken.push_back(*index);
  }
  taken.insert(taken.end(), c.more_fees.begin(), c.more_fees.end());
  std::vector<size_t> others;
  for (size_t i = 0; i < width; ++i) {
    if (std::find(taken.begin(), taken.end(), i) == taken.end()) others.push_back(i);
  }
  return others;
}

std::optional<Error> refuse_header(const Columns& columns, const Fields& fields, std::string_view header_text) {
  const std::string quoted_header = " pada baris judul: " + std::string(header_text);
  if (!columns.date) return Error{"Kolom tanggal tidak ditemukan" + quoted_header};
  if (!columns.moves_money()) return Error{"Kolom jumlah tidak ditemukan" + quoted_header};
  if (columns.price || columns.quantity) {
    const size_t goods = std::min(columns.price.value_or(fields.size()), columns.quantity.value_or(fields.size()));
    return Error{"Kolom " + column_name(fields, goods) + " bukan kolom mutasi bank" + quoted_header};
  }
  if (!columns.description && !columns.described_by_name) {
    return Error{"Kolom keterangan tidak ditemukan" + quoted_header};
  }
  return std::nullopt;
}

}  // namespace bukira::bank_statement
