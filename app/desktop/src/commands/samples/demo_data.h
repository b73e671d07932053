#pragma once
// The demo business as data: a small grocery shop in July 2025. Its story
// is told once, by its documents and the goods each entry moves; the
// amounts of the entries that book a document, and every cost of goods,
// follow from them when it is written (demo_business.cpp), so the ledger's
// receivables, payables and inventory are what its documents and stock say.

#include <optional>
#include <string>
#include <vector>

namespace bukira::commands::demo {

struct Contact {
  const char* suffix;
  const char* name;
  const char* type;
  const char* email;
  const char* phone;
  const char* address;
};

// Every purchase is at the product's cost, so its average cost never moves
// and each sale is costed at it.
struct Product {
  const char* suffix;
  const char* name;
  const char* sku;
  const char* unit;
  double cost;
};

// Goods of a product: bought, sold, or a line of a document.
struct Goods {
  const char* product;  // its suffix
  double quantity;
  std::optional<double> unit_price;  // a sale's price; a purchase is at the product's cost
};

struct Document {
  const char* suffix;
  const char* number;
  const char* contact;
  const char* date;
  const char* due_date;
  const char* status;
  std::string notes;
  std::vector<Goods> lines;
};

struct Line {
  const char* code;
  double debit;
  double credit;
};

// What an entry books besides its own lines.
struct Books {
  enum Role {
    none,             // its lines, and the cost of the goods it sold
    invoice,          // the invoice's receivable and revenue, and the cost of its goods
    bill,             // the bill's goods into inventory, against payables
    paid_bill,        // the same, paid at once in cash
    invoice_payment,  // a payment of the invoice through the bank, of its one line's amount
    bill_payment,
  } role = none;
  const char* document = nullptr;  // its suffix
};

struct Entry {
  const char* suffix;
  const char* date;
  std::string description;
  std::vector<Line> lines;
  Books books;
  std::vector<Goods> sold;  // goods a cash sale takes off the shelf
};

struct BankLine {
  const char* suffix;
  const char* date;
  std::string description;
  double amount;
};

struct Notification {
  const char* suffix;
  const char* type;
  const char* title;
  std::string message;
};

const std::vector<Contact>& contacts();
const std::vector<Product>& products();
const std::vector<Document>& invoices();
const std::vector<Document>& bills();
// In the order they are posted and numbered.
const std::vector<Entry>& entries();
const std::vector<BankLine>& bank_lines();
const std::vector<Notification>& notifications();

}  // namespace bukira::commands::demo
