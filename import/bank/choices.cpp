// The user's choices over matched statement rows: a ledger for a row and its
// counterparty, party ledgers made from rows, and the rules remembered on save.
#include "import/bank/matching.h"

#include "core/books.h"
#include "util/text.h"

#include <map>
#include <stdexcept>

namespace bank {

namespace {

// Counted in bytes over the whole store, separators included; remember_bank_rules drops entries
// until the total is no longer above it.
constexpr size_t rules_limit = 200000;

// Both sides are wrapped in commas so that only a whole id matches: "ab@x" is not found in
// "cab@x,d@y", but "d@y" is.
bool upi_listed(const std::string& upi_text, const std::string& id)
{
    return ("," + upi_text + ",").find("," + id + ",") != std::string::npos;
}

// A zero or negative amount gives the creditors' group, a positive one the debtors'. It throws
// when the group is missing, so callers can dereference the group_by_name result without a check
// of their own.
std::string party_group(Books& books, int64_t amount)
{
    std::string g = amount <= 0 ? "Sundry Creditors" : "Sundry Debtors";
    if (!books.group_by_name(g)) throw std::runtime_error("Group Sundry Debtors / Creditors is missing");
    return g;
}

// Call it after assign_match_ledger, which puts the id on the rows and sets the reasons this
// overwrites. Rows marked here no longer read "chosen" or "same party", so remember_bank_rules
// passes over them.
void mark_new(MatchResult& result, int64_t id)
{
    for (Match& m : result.matches)
        if (m.ledger == id) m.reason = "new ledger";
}

// The rules store is "key TAB name LF": neither may hold a TAB or a line break.
std::string rule_text(std::string s)
{
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

}

// Sets the ledger on the row at index and, with same_party, on the other rows whose counterparty
// key is equal. An index past the end changes nothing.
void assign_match_ledger(Books& books, MatchResult& result, size_t index, int64_t ledger,
                         bool same_party)
{
    if (index >= result.matches.size()) return;
    std::string k = counterparty_key(result.matches[index].row.narration);
    for (size_t j = 0; j < result.matches.size(); ++j) {
        Match& m = result.matches[j];
        // An empty key matches no other row; otherwise all rows without a counterparty would count
        // as one party.
        if (j == index) m.reason = "chosen";
        else if (same_party && !k.empty() && counterparty_key(m.row.narration) == k) m.reason = "same party";
        else continue;
        m.ledger = ledger;
        m.proposed = NewLedger{};
        // Worked out for each row, since rows of one party can differ in the sign of their amount.
        m.vtype = voucher_type_for(books, ledger, m.row.amount);
    }
}

// Keeps the size of the amount and sets only its sign: -500 with direction 1 becomes 500. A
// direction of 0 counts as positive.
void set_row_direction(Books& books, MatchResult& result, size_t index, int direction)
{
    if (index >= result.matches.size()) return;
    Match& m = result.matches[index];
    const int64_t a = m.row.amount < 0 ? -m.row.amount : m.row.amount;
    m.row.amount = direction < 0 ? -a : a;
    // Tests undecided before the next line clears it. Other notes, such as "more than one amount",
    // stay.
    if (m.row.undecided && m.row.note == "money in or out could not be read - check it") m.row.note.clear();
    m.row.undecided = false;
    m.include = true;
    m.status.clear();
    m.vtype = voucher_type_for(books, m.ledger, m.row.amount);
}

// Returns the ledger's id, or 0 for an index past the end. A ledger that already has the name is
// reused, not duplicated.
int64_t new_party_for_row(Books& books, MatchResult& result, size_t index, const std::string& name)
{
    if (index >= result.matches.size()) return 0;
    const Row& row = result.matches[index].row;
    std::string n = trim(name.empty() ? narration_party_name(row.narration) : name);
    if (n.empty()) throw std::runtime_error("No name found in this row: type one (Alt+C)");
    if (const Ledger* l = books.ledger_by_name(n)) {
        int64_t id = l->id;
        assign_match_ledger(books, result, index, id, true);
        return id;
    }
    Ledger l;
    l.name = n;
    l.grp = books.group_by_name(party_group(books, row.amount))->id;
    l.state = books.info.state;
    l.reg_type = "Unregistered";
    int64_t id = books.save_ledger(l);
    assign_match_ledger(books, result, index, id, true);
    mark_new(result, id);
    return id;
}

// The name is the typed one, else the narration's, else the UPI id itself; it throws when all
// three are empty.
int64_t upi_party_for_row(Books& books, MatchResult& result, size_t index, const std::string& name)
{
    if (index >= result.matches.size()) return 0;
    const Row row = result.matches[index].row;
    std::string n = trim(name);
    std::string upi = narration_upi_id(row.narration);
    std::string k = counterparty_key(row.narration);
    // Without a UPI id in the narration, a counterparty key of four or more bytes and no blank
    // stands in for it.
    if (upi.empty() && k.size() > 3 && k.find(' ') == std::string::npos) upi = k;
    if (n.empty()) n = narration_party_name(row.narration);
    if (n.empty()) n = upi;
    if (n.empty()) throw std::runtime_error("Type a name for the ledger");
    if (const Ledger* found = books.ledger_by_name(n)) {
        int64_t id = found->id;
        // A reused ledger gains the id once: "a@x" becomes "a@x,b@y", and a listed id causes no
        // save.
        if (!upi.empty() && !upi_listed(found->upi, upi)) {
            Ledger l = *found;
            l.upi += (l.upi.empty() ? "" : ",") + upi;
            books.save_ledger(l);
        }
        assign_match_ledger(books, result, index, id, true);
        return id;
    }
    Ledger l;
    l.name = n;
    l.grp = books.group_by_name(party_group(books, row.amount))->id;
    l.state = books.info.state;
    l.upi = upi;
    l.reg_type = upi.empty() ? "Unregistered" : "Consumer";
    std::vector<std::string> phones = mobile_numbers(row.narration);
    if (!phones.empty()) l.phone = phones.front();
    int64_t id = books.save_ledger(l);
    assign_match_ledger(books, result, index, id, true);
    mark_new(result, id);
    return id;
}

// Returns how many ledgers were added; rows that found an existing ledger are not counted.
int upi_parties_for_all(Books& books, MatchResult& result)
{
    int made = 0;
    for (size_t i = 0; i < result.matches.size(); ++i) {
        const Match& m = result.matches[i];
        // Each call below also gives a reason to the later rows of the same party, so they are
        // skipped here.
        if (!m.include || !m.reason.empty()) continue;
        if (narration_upi_id(m.row.narration).empty() && narration_party_name(m.row.narration).empty())
            continue;
        if (party_name_guessed(m.row)) continue;
        size_t before = books.ledgers.size();
        upi_party_for_row(books, result, i, "");
        if (books.ledgers.size() > before) ++made;
    }
    return made;
}

void remember_bank_rules(Books& books, const MatchResult& result)
{
    std::map<std::string, std::string> rules;
    // Cleaning can make two stored keys equal; emplace then keeps the first.
    for (auto& [key, name] : load_bank_rules(books)) rules.emplace(rule_text(key), rule_text(name));
    for (const Match& m : result.matches) {
        if (!m.include || (m.reason != "chosen" && m.reason != "same party")) continue;
        const Ledger* l = books.ledger_by_id(m.ledger);
        if (!l) continue;
        std::string k = rule_text(counterparty_key(m.row.narration));
        // Assignment lets a present choice replace the stored rule for that key; keys under four
        // bytes are not kept.
        if (k.size() >= 4) rules[k] = rule_text(l->name);
        std::string upi = narration_upi_id(m.row.narration);
        if (!upi.empty() && !upi_listed(l->upi, upi) &&
            (books.ledger_is_under(l->id, "Sundry Debtors") || books.ledger_is_under(l->id, "Sundry Creditors"))) {
            Ledger changed = *l;
            changed.upi += (changed.upi.empty() ? "" : ",") + upi;
            // When saving throws, the rule entered above still stands and the remaining rows are
            // still handled.
            try {
                books.save_ledger(changed);
            } catch (const std::exception&) {
            }
        }
    }
    // Over the limit whole lines go: rules of ledgers no longer there first, then the
    // smallest keys.
    size_t total = 0;
    // The 2 is the TAB and the LF: "abcd" to "Rent" counts 4 + 4 + 2 = 10.
    for (const auto& [key, name] : rules) total += key.size() + name.size() + 2;
    for (int pass = 0; pass < 2 && total > rules_limit; ++pass)
        for (auto it = rules.begin(); it != rules.end() && total > rules_limit;) {
            if (pass == 0 && books.ledger_by_name(it->second)) {
                ++it;
                continue;
            }
            // Subtracted before the erase, which invalidates the iterator these sizes are read
            // through.
            total -= it->first.size() + it->second.size() + 2;
            it = rules.erase(it);
        }
    std::string text;
    text.reserve(total);
    for (const auto& [key, name] : rules) text += key + "\t" + name + "\n";
    books.meta_set("bank_rules", text);
}

}
