/*
 * Turns a document kind into fixed texts by indexing four parallel tables through one clamped
 * index, then uses the voucher type's name to find its id and next number. Group and voucher type
 * lookups go through require, which throws, while the number readers fall back to 0. The posting
 * condition and the number texts are built here as plain strings for callers to place in their own
 * statements.
 */
#include "quick/foundations.h"

#include "core/books.h"
#include "core/numbering.h"

#include <charconv>
#include <stdexcept>

namespace quick {

namespace {

// A Kind cast from a stray integer still gives a valid table index: 2 stays 2, while 7 or -1
// becomes 3.
int index_of(Kind kind)
{
    const int k = static_cast<int>(kind);
    return k >= 0 && k <= 2 ? k : 3;
}

const char* const vtype_names[] = {"Sales", "Purchase", "Credit Note", "Debit Note"};
const char* const titles[] = {"Sale Invoice", "Purchase Bill", "Sale Return", "Purchase Return"};
const char* const keys[] = {"sale", "purchase", "salert", "purrt"};
const char* const tags[] = {"Sale", "Pur", "SRet", "PRet"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

unsigned char folded(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
}

}

std::string kind_vtype_name(Kind kind) { return vtype_names[index_of(kind)]; }
std::string kind_title(Kind kind) { return titles[index_of(kind)]; }
std::string kind_key(Kind kind) { return keys[index_of(kind)]; }
std::string kind_bill_tag(Kind kind) { return tags[index_of(kind)]; }

int64_t kind_vtype(Books& books, Kind kind)
{
    const std::string name = kind_vtype_name(kind);
    const VoucherType* vt = books.vtype_by_name(name);
    require(vt != nullptr, "Voucher type " + name + " is missing");
    return vt->id;
}

std::string next_kind_number(Books& books, Kind kind) { return next_voucher_number(books, kind_vtype(books, kind)); }

void require(bool ok, const std::string& message)
{
    if (!ok) throw std::runtime_error(message);
}

int64_t group_id(Books& books, const std::string& name)
{
    const Group* g = books.group_by_name(name);
    require(g != nullptr, "Group " + name + " is missing");
    return g->id;
}

int64_t ledger_id(Books& books, const std::string& name)
{
    const Ledger* l = books.ledger_by_name(name);
    return l ? l->id : 0;
}

double leading_number(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    size_t end = i;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    bool digits = false;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, digits = true;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, digits = true;
    }
    // A sign or a point alone is no number; ".5" and "12." both are, since the digits may stand on
    // either side of the point.
    if (!digits) return 0;
    const char* first = text.data() + i;
    // from_chars takes a minus but rejects a plus.
    if (*first == '+') ++first;
    double v = 0;
    // Only the scanned span is parsed, so " -12.5kg" gives -12.5; a value out of double's range
    // gives 0.
    const auto r = std::from_chars(first, text.data() + end, v, std::chars_format::fixed);
    return r.ec == std::errc() ? v : 0;
}

int64_t leading_integer(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    int64_t v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0;
}

double meta_number(Books& books, const std::string& key) { return leading_number(books.meta_get(key, "0")); }

bool name_less(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = folded(a[i]), y = folded(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::string posted_sql(const std::string& a, int today_param)
{
    // The brackets keep the OR from splitting the AND conditions around it. With "v" and 4 the
    // last part reads (v.postdated=0 OR v.date<=?4).
    return a + ".posting=1 AND " + a + ".optional=0 AND " + a + ".cancelled=0 AND (" + a + ".postdated=0 OR " + a +
           ".date<=?" + std::to_string(today_param) + ")";
}

std::string number_text(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string fixed6_text(double value)
{
    // The largest double has 309 digits before the point; sign, point and six decimals make 317,
    // so the buffer cannot run short.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

}
