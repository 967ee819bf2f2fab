#include "quick/txn_pages.h"

#include "core/books.h"
#include "quick/doc_pending.h"
#include "quick/foundations.h"
#include "reports/day_figures.h"
#include "util/text.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_set>

namespace quick {

namespace {

// The documents a list holds: of the base, in the period, neither optional nor cancelled,
// and not saved as an expense (those show under Expenses).
const char* const kListed = "v.date BETWEEN ?1 AND ?2 AND t.base=?3 AND IFNULL(v.optional,0)=0 AND "
                            "IFNULL(v.cancelled,0)=0";
const char* const kExpense = "EXISTS (SELECT 1 FROM meta m WHERE m.k='qexp.'||v.id AND m.v<>'')";

const char* const kAmount = "COALESCE((SELECT e.amount FROM entries e WHERE e.voucher=v.id AND e.ledger=v.party "
                            "ORDER BY e.seq DESC, e.id DESC LIMIT 1), (SELECT amount FROM entries WHERE voucher=v.id ORDER BY seq, "
                            "id LIMIT 1), 0)";

// Per date, newest first, the number of listed documents: the Day Book's count of the
// dates' totalled vouchers of the base's types, less the expense entries among them. With
// `amount`, their amounts summed the same way.
std::vector<std::pair<int32_t, int64_t>> listed_days(Books& books, int32_t from, int32_t to, const std::string& base,
                                                     int64_t* amount)
{
    std::unordered_set<int64_t> types;
    for (const VoucherType& t : books.vtypes)
        if (t.base == base) types.insert(t.id);
    std::map<int32_t, int64_t, std::greater<>> by_date;
    int64_t sum = 0;
    for (const DayTotal& d : day_figures(books, from, to))
        if (types.contains(d.vtype) && d.date >= from && d.date <= to) {
            by_date[static_cast<int32_t>(d.date)] += d.counted;
            sum += d.listed;
        }
    // Expense entries are found through their marks, which sort together by key.
    Stmt st(books.db, "SELECT v.date, " + std::string(kAmount) + " FROM meta m CROSS JOIN vouchers v ON "
                      "v.id=CAST(substr(m.k,6) AS INTEGER) JOIN vtypes t ON t.id=v.vtype WHERE m.k>='qexp.' AND "
                      "m.k<'qexp/' AND m.v<>'' AND m.k='qexp.'||v.id AND " + std::string(kListed));
    st.bind_int(from).bind_int(to).bind_text(base);
    while (st.step()) {
        auto at = by_date.find(static_cast<int32_t>(st.column_int(0)));
        if (at != by_date.end()) --at->second;
        sum -= std::llabs(st.column_int(1));
    }
    if (amount) *amount = sum;
    std::vector<std::pair<int32_t, int64_t>> out;
    for (const auto& [date, n] : by_date)
        if (n > 0) out.emplace_back(date, n);
    return out;
}

// One pass over the period's documents, newest first: the totals, and with a search the
// ids that match. The pending amounts come from the open bills of the documents' parties.
void scan(Books& books, DocIndex& index, const std::string& q, DocListTotals* totals,
          const DocSearchProgress& progress = nullptr, int64_t total = 0)
{
    Stmt st(books.db,
            "SELECT v.id, COALESCE(v.number,''), COALESCE(v.party,0), "
            "CASE WHEN IFNULL(v.party,0)=0 THEN (SELECT ledger FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1) END, " +
                std::string(totals ? kAmount : "0") +
                ", " + kExpense + " FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE " + kListed +
                (q.empty() ? "" : " ORDER BY v.date DESC, v.id DESC"));
    st.bind_int(index.from).bind_int(index.to).bind_text(index.base);
    const int64_t cash = ledger_id(books, "Cash");
    std::vector<std::pair<int64_t, int64_t>> owed; // (party, document) of documents a party may owe on
    std::vector<int64_t> parties;
    std::unordered_set<int64_t> seen;
    int64_t read = 0;
    while (st.step()) {
        if (progress && read++ % 4096 == 0 && !progress(read, std::max(read, total))) {
            index.stopped = true;
            return;
        }
        if (st.column_int(5) != 0) continue;
        const int64_t id = st.column_int(0);
        const int64_t party = st.column_int(2);
        if (!q.empty()) {
            const std::string name = books.ledger_name(party != 0 ? party : st.column_int(3));
            if (lower(name + " " + st.column_text(1)).find(q) == std::string::npos) continue;
            index.ids.push_back(id);
        }
        ++index.count;
        if (!totals) continue;
        totals->amount += std::llabs(st.column_int(4));
        if (party != 0 && party != cash) {
            owed.emplace_back(party, id);
            if (seen.insert(party).second) parties.push_back(party);
        }
    }
    if (!totals) return;
    totals->count = index.count;
    std::sort(owed.begin(), owed.end());
    // A document's own party's open amount on it; of one voucher's open bills the last one
    // counts, as in the rows.
    std::map<std::pair<int64_t, int64_t>, int64_t> pending;
    for (auto& [party, bills] : open_bills_of(books, parties, 99991231))
        for (const OpenBill& b : bills)
            if (b.voucher != 0 && b.name.rfind("Adv-", 0) != 0) pending[{party, b.voucher}] = std::llabs(b.amount);
    for (const auto& [key, amount] : pending)
        if (std::binary_search(owed.begin(), owed.end(), key)) totals->pending += amount;
}

}

DocIndex doc_index(Books& books, int32_t from, int32_t to, const std::string& base, const std::string& q,
                   DocListTotals* totals, const DocSearchProgress& progress, int64_t total)
{
    DocIndex index;
    index.from = from;
    index.to = to;
    index.base = base;
    index.searched = !q.empty();
    if (totals) *totals = {};
    if (index.searched) {
        scan(books, index, q, totals, progress, total);
        return index;
    }
    // Without a search the totals come from figures kept per date, unless the kept nets
    // cannot serve.
    const std::optional<int64_t> pending = totals ? listed_pending(books, from, to, base) : std::nullopt;
    if (totals && !pending) scan(books, index, q, totals);
    index.days = listed_days(books, from, to, base, totals && pending ? &totals->amount : nullptr);
    index.count = 0;
    for (const auto& d : index.days) index.count += d.second;
    if (totals) {
        totals->count = index.count;
        if (pending) totals->pending = *pending;
    }
    return index;
}

std::vector<Txn> doc_page(Books& books, const DocIndex& index, size_t first, size_t n)
{
    std::vector<int64_t> ids;
    if (index.searched) {
        for (size_t i = first; i < index.ids.size() && i < first + n; ++i) ids.push_back(index.ids[i]);
    } else {
        // The date the page begins on, and how many of its documents come before.
        size_t before = 0;
        auto day = index.days.begin();
        for (; day != index.days.end() && before + static_cast<size_t>(day->second) <= first; ++day)
            before += static_cast<size_t>(day->second);
        if (day == index.days.end() || n == 0) return {};
        Stmt st(books.db, "SELECT v.id FROM vouchers v CROSS JOIN vtypes t ON t.id=v.vtype WHERE " +
                              std::string(kListed) + " AND NOT " + kExpense +
                              " ORDER BY v.date DESC, v.id DESC LIMIT ?4 OFFSET ?5");
        st.bind_int(index.from).bind_int(day->first).bind_text(index.base);
        st.bind_int(static_cast<int64_t>(n)).bind_int(static_cast<int64_t>(first - before));
        while (st.step()) ids.push_back(st.column_int(0));
    }
    // A few rows at a time, so their parties' bills are read through the indexes.
    constexpr size_t kChunk = 16;
    std::vector<Txn> out;
    out.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); i += kChunk) {
        TxnQuery q{index.from, index.to, index.base, 0, 0, {}};
        q.vouchers.assign(ids.begin() + static_cast<std::ptrdiff_t>(i),
                          ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), i + kChunk)));
        for (Txn& t : txn_list(books, q)) out.push_back(std::move(t));
    }
    return out;
}

}
