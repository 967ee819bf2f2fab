// The ledgers statement rows are posted to: voucher types, finding and making
// party ledgers, the remembered rules, the bank ledger of a statement, and the
// ledgers that matching proposed, made when the entries are saved.
#include "import/bank/matching.h"

#include "core/books.h"
#include "util/text.h"

#include <map>

namespace bank {

namespace {

// Keeps ASCII digits only and in order, so separators and letters vanish: "12-34 AB 5" gives
// "12345".
std::string digits_of(std::string_view s)
{
    std::string d;
    for (char c : s)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

}

// The ledger's group is tested before the sign: money moving to or from cash or another bank
// account is a Contra either way. Ledger 0 stands for none, as with a proposal not yet made, and
// then the sign alone decides; an amount of 0 gives "Payment".
std::string voucher_type_for(const Books& books, int64_t ledger, int64_t amount)
{
    if (ledger != 0)
        for (const char* g : {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"})
            if (books.ledger_is_under(ledger, g)) return "Contra";
    return amount > 0 ? "Receipt" : "Payment";
}

int64_t find_ledger_by_keys(const Books& books, const std::vector<std::string>& names)
{
    // Names form the outer loop, so their order is a preference: a ledger matching the first name
    // wins over one matching the second, even if the second stands earlier in the books.
    for (const std::string& name : names) {
        std::string k = name_key(name);
        for (const Ledger& l : books.ledgers)
            if (name_key(l.name) == k) return l.id;
    }
    return 0;
}

int64_t ledger_under_group(const Books& books, const std::string& group)
{
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, group)) return l.id;
    return 0;
}

int64_t find_or_make_party(Books& books, const std::vector<std::string>& names,
                           const std::string& group, const std::string& reg_type)
{
    if (int64_t id = find_ledger_by_keys(books, names)) return id;
    const Group* g = books.group_by_name(group);
    // Guards names.front() below, and a ledger is not saved without a group to stand under.
    if (!g || names.empty()) return 0;
    Ledger l;
    l.name = names.front();
    l.grp = g->id;
    l.reg_type = reg_type;
    if (reg_type == "Consumer") l.state = books.info.state;
    try {
        return books.save_ledger(l);
    } catch (const std::exception&) {
        return 0;
    }
}

std::vector<std::string> party_ledger_names(const Books& books)
{
    std::vector<std::string> names;
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, "Sundry Debtors") || books.ledger_is_under(l.id, "Sundry Creditors"))
            names.push_back(l.name);
    return names;
}

int64_t upi_party_ledger(Books& books)
{
    return find_or_make_party(books, {"UPI Transaction", "UPI Transactions"}, "Sundry Debtors",
                              "Consumer");
}

std::vector<std::pair<std::string, std::string>> load_bank_rules(Books& books)
{
    std::vector<std::pair<std::string, std::string>> rules;
    std::string text = books.meta_get("bank_rules", "");
    size_t start = 0;
    // Each line is key, tab, ledger name, split at the first tab, so a later tab stays in the
    // name. Lines without a tab are skipped, and a last line without a newline is still read. The
    // views point into text, hence the copies into strings.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        size_t tab = line.find('\t');
        if (tab != std::string_view::npos)
            rules.emplace_back(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
        start = end + 1;
    }
    return rules;
}

// Needs rows in date order, since it stops at the first row on or after date. A printed balance
// replaces the running sum: opening 1000, a row of +200 without balance gives 1200, then a row
// printed as 900 gives 900.
int64_t balance_before(const Statement& st, int date)
{
    int64_t b = st.opening;
    for (const Row& r : st.rows) {
        if (r.date >= date) break;
        b = r.has_balance ? r.balance : b + r.amount;
    }
    return b;
}

int64_t find_bank_ledger(const Books& books, const Statement& st)
{
    std::string n = digits_of(st.account);
    std::string bank_key = name_key(st.bank).substr(0, 8);
    // Holds the first ledger whose name contains the bank's key. It is used only after the whole
    // loop, so a later ledger that matches by account digits still wins.
    int64_t candidate = 0;
    for (const Ledger& l : books.ledgers) {
        if (!books.ledger_is_under(l.id, "Bank Accounts") && !books.ledger_is_under(l.id, "Bank OD A/c"))
            continue;
        std::string ld = digits_of(l.bank_acno + " " + l.name);
        // Compares only the last four digits of the statement's account, so a ledger that holds
        // just the end of the number is enough. The size tests keep shorter numbers out and the
        // subtraction from going below zero.
        if (n.size() >= 4 && ld.size() >= 4 && ld.find(n.substr(n.size() - 4)) != std::string::npos)
            return l.id;
        if (!candidate && !st.bank.empty() && name_key(l.name).find(bank_key) != std::string::npos)
            candidate = l.id;
    }
    return candidate ? candidate : ledger_under_group(books, "Bank Accounts");
}

std::string match_ledger_text(const Books& books, const Match& m)
{
    if (m.ledger) return books.ledger_name(m.ledger);
    if (!m.proposed.name.empty()) return m.proposed.name + " (new)";
    return {};
}

int make_proposed_ledgers(Books& books, MatchResult& result)
{
    int made = 0;
    // Rows proposing the same name key share one ledger: three rows for one party save it once and
    // add 1 to the count.
    std::map<std::string, int64_t> by_name;
    for (Match& m : result.matches) {
        if (!m.include || m.ledger || m.proposed.name.empty()) continue;
        const NewLedger& p = m.proposed;
        // A reference into the map, so the id set below is remembered for later rows. A new key
        // starts at 0, which means not resolved yet.
        int64_t& id = by_name[name_key(p.name)];
        if (!id) {
            // A ledger of that name may have come into the books after matching ran; it is then
            // used and not counted as made.
            if (const Ledger* have = books.ledger_by_name(p.name)) {
                id = have->id;
            } else {
                const Group* g = books.group_by_name(p.group);
                // Rows handled earlier are already changed by now, so undoing the ledgers saved
                // for them rests on the caller's savepoint.
                if (!g) throw std::runtime_error("Group " + p.group + " is missing");
                Ledger l;
                l.name = p.name;
                l.grp = g->id;
                l.reg_type = p.reg_type;
                l.upi = p.upi;
                l.phone = p.phone;
                if (p.reg_type == "Consumer" || g->name == "Sundry Debtors" || g->name == "Sundry Creditors")
                    l.state = books.info.state;
                id = books.save_ledger(l);
                ++made;
            }
        }
        m.ledger = id;
        // The type is worked out again because the row now has a real ledger whose group can
        // matter. Clearing the proposal comes last, as p refers to it.
        m.vtype = voucher_type_for(books, id, m.row.amount);
        m.proposed = NewLedger{};
    }
    return made;
}

}
