// The Modern extras: facts the books have no column for, kept in the company's `meta`
// table under keys beginning with "q". This header is the one list of those keys; each
// has its key maker, its one reader and its one writer here, and nothing else in the
// program spells a q-key. Values are plain texts: numbers in decimal written without the
// locale, amounts in paise, fields joined by "|", id lists by ",". Clearing a key writes
// the empty text (no key is ever deleted) and a reader treats the empty text as missing.
//
//   key                      value                                         reader / writer
//   qpay.<doc>               payment voucher ids, ","                      doc_pay_list / set_doc_pay_list
//   qdoc.<doc>               walk-in flag | bill discount                  doc_mark / set_doc_mark
//   qref.<doc>               referrer                                      doc_referrer / set_doc_referrer
//   qsm.<doc>                salesman ledger id                            doc_salesman / set_doc_salesman
//   qser.<doc>               number series                                 doc_series_name / set_doc_series_name
//   qfs.<doc>                finance company|down|months|emi|charges|ref   finance_terms / set_finance_terms
//   qpm.<doc>                mode|reference[|1]  (older data; read only)   doc_pay_mark / set_doc_pay_mark
//   qpl.<payment>            mode|reference of a document's payment        pay_line_mark / set_pay_line_mark
//   qseries.<entry key>      series names in first-used order, ","         doc_series / add_doc_series
//   qreflist                 referrers, one per line                       referrers / add_referrer
//   qmoney.<voucher>         kind|settlement|discount|mode|reference       money_mark / set_money_mark
//   qexp.<voucher>           asset|rate|itc|payment|taxable|supplier       expense_mark / set_expense_mark
//   qby.<voucher>            staff ledger id                               money_by / set_money_by
//   qbank.<ledger>           takes UPI|UPI id|merchant name                upi_mark / set_upi_mark
//   qpac.<ledger>            "1" staff payment account                     is_staff_account / set_staff_account
//   qemp.<ledger>            "1" employee                                  is_employee / set_employee
//   qfin.<ledger>            "1" finance company, else "0"                 is_finance_party / set_finance_party
//   qsp.<item>               sale price, six decimals                      sale_price / set_sale_price
//   qpp.<item>               purchase price, six decimals                  purchase_price / set_purchase_price
//   qserial.<item>           "1" serial numbers per piece                  tracks_serials / set_tracks_serials
//   qsec.service, qsec.assets  "Yes" / "No"                                section_on / toggle_section
#pragma once
#include "quick/foundations.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Books;

namespace quick {

// Writes the empty text to every key kept for the voucher (document, payment, money entry,
// expense). A deleted voucher's id can be given to the next one saved, which must not
// inherit them.
void clear_voucher_extras(Books& books, int64_t voucher);

// Documents.
std::string doc_pay_key(int64_t doc);
std::vector<int64_t> doc_pay_list(Books& books, int64_t doc);
void set_doc_pay_list(Books& books, int64_t doc, const std::vector<int64_t>& payments);

struct DocMark {
    bool walkin = false;   // saved without a party, posted to "Walk-in Customer"
    int64_t discount = 0;  // bill discount, paise
};
std::optional<DocMark> doc_mark(Books& books, int64_t doc);
void set_doc_mark(Books& books, int64_t doc, const DocMark& mark);

std::string doc_referrer(Books& books, int64_t doc);
void set_doc_referrer(Books& books, int64_t doc, const std::string& name);

int64_t doc_salesman(Books& books, int64_t doc);
void set_doc_salesman(Books& books, int64_t doc, int64_t ledger);

std::string doc_series_name(Books& books, int64_t doc);
void set_doc_series_name(Books& books, int64_t doc, const std::string& series);

struct FinanceTerms {
    int64_t company = 0;  // finance company ledger
    int64_t down = 0;     // down payment, paise
    int64_t months = 0;
    int64_t emi = 0;      // paise
    int64_t charges = 0;  // paise
    std::string ref{};    // loan or DO reference; may hold "|"
};
// None when the document is not a finance sale.
std::optional<FinanceTerms> finance_terms(Books& books, int64_t doc);
// None clears the key.
void set_finance_terms(Books& books, int64_t doc, const std::optional<FinanceTerms>& terms);

struct DocPayMark {
    std::string mode{};
    std::string ref{};
    bool paid_at_once = false; // the value is longer than two characters and ends in "|1"
};
std::optional<DocPayMark> doc_pay_mark(Books& books, int64_t doc);
void set_doc_pay_mark(Books& books, int64_t doc, const DocPayMark& mark);

// How a payment saved with a document was made: mode "|" reference.
struct PayLineMark {
    std::string mode{};
    std::string ref{};   // everything after the first "|"
};
std::optional<PayLineMark> pay_line_mark(Books& books, int64_t payment);
void set_pay_line_mark(Books& books, int64_t payment, const PayLineMark& mark);

// The named number series of a kind, trimmed, empty pieces dropped, in stored order.
std::vector<std::string> doc_series(Books& books, Kind kind);
// Appends a series not yet listed (compared as typed); blank and "default" are never stored.
void add_doc_series(Books& books, Kind kind, const std::string& series);

std::vector<std::string> referrers(Books& books);
// Appends the name unless it already stands as a whole line.
void add_referrer(Books& books, const std::string& name);

// Money entries.
struct MoneyMark {
    std::string kind{};        // "in", "out" or "expense"
    std::string settlement{};  // "advance", "invoice", else on account
    int64_t discount = 0;      // paise
    std::string mode{};
    std::string ref{};
};
std::optional<MoneyMark> money_mark(Books& books, int64_t voucher);
void set_money_mark(Books& books, int64_t voucher, const MoneyMark& mark);
// Whether the voucher opens in the money form, and its direction: the stored kind, else
// "in" for a Receipt and "out" for a Payment. Raises "Voucher not found" for neither.
bool money_kind(Books& books, int64_t voucher, std::string* kind);

int64_t money_by(Books& books, int64_t voucher);

// The non-empty values of the meta keys prefix + a decimal id ("qmoney.", "qby.",
// "qexp." ...), by id, read in one pass: a long list asks once, not once a row.
std::map<int64_t, std::string> marks_by_id(Books& books, const std::string& prefix);
void set_money_by(Books& books, int64_t voucher, int64_t ledger);

// Expenses and asset purchases.
struct ExpenseMark {
    bool asset = false;
    double rate = 0;       // GST per cent
    bool itc = false;      // input credit claimed
    int64_t payment = 0;   // voucher that paid the supplier, 0 when none
    int64_t taxable = 0;   // paise
    int64_t supplier = 0;  // ledger, 0 when none
};
std::optional<ExpenseMark> expense_mark(Books& books, int64_t voucher);
// None clears the key.
void set_expense_mark(Books& books, int64_t voucher, const std::optional<ExpenseMark>& mark);
// True for an expense voucher; then *asset (when given) says whether it bought an asset.
bool is_expense(Books& books, int64_t voucher, bool* asset = nullptr);
// Whether an expense mark (a "qexp." value, not empty) is that of an asset purchase.
bool expense_mark_asset(const std::string& mark);

// Ledgers.
struct UpiMark {
    bool on = false;
    std::string upi{};
    std::string merchant{};
};
UpiMark upi_mark(Books& books, int64_t ledger);
void set_upi_mark(Books& books, int64_t ledger, const UpiMark& mark);

bool is_staff_account(Books& books, int64_t ledger);
void set_staff_account(Books& books, int64_t ledger, bool on);
bool is_employee(Books& books, int64_t ledger);
void set_employee(Books& books, int64_t ledger, bool on);
bool is_finance_party(Books& books, int64_t ledger);
void set_finance_party(Books& books, int64_t ledger, bool on);
// Finance companies in ledger-list order.
std::vector<std::string> finance_companies(Books& books);

// Items.
double sale_price(Books& books, int64_t item);
void set_sale_price(Books& books, int64_t item, double rupees);
// The remembered purchase price; exactly 0 gives the item's standard rate.
double purchase_price(Books& books, int64_t item);
void set_purchase_price(Books& books, int64_t item, double rupees);
// Every item's remembered sale or purchase price as stored (0 not replaced), in one read.
enum class PriceKind { Sale, Purchase };
std::unordered_map<int64_t, double> item_prices(Books& books, PriceKind kind);
bool tracks_serials(Books& books, int64_t item);
void set_tracks_serials(Books& books, int64_t item, bool on);

// Modern sections "service" and "assets": offered unless the value is "No".
bool section_on(Books& books, const std::string& section);
// Writes "Yes" when the value is "No", else "No".
void toggle_section(Books& books, const std::string& section);

// "|"-separated fields; every field counts, an empty text gives one empty field.
std::vector<std::string> split_fields(const std::string& text);

}
