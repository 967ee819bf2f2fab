// The kind right of each voucher base, asked where a voucher is saved.
#include "core/voucher_rights.h"

#include <map>
#include <stdexcept>

#include "core/books.h"

std::string base_right(const std::string& base)
{
    // Built once, on the first call; the lookup is exact, so a base spelled in another case finds
    // no right.
    static const std::map<std::string, std::string> rights = {
        {"Sales", "sales"},          {"Credit Note", "sales"},       {"Sales Order", "sales"},
        {"Delivery Note", "sales"},  {"Rejections In", "sales"},     {"Quotation", "sales"},
        {"Purchase", "purchase"},    {"Debit Note", "purchase"},     {"Purchase Order", "purchase"},
        {"Receipt Note", "purchase"}, {"Rejections Out", "purchase"}, {"Payment", "payments"},
        {"Receipt", "payments"},     {"Contra", "payments"},         {"Journal", "payments"},
        {"Reversing Journal", "payments"},
    };
    const auto it = rights.find(base);
    return it == rights.end() ? std::string() : it->second;
}

void check_kind_right(const Books& books, const std::string& base)
{
    // A scope's right also reaches bases the table leaves out: with "expenses" set, even a base
    // that maps to nothing is checked.
    const std::string right = books.entry_right.empty() ? base_right(base) : books.entry_right;
    if (right.empty()) return;
    // The books' check words its own refusal; the kind's is the entry openers'.
    try {
        // Only a runtime_error is reworded; an exception of another type passes through unchanged.
        books.check_perm(right);
    } catch (const std::runtime_error&) {
        throw std::runtime_error(kEntryRefused);
    }
}

EntryRight::EntryRight(Books& books, const std::string& right) : m_books(books)
{
    // Returning here keeps m_set false, so an inner scope's end does not clear the outer scope's
    // right.
    if (right.empty() || !m_books.entry_right.empty()) return;
    m_books.entry_right = right;
    m_set = true;
}

EntryRight::~EntryRight()
{
    // Clearing is enough to restore the earlier state, since m_set is true only when entry_right
    // was empty before.
    if (m_set) m_books.entry_right.clear();
}
