// The ground every quick-entry function stands on: the four kinds of a Modern document
// and what each kind maps to (voucher type, title, entry key, bill tag), the checks and
// small readers the rest of namespace quick shares, and the posting condition with the
// working date bound rather than written into the statement.
#pragma once
#include <cstdint>
#include <string>

class Books;
class Stmt;

namespace quick {

// A Modern document: 0 sale, 1 purchase, 2 sale return; anything else is a purchase return.
enum class Kind : int { Sale = 0, Purchase = 1, SaleReturn = 2, PurchaseReturn = 3 };

std::string kind_vtype_name(Kind kind); // "Sales", "Purchase", "Credit Note", "Debit Note"
std::string kind_title(Kind kind);      // "Sale Invoice" ... "Purchase Return"
std::string kind_key(Kind kind);        // "sale", "purchase", "salert", "purrt"
std::string kind_bill_tag(Kind kind);   // "Sale", "Pur", "SRet", "PRet"
// The id of the kind's voucher type; raises "Voucher type " + name + " is missing".
int64_t kind_vtype(Books& books, Kind kind);
// The next automatic number of the kind's voucher type, by its own numbering settings.
std::string next_kind_number(Books& books, Kind kind);

// Raises exactly `message` when `ok` is false.
void require(bool ok, const std::string& message);
// The id of the named group; raises "Group " + name + " is missing".
int64_t group_id(Books& books, const std::string& name);
// The id of the named ledger (trimmed, without case), 0 when there is none.
int64_t ledger_id(Books& books, const std::string& name);
// The leading decimal number of a text after leading blanks; 0 when it has none.
double leading_number(const std::string& text);
// The leading integer of a text after leading blanks; 0 when it has none.
int64_t leading_integer(const std::string& text);
// The meta value of the key read by leading_number; a missing key is 0.
double meta_number(Books& books, const std::string& key);
// The order of the Modern lists: names compared after lower-casing ASCII letters, as
// unsigned bytes, a prefix first.
bool name_less(const std::string& a, const std::string& b);
template <class Row>
bool name_less(const Row& a, const Row& b)
{
    return name_less(a.name, b.name);
}

// The voucher under `alias` counts as posted; the working date is parameter ?`today_param`.
std::string posted_sql(const std::string& alias, int today_param);
// Numbers written without the locale: shortest form (18, 12.5) and six decimals (120.500000).
std::string number_text(double value);
std::string fixed6_text(double value);

}
