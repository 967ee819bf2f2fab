// Proposing a ledger for each statement row of a period: remembered rules, UPI
// ids, account numbers, phones and names of the ledgers, then the row's class.
// What the ledgers offer is worked out once per call. Nothing is written: a
// ledger to be made is left as a proposal on the row.
#include "import/bank/matching.h"
#include "import/bank/words.h"

#include "core/balances.h"
#include "core/books.h"
#include "core/db.h"
#include "platform/regex.h"
#include "util/text.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace bank {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string digits_of(std::string_view s)
{
    std::string d;
    for (char c : s)
        if (is_digit(c)) d += c;
    return d;
}

// Runs are taken whole, not in pieces: with min_len 9, "AC 123456789012/77" gives only
// "123456789012".
std::vector<std::string> digit_runs(const std::string& s, size_t min_len)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        if (!is_digit(s[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && is_digit(s[j])) ++j;
        if (j - i >= min_len) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Two or more X followed by three to six digits, the digits being group 1: "XXXX4321" gives
// "4321". The static is built on first use and shared by later calls.
const plat::Regex& masked_regex()
{
    static const plat::Regex re("X{2,}(\\d{3,6})", true);
    return re;
}

// What the ledgers offer to matching, worked out once per call.
struct LedgerIndex {
    struct Upi {
        int64_t id;
        std::string wrapped;  // "," + UPI text + ","
    };
    struct Account {
        int64_t id;
        std::string digits;
    };
    struct Phone {
        int64_t id;
        std::string phone;
    };
    std::vector<Upi> upis;
    std::unordered_map<std::string, int64_t> accounts;  // full digits of party ledgers
    std::vector<Account> party_accounts;                 // parties with 9 or more digits
    std::vector<Phone> phones;
    // Name keys long enough to be matched: the key to its first (ledger order, name
    // before alias) place and ledger.
    std::unordered_map<std::string, std::pair<size_t, int64_t>> names;
    std::vector<size_t> name_lengths;                    // longest first
    std::unordered_map<std::string, int64_t> first_by_key;  // every ledger's name key
    int64_t cash = 0;                                    // the first under Cash-in-Hand

    // A snapshot: ledgers saved after this are not seen by the lookups below. Entries go in by
    // ledger order, and emplace keeps the first of equal keys, so earlier ledgers win.
    LedgerIndex(const Books& books, int64_t bank_ledger)
    {
        std::set<size_t> lengths;
        cash = ledger_under_group(books, "Cash-in-Hand");
        for (size_t i = 0; i < books.ledgers.size(); ++i) {
            const Ledger& l = books.ledgers[i];
            // Stands before the skips below because by_keys must see the bank's own and reserved
            // ledgers too, as find_ledger_by_keys does.
            first_by_key.emplace(name_key(l.name), l.id);
            // The statement's own bank ledger offers no UPI id, account, phone or name, so a row
            // is not matched back to it by these.
            if (l.id == bank_ledger) continue;
            bool party = books.ledger_is_under(l.id, "Sundry Debtors") ||
                         books.ledger_is_under(l.id, "Sundry Creditors");
            // The added commas let by_upi test for a whole entry, including the first and last of
            // a comma-separated list.
            if (!l.upi.empty()) upis.push_back({l.id, "," + l.upi + ","});
            std::string d = digits_of(l.bank_acno);
            if (party && d.size() >= 9) {
                // Every party with such a number is listed here, even when two share it, so the
                // masked search can see that a tail is ambiguous. The accounts map keeps just the
                // first.
                party_accounts.push_back({l.id, d});
                if (l.bank_acno.size() >= 9) accounts.emplace(d, l.id);
            }
            if (!l.phone.empty()) phones.push_back({l.id, l.phone});
            // A reserved ledger has already offered its UPI id, account and phone; only its name
            // and alias are withheld.
            if (l.reserved) continue;
            // Names are looked for anywhere inside a narration, where a short key could turn up by
            // chance. Parties are allowed shorter keys than other ledgers.
            size_t min_len = party ? 5 : 7;
            for (int part = 0; part < 2; ++part) {
                const std::string& text = part == 0 ? l.name : l.alias;
                std::string k = name_key(text);
                if (k.size() < min_len) continue;
                // The place orders name before alias within a ledger and ledgers among themselves:
                // ledger 3 gives 6 and 7, ledger 4 gives 8 and 9.
                names.emplace(k, std::make_pair(i * 2 + part, l.id));
                lengths.insert(k.size());
            }
        }
        // The set holds distinct lengths in rising order, so reading it backwards puts the longest
        // first, as by_name needs.
        name_lengths.assign(lengths.rbegin(), lengths.rend());
    }

    // As find_ledger_by_keys.
    int64_t by_keys(const std::vector<std::string>& names) const
    {
        for (const std::string& n : names) {
            auto it = first_by_key.find(name_key(n));
            if (it != first_by_key.end()) return it->second;
        }
        return 0;
    }

    // For "ravi@bank" the part before "@" is "ravi", and an entry fits if it is "ravi@bank",
    // "ravi" with another handle, or plain "ravi". An id without "@" is used whole. The first
    // ledger that fits by any of the three wins.
    int64_t by_upi(const std::string& id) const
    {
        std::string p = id.substr(0, id.find('@'));
        for (const Upi& u : upis)
            if (u.wrapped.find("," + id + ",") != std::string::npos ||
                u.wrapped.find("," + p + "@") != std::string::npos ||
                u.wrapped.find("," + p + ",") != std::string::npos)
                return u.id;
        return 0;
    }

    // The longest key held in n; of equal lengths the first in ledger order.
    int64_t by_name(const std::string& n) const
    {
        // Each window of n with this length is looked up in the map, so the work depends on the
        // narration and the number of distinct lengths, not on the number of ledgers.
        for (size_t len : name_lengths) {
            if (len > n.size()) continue;
            size_t best = SIZE_MAX;
            int64_t id = 0;
            for (size_t i = 0; i + len <= n.size(); ++i) {
                auto it = names.find(n.substr(i, len));
                // The lowest place wins, not the window found first in the narration, so the
                // result follows ledger order.
                if (it != names.end() && it->second.first < best) {
                    best = it->second.first;
                    id = it->second.second;
                }
            }
            if (id) return id;
        }
        return 0;
    }
};

// A party ledger found by name, else a proposal for it when its group exists.
bool find_or_propose(const Books& books, const LedgerIndex& index, Match& m,
                     const std::vector<std::string>& names, const std::string& group,
                     const std::string& reg_type)
{
    if (int64_t id = index.by_keys(names)) {
        m.ledger = id;
        return true;
    }
    // On false m is left untouched and the caller may go on to its fallback. On true exactly one
    // of ledger and proposed has been set; names must not be empty.
    if (!books.group_by_name(group)) return false;
    m.proposed = NewLedger{names.front(), group, reg_type, {}, {}};
    return true;
}

// The limit itself is not big: with big 5000, -5000 is treated as usual and -5001 is big. A limit
// of 0 turns the test off.
bool is_big(const Match& m, int64_t big)
{
    int64_t a = m.row.amount < 0 ? -m.row.amount : m.row.amount;
    return big > 0 && a > big;
}

// The "each" treatment of one UPI row: the party ledger of its name when there is
// one, else a proposal for it, on the row and the rows of its counterparty.
void propose_upi_party(Books& books, MatchResult& result, size_t index,
                       const std::vector<std::string>& keys)
{
    Match& m = result.matches[index];
    const std::string& k = keys[index];
    std::string upi = narration_upi_id(m.row.narration);
    // Without a UPI id in the narration, a counterparty key of more than three characters and no
    // blank stands in for it; by_upi in match_statement_rows uses the same test.
    if (upi.empty() && k.size() > 3 && k.find(' ') == std::string::npos) upi = k;
    std::string name = narration_party_name(m.row.narration);
    if (name.empty()) name = upi;
    if (name.empty()) return;
    if (const Ledger* l = books.ledger_by_name(name)) {
        assign_match_ledger(books, result, index, l->id, true);
        return;
    }
    std::vector<std::string> phones = mobile_numbers(m.row.narration);
    // The sign of this one row picks the group for the whole counterparty: if its row here is a
    // payment, the party is proposed as a creditor, even for rows where it pays in. A row without
    // any id gives an "Unregistered" party.
    NewLedger p{name, m.row.amount <= 0 ? "Sundry Creditors" : "Sundry Debtors",
                upi.empty() ? "Unregistered" : "Consumer", upi,
                phones.empty() ? std::string() : phones.front()};
    if (!books.group_by_name(p.group)) return;
    for (size_t j = 0; j < result.matches.size(); ++j) {
        // An empty key says nothing about who the counterparty is, so the proposal then stays on
        // this row alone. keys runs parallel to result.matches.
        if (j != index && (k.empty() || keys[j] != k)) continue;
        Match& o = result.matches[j];
        // Clears a fallback ledger, since a proposal counts only while ledger is 0. The reason set
        // below also keeps the caller's later passes from handling the row again.
        o.ledger = 0;
        o.proposed = p;
        o.reason = "new ledger";
        o.vtype = voucher_type_for(books, 0, o.row.amount);
    }
}

}

MatchResult match_statement_rows(Books& books, const Statement& st, int64_t bank_ledger, int from,
                                 int to, int64_t in_ledger, int64_t out_ledger)
{
    MatchOptions o;
    o.upi_mode = "none";
    o.analyse = false;
    return match_statement_rows(books, st, bank_ledger, from, to, in_ledger, out_ledger, o);
}

MatchResult match_statement_rows(Books& books, const Statement& st, int64_t bank_ledger, int from,
                                 int to, int64_t in_ledger, int64_t out_ledger,
                                 const MatchOptions& options)
{
    MatchResult result;
    result.bank_ledger = bank_ledger;
    result.from = from;
    result.to = to;
    // Each key's first rule whose ledger is there.
    std::unordered_map<std::string, int64_t> rules;
    for (const auto& [key, name] : load_bank_rules(books))
        if (!rules.count(key))
            if (const Ledger* l = books.ledger_by_name(name)) rules.emplace(key, l->id);

    // Counts the bank ledger's entries by date and signed amount, so that equal entries on one day
    // can be told apart by number.
    std::map<std::pair<int, int64_t>, int> in_books;
    {
        Stmt q(books.db, "SELECT v.date, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher "
                         "WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND v.cancelled=0 AND v.optional=0");
        q.bind_int(bank_ledger).bind_int(from).bind_int(to);
        while (q.step()) ++in_books[{int(q.column_int(0)), q.column_int(1)}];
    }

    // Built once before the row loop, whose lookups would otherwise scan the ledgers for every
    // row.
    const LedgerIndex index(books, bank_ledger);
    const bool classify = options.analyse || options.upi_mode != "none";
    std::vector<std::string> keys;
    std::vector<std::string> classes;

    for (const Row& row : st.rows) {
        if (row.date < from || row.date > to) continue;
        Match m;
        m.row = row;
        auto seen = in_books.find({row.date, row.amount});
        // Tested before the books lookup, so an undecided row does not use up an entry. Excluded
        // rows still go through the ledger search below.
        if (row.undecided) {
            m.include = false;
            m.status = undecided_status;
        } else if (seen != in_books.end() && seen->second > 0) {
            // Each entry covers one row: with two rows of +500 on a day and one such entry in the
            // books, the first row is left out and the second stays included.
            --seen->second;
            m.include = false;
            m.status = "already in the books";
        }
        const std::string k = counterparty_key(row.narration);
        const std::string n = name_key(row.narration);
        const std::string u = upper(row.narration);
        // An id of 0 returns false and changes nothing, so the chain below moves on to its next
        // test, for example when there is no cash ledger.
        auto found = [&](int64_t id, std::string reason) {
            if (!id) return false;
            m.ledger = id;
            m.reason = std::move(reason);
            return true;
        };
        // An empty key never matches a rule, so rows without a recognised counterparty do not
        // share one.
        auto remembered = [&] {
            auto it = k.empty() ? rules.end() : rules.find(k);
            return it != rules.end() && found(it->second, "remembered");
        };
        auto by_upi = [&] {
            std::string id = narration_upi_id(row.narration);
            if (id.empty() && k.size() > 3 && k.find(' ') == std::string::npos) id = k;
            return !id.empty() && found(index.by_upi(id), "UPI " + id);
        };
        // The whole run must equal a party's full digits; a part of a longer number does not
        // count.
        auto by_account = [&] {
            for (const std::string& run : digit_runs(row.narration, 9)) {
                auto it = index.accounts.find(run);
                if (it != index.accounts.end()) return found(it->second, "A/c " + run);
            }
            return false;
        };
        auto by_masked = [&] {
            plat::Regex::Match mm;
            size_t at = 0;
            try {
                while (masked_regex().search(row.narration, mm, at)) {
                    const std::string& tail = mm.groups[1];
                    // A tail is accepted only when exactly one party account ends in it. With
                    // accounts ending 54321 and 94321, "XX4321" fits both and is passed over, and
                    // the search goes on to the next masked number.
                    int64_t only = 0;
                    int count = 0;
                    for (const auto& a : index.party_accounts)
                        if (a.digits.size() >= tail.size() &&
                            a.digits.compare(a.digits.size() - tail.size(), tail.size(), tail) == 0) {
                            only = a.id;
                            ++count;
                        }
                    if (count == 1) return found(only, "A/c ..." + tail);
                    // Going at least one character past the match's start makes sure that the loop
                    // ends.
                    at = std::max(mm.end, mm.begin + 1);
                }
            } catch (const plat::RegexError&) {
            }
            return false;
        };
        auto by_phone = [&] {
            for (const std::string& p : mobile_numbers(row.narration))
                for (const auto& ph : index.phones)
                    if (ph.phone.find(p) != std::string::npos) return found(ph.id, "phone " + p);
            return false;
        };
        // The word CASH alone is not enough; it needs a second word such as DEP or SELF. The
        // withdrawal marks in the last list count without it.
        auto cash_words = [&] {
            return (u.find("CASH") != std::string::npos &&
                    has_word(u, {"ATM", "WDL", "WITHDRAW", "DEP", "BY CASH", "SELF", "CAM/", "PAID"})) ||
                   has_word(u, {"ATM WDL", "ATW/", "NWD/"});
        };
        // Stops at the first test that succeeds, so the order is the precedence: a remembered rule
        // beats all else, and identifiers beat names. Charges are tried only for money out and
        // interest only for money in. Only existing ledgers are used here; proposals come later.
        bool got = remembered() || by_upi() || by_account() || by_masked() || by_phone() ||
                   found(index.by_name(n), "name") ||
                   (cash_words() && found(index.cash, "cash")) ||
                   (row.amount < 0 && has_word(u, {"CHG", "CHARGE", "SMS ALERT", "ALRT", "COMMISSION", "FEE"}) &&
                    found(index.by_keys({"Bank Charges", "Bank Charge", "Bank Charges A/c"}),
                          "charges")) ||
                   (row.amount > 0 &&
                    has_word(u, {"INT.PD", "INT PD", "INTEREST", "CREDIT INTEREST", "SB INT"}) &&
                    found(index.by_keys({"Bank Interest", "Interest Received", "Interest on Bank",
                                                      "Interest Income", "Interest"}),
                          "interest"));

        std::string c = classify ? classify_narration(row) : std::string();
        // A big row that nothing matched skips the class treatment and gets the fallback ledger,
        // so no ledger is proposed for it.
        if (!got && !is_big(m, options.big)) {
            bool done = false;
            if (options.analyse) {
                done = true;
                bool ok = false;
                std::string reason;
                // Reached only when the chain above found nothing. Unlike it, these branches may
                // leave a proposal, so a charge can be placed in books that have no charges ledger
                // yet.
                if (c == "charges") {
                    ok = find_or_propose(books, index, m, {"Bank Charges", "Bank Charge", "Bank Charges A/c"},
                                         "Indirect Expenses", "");
                    reason = "bank charges";
                } else if (c == "interest") {
                    ok = find_or_propose(books, index, m, {"Bank Interest", "Interest Received", "Interest on Bank",
                                                    "Interest Income"},
                                         "Indirect Incomes", "");
                    reason = "interest";
                } else if (c == "emi" || c == "loan") {
                    ok = find_or_propose(books, index, m, {"Loan Account", "Loan A/c", "Bank Loan"},
                                         "Loans (Liability)", "");
                    reason = c == "emi" ? "EMI" : "loan";
                } else if (c == "cash") {
                    // Cash is never proposed: without a cash ledger the row keeps an empty reason
                    // and takes the fallback.
                    m.ledger = index.cash;
                    ok = m.ledger != 0;
                    reason = "cash";
                } else {
                    done = false;
                }
                if (ok) m.reason = reason;
            }
            if (!done && c == "upi" && options.upi_mode == "common" &&
                find_or_propose(books, index, m, {"UPI Transaction", "UPI Transactions"}, "Sundry Debtors", "Consumer"))
                m.reason = "UPI (common)";
        }
        // The fallback sets no reason, and that is how the passes below recognise a row as
        // unmatched. An amount of 0 goes to out_ledger.
        if (!m.ledger && m.proposed.name.empty()) m.ledger = row.amount <= 0 ? out_ledger : in_ledger;
        // Must follow the fallback, because a fallback ledger under cash or bank makes the row a
        // Contra.
        m.vtype = voucher_type_for(books, m.ledger, row.amount);
        // The three vectors grow together, so one index reaches a row's match, key and class; rows
        // outside the period are in none of them.
        result.matches.push_back(std::move(m));
        keys.push_back(k);
        classes.push_back(std::move(c));
    }

    // Waits until all rows are in place, because a proposal made for one row is also put on later
    // rows of the same counterparty.
    if (options.upi_mode == "each") {
        for (size_t i = 0; i < result.matches.size(); ++i) {
            const Match& m = result.matches[i];
            if (!m.reason.empty() || is_big(m, options.big) || classes[i] != "upi") continue;
            if (narration_upi_id(m.row.narration).empty() && narration_party_name(m.row.narration).empty())
                continue;
            // Such a row is left for the next pass, which gives it the common UPI ledger instead
            // of a party under a doubtful name.
            if (party_name_guessed(m.row)) continue;
            propose_upi_party(books, result, i, keys);
        }
        // Takes the UPI rows that still have no reason after the party pass, such as those giving
        // neither an id nor a name.
        for (size_t i = 0; i < result.matches.size(); ++i) {
            Match& m = result.matches[i];
            if (!m.reason.empty() || is_big(m, options.big) || classes[i] != "upi") continue;
            // Working on a separate Match lets both fields be copied over together: a proposal
            // comes with ledger 0, which removes the row's fallback. If nothing is found or
            // proposed, the row keeps that fallback.
            Match trial;
            if (!find_or_propose(books, index, trial, {"UPI Transaction", "UPI Transactions"}, "Sundry Debtors",
                                 "Consumer"))
                continue;
            m.ledger = trial.ledger;
            m.proposed = trial.proposed;
            m.reason = "UPI (common)";
            m.vtype = voucher_type_for(books, m.ledger, m.row.amount);
        }
    }

    // Both balances are taken just before the first day of the period, so the two can be compared
    // without the rows being matched.
    result.books_balance = ledger_totals(books, bank_ledger, from, from).opening;
    result.statement_balance = balance_before(st, from);
    return result;
}

}
