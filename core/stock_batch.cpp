// All items' stock in one pass: every opening row and inventory line read once into
// compact steps (no texts), sorted by item, and valued at every date a report needs in
// one walk. The steps and the closing values per date are kept on the Books until the
// books change (this connection's changes, another connection's commits, a reopening).
// Each item's steps are also kept in the company file (core/stock_kept.h): a fresh read
// takes them from there and reads only the items a change touched from their rows.
#include "core/books.h"
#include "core/books_stamp.h"
#include "core/kept_figures.h"
#include "core/schema.h"
#include "core/stock.h"
#include "core/stock_kept.h"
#include "core/stock_months.h"
#include "core/stock_states.h"
#include "core/stock_valuer.h"
#include "core/voucher.h"
#include "platform/memory.h"
#include "util/dates.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>

struct StockCache {
    BooksStamp stamp;
    bool steps_loaded = false;
    std::vector<StockStep> steps;                                // each item's together
    std::unordered_map<int64_t, std::pair<size_t, size_t>> spans; // item -> [begin, end) of steps
    size_t dropped = 0;                                          // steps no span holds any more
    std::vector<std::string> batches;                            // batch names by StockStep::batch
    bool months_loaded = false;
    std::unordered_map<int64_t, StockMonths> months;             // items without stock have none
    std::unordered_map<int32_t, int64_t> closing;                // closing value per date
    // The last period's figures of every item (all_stock_figures), kept across this
    // connection's own changes but for the items they marked, each with the basis it was
    // valued on.
    struct Figures {
        int32_t from = 0, to = 0, year_end = 0;
        std::unordered_map<int64_t, std::pair<StockBasis, StockValue>> items;
    };
    std::optional<Figures> figures;
    bool in_tx = false; // read inside a transaction, which may yet be rolled back
};

namespace {

// How a voucher type's lines move stock.
struct TypeRule {
    enum Kind : uint8_t { None, Count, Journal, Direct } kind = None;
    int8_t direction = 0;
    bool invoice = false; // a tracked line moved its stock with its note
    bool return_out = false;
    bool return_in = false;
};

std::unordered_map<int64_t, TypeRule> type_rules(Books& b)
{
    std::unordered_map<int64_t, TypeRule> rules;
    Stmt st(b.db, "SELECT id,base FROM vtypes");
    while (st.step()) {
        const std::string base = st.column_text(1);
        TypeRule r;
        if (base == "Physical Stock") r.kind = TypeRule::Count;
        else if (base == "Stock Journal" || base == "Manufacturing Journal") r.kind = TypeRule::Journal;
        else if (const int d = stock_direction(base); d != 0) {
            r.kind = TypeRule::Direct;
            r.direction = static_cast<int8_t>(d);
            r.invoice = base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
            r.return_out = base == "Debit Note";
            r.return_in = is_customer_return(base);
        }
        rules.emplace(st.column_int(0), r);
    }
    return rules;
}

// Numbers batch names, going on from the names already held.
class BatchNames {
public:
    explicit BatchNames(std::vector<std::string>& names) : m_names(names)
    {
        if (m_names.empty()) m_names.emplace_back();
        for (size_t k = 0; k < m_names.size(); ++k) m_index.emplace(m_names[k], static_cast<int32_t>(k));
    }
    int32_t operator()(std::string_view name)
    {
        if (name.empty()) return 0;
        auto at = m_index.find(std::string(name));
        if (at != m_index.end()) return at->second;
        const auto id = static_cast<int32_t>(m_names.size());
        m_names.emplace_back(name);
        m_index.emplace(std::string(name), id);
        return id;
    }

private:
    std::vector<std::string>& m_names;
    std::unordered_map<std::string, int32_t> m_index;
};

// Room for the rows of a table whose highest row id is given: ids bound the count, and
// growing by copies would touch the memory of a million rows several times. Ids far apart
// reserve no more than a few million.
size_t room_for(int64_t highest_id) { return size_t(std::clamp<int64_t>(highest_id, 0, int64_t(1) << 22)); }

// Reserves room for n rows in large pages: a cold read fills tens of megabytes.
template <class T> void make_room(std::vector<T>& v, size_t n)
{
    v.reserve(n);
    plat::advise_large_pages(v.data(), v.capacity() * sizeof(T));
}

// The date and type of every voucher that moves stock (neither optional nor cancelled), by id:
// a table indexed by id when the ids are close together, else a search.
class VoucherStockInfo {
public:
    struct Row {
        int64_t vtype = 0;
        int32_t date = 0;
    };

    explicit VoucherStockInfo(Db& db)
    {
        // Ids close together (the usual books): eight bytes a voucher, at its id's place.
        const int64_t first = db.scalar_int("SELECT COALESCE(MIN(id),0) FROM vouchers");
        const int64_t last = db.scalar_int("SELECT COALESCE(MAX(id),0) FROM vouchers");
        const int64_t count = db.scalar_int("SELECT COUNT(*) FROM vouchers");
        if (count > 0 && last >= first && uint64_t(last) - uint64_t(first) <= 4 * uint64_t(count) + 4096 &&
            read_dense(db, first, last))
            return;
        m_dense.clear();
        m_dense.shrink_to_fit();
        make_room(m_rows, room_for(last));
        Stmt st(db, sql);
        while (st.step())
            m_rows.push_back(Sparse{st.column_int(0), st.column_int(1), static_cast<int32_t>(st.column_int(2))});
    }

    // The voucher's type and date; false for a voucher that moves no stock or is not there.
    bool find(int64_t id, Row& out) const
    {
        if (!m_dense.empty()) {
            if (id < m_first || uint64_t(id) - uint64_t(m_first) >= m_dense.size()) return false;
            const Packed& p = m_dense[size_t(id - m_first)];
            if (p.vtype == kNone) return false;
            out = {p.vtype, p.date};
            return true;
        }
        auto at = std::lower_bound(m_rows.begin(), m_rows.end(), id,
                                   [](const Sparse& r, int64_t v) { return r.id < v; });
        if (at == m_rows.end() || at->id != id) return false;
        out = {at->vtype, at->date};
        return true;
    }

private:
    static constexpr const char* sql = "SELECT id,vtype,date FROM vouchers WHERE optional=0 AND cancelled=0 ORDER BY id";
    static constexpr int32_t kNone = INT32_MIN;
    struct Packed {
        int32_t vtype = kNone, date = 0;
    };
    struct Sparse {
        int64_t id = 0, vtype = 0;
        int32_t date = 0;
    };

    // False when a row does not fit (an id outside the span read first, a type beyond the
    // packed range): the rows are then read again, searched by id.
    bool read_dense(Db& db, int64_t first, int64_t last)
    {
        m_first = first;
        m_dense.assign(size_t(last - first) + 1, Packed{});
        plat::advise_large_pages(m_dense.data(), m_dense.size() * sizeof(Packed));
        Stmt st(db, sql);
        while (st.step()) {
            const int64_t id = st.column_int(0), vtype = st.column_int(1);
            if (id < first || id > last || vtype <= kNone || vtype > INT32_MAX) return false;
            m_dense[size_t(id - first)] = {static_cast<int32_t>(vtype), static_cast<int32_t>(st.column_int(2))};
        }
        return true;
    }

    std::vector<Packed> m_dense; // id - first -> its type and date
    std::vector<Sparse> m_rows;  // by id, when the ids lie far apart
    int64_t m_first = 0;
};

struct Keyed {
    StockStep step;
    int64_t seq; // opening rows: their row id, before every line
};

bool book_order(const Keyed& x, const Keyed& y)
{
    if (x.step.date != y.step.date) return x.step.date < y.step.date;
    if (x.step.voucher != y.step.voucher) return x.step.voucher < y.step.voucher;
    return x.seq < y.seq;
}

// The steps by item, then in book order, ties in the order read. The lines come mostly in
// book order already: their places are dealt out by item (ids close together), and each
// item's share sorted only when it is out of order. Only the places move, not the rows.
void sort_by_item(std::vector<Keyed>& rows, std::vector<StockStep>& out)
{
    out.clear();
    if (rows.empty()) return;
    int64_t low = rows.front().step.item, high = low;
    for (const Keyed& k : rows) {
        low = std::min(low, k.step.item);
        high = std::max(high, k.step.item);
    }
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    make_room(out, rows.size());
    if (span > 4 * rows.size() + 4096 || rows.size() > UINT32_MAX) {
        std::stable_sort(rows.begin(), rows.end(), [](const Keyed& x, const Keyed& y) {
            return x.step.item != y.step.item ? x.step.item < y.step.item : book_order(x, y);
        });
        for (const Keyed& k : rows) out.push_back(k.step);
        return;
    }
    std::vector<uint32_t> start(size_t(span) + 2, 0);
    for (const Keyed& k : rows) ++start[size_t(k.step.item - low) + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::unique_ptr<uint32_t[]> order(new uint32_t[rows.size()]);
    {
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < rows.size(); ++i) order[next[size_t(rows[i].step.item - low)]++] = uint32_t(i);
    }
    auto before = [&rows](uint32_t x, uint32_t y) { return book_order(rows[x], rows[y]); };
    for (size_t i = 0; i + 1 < start.size(); ++i) {
        uint32_t* first = order.get() + start[i];
        uint32_t* last = order.get() + start[i + 1];
        if (!std::is_sorted(first, last, before)) std::stable_sort(first, last, before);
    }
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(rows[order[i]].step);
}

// Turns opening rows and inventory lines into steps; the full read and the read of one
// item's rows share it, so both give the same steps.
class StepMaker {
public:
    StepMaker(Books& b, std::vector<std::string>& batches) : m_rules(type_rules(b)), m_batch(batches) {}

    int32_t batch(std::string_view name) { return m_batch(name); }

    // An opening row read as item,godown,batch,qty,amount,id.
    Keyed opening(const Stmt& st)
    {
        StockStep s;
        s.kind = StockStep::kOpening;
        s.item = st.column_int(0);
        s.godown = st.column_int(1);
        s.batch = m_batch(st.column_view(2));
        s.qty = to_milli(st.column_double(3));
        s.amount = st.column_int(4);
        return {s, st.column_int(5)};
    }

    // A line read as item,voucher,seq,godown,batch,qty,amount,role,tracked, of a voucher that
    // moves stock; false when the line moves nothing.
    bool line(const Stmt& st, int64_t vtype, int32_t date, Keyed& out)
    {
        auto rule = m_rules.find(vtype);
        if (rule == m_rules.end() || rule->second.kind == TypeRule::None) return false;
        const TypeRule& r = rule->second;
        if (r.kind == TypeRule::Direct && r.invoice && st.column_int(8) != 0) return false;
        const int64_t q = to_milli(st.column_double(5));
        StockStep s;
        s.item = st.column_int(0);
        s.date = date;
        s.voucher = st.column_int(1);
        s.godown = st.column_int(3);
        s.batch = m_batch(st.column_view(4));
        if (r.kind == TypeRule::Count) {
            s.kind = StockStep::kPhysical;
            s.counted = q;
        } else {
            if (r.kind == TypeRule::Journal) {
                const int64_t role = st.column_int(7);
                s.qty = role == 1 ? -q : role == 2 ? q : 0;
            } else {
                s.qty = r.direction * q;
            }
            s.counted = q;
            s.amount = st.column_int(6);
            if (r.return_out) s.kind = StockStep::kReturnOut;
            if (r.return_in) s.kind = StockStep::kReturnIn;
        }
        out = {s, st.column_int(2)};
        return true;
    }

private:
    std::unordered_map<int64_t, TypeRule> m_rules;
    BatchNames m_batch;
};

// Items lo..hi, or every item. A part's lines are read in one pass over the lines' table
// (each part's pass reads the file in its own order, not line by line through an index).
struct ItemRange {
    bool whole = true;
    int64_t lo = 0, hi = 0;
    std::string where(const char* sql) const
    {
        return whole ? std::string(sql) : std::string(sql) + " WHERE item BETWEEN ?1 AND ?2";
    }
    std::string where(const char* sql, const char* tail) const { return where(sql) + tail; }
    void bind(Stmt& st) const
    {
        if (!whole) st.bind_int(lo).bind_int(hi);
    }
};

// Every item's steps from every opening row and inventory line, gathered whole and then
// sorted by item (the way taken when the rows change while they are read).
void scan_all_gathered(Books& b, StepMaker& make, StockCache& c, const ItemRange& range,
                       const VoucherStockInfo* known)
{
    std::vector<Keyed> rows;
    make_room(rows, room_for(b.db.scalar_int("SELECT COALESCE(MAX(id),0) FROM item_openings") +
                             b.db.scalar_int("SELECT COALESCE(MAX(id),0) FROM inv")));
    {
        Stmt st(b.db, range.where("SELECT item,godown,batch,qty,amount,id FROM item_openings"));
        range.bind(st);
        while (st.step()) rows.push_back(make.opening(st));
    }
    // Driven by the inventory lines: books without stock read nothing more. The vouchers are
    // read once in their own order, not looked up line by line.
    if (b.db.scalar_int("SELECT EXISTS(SELECT 1 FROM inv)") != 0) {
        std::optional<VoucherStockInfo> read;
        const VoucherStockInfo& vouchers = known ? *known : read.emplace(b.db);
        Stmt st(b.db, range.where("SELECT item,voucher,seq,godown,batch,qty,amount,role,COALESCE(tracking_no,'')<>'' "
                                  "FROM inv NOT INDEXED"));
        range.bind(st);
        Keyed k;
        while (st.step()) {
            VoucherStockInfo::Row v;
            if (vouchers.find(st.column_int(1), v) && make.line(st, v.vtype, v.date, k)) rows.push_back(k);
        }
    }
    sort_by_item(rows, c.steps);
}

// The steps placed straight into each item's share of c.steps, its rows counted first, so a
// busy company's lines are held once: in the order read, each item's then sorted into book
// order where it is not, and the shares closed up. False when an item had more rows than
// counted (the rows changed in between) or a row's place does not fit in four bytes, with
// c.steps to be filled again.
bool scan_all_placed(Books& b, StepMaker& make, StockCache& c, const ItemRange& range,
                     const VoucherStockInfo* known)
{
    struct Share {
        size_t begin = 0, next = 0, end = 0;
    };
    std::unordered_map<int64_t, Share> shares;
    for (const char* sql : {"SELECT item, COUNT(*) FROM item_openings", "SELECT item, COUNT(*) FROM inv"}) {
        Stmt st(b.db, range.where(sql, " GROUP BY item"));
        range.bind(st);
        while (st.step()) shares[st.column_int(0)].end += size_t(st.column_int(1));
    }
    std::vector<int64_t> items;
    items.reserve(shares.size());
    for (const auto& [item, share] : shares) items.push_back(item);
    std::sort(items.begin(), items.end());
    size_t total = 0;
    for (int64_t item : items) {
        Share& share = shares[item];
        const size_t count = share.end;
        share.begin = share.next = total;
        total += count;
        share.end = total;
    }
    make_room(c.steps, total);
    c.steps.resize(total);
    // A line's place in its voucher, an opening's row id: four bytes each (a busy company's
    // millions of lines), else the rows are gathered whole instead.
    std::vector<int32_t> seqs(total);
    auto place = [&](const Keyed& k) {
        auto at = shares.find(k.step.item);
        if (at == shares.end() || at->second.next == at->second.end) return false;
        if (k.seq < INT32_MIN || k.seq > INT32_MAX) return false;
        c.steps[at->second.next] = k.step;
        seqs[at->second.next++] = static_cast<int32_t>(k.seq);
        return true;
    };
    {
        Stmt st(b.db, range.where("SELECT item,godown,batch,qty,amount,id FROM item_openings"));
        range.bind(st);
        while (st.step())
            if (!place(make.opening(st))) return false;
    }
    if (b.db.scalar_int("SELECT EXISTS(SELECT 1 FROM inv)") != 0) {
        std::optional<VoucherStockInfo> read;
        const VoucherStockInfo& vouchers = known ? *known : read.emplace(b.db);
        Stmt st(b.db, range.where("SELECT item,voucher,seq,godown,batch,qty,amount,role,COALESCE(tracking_no,'')<>'' "
                                  "FROM inv NOT INDEXED"));
        range.bind(st);
        Keyed k;
        while (st.step()) {
            VoucherStockInfo::Row v;
            if (vouchers.find(st.column_int(1), v) && make.line(st, v.vtype, v.date, k) && !place(k)) return false;
        }
    }
    // Each share into book order (ties as read), then moved down behind the one before.
    size_t kept = 0;
    std::vector<uint32_t> order;
    std::vector<StockStep> sorted;
    for (int64_t item : items) {
        const Share& share = shares[item];
        const size_t n = share.next - share.begin;
        auto before = [&](uint32_t x, uint32_t y) {
            return book_order({c.steps[share.begin + x], seqs[share.begin + x]},
                              {c.steps[share.begin + y], seqs[share.begin + y]});
        };
        order.resize(n);
        for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
        if (!std::is_sorted(order.begin(), order.end(), before)) {
            std::stable_sort(order.begin(), order.end(), before);
            sorted.clear();
            for (uint32_t i : order) sorted.push_back(c.steps[share.begin + i]);
            std::copy(sorted.begin(), sorted.end(), c.steps.begin() + std::ptrdiff_t(share.begin));
        }
        if (kept != share.begin)
            std::copy(c.steps.begin() + std::ptrdiff_t(share.begin), c.steps.begin() + std::ptrdiff_t(share.next),
                      c.steps.begin() + std::ptrdiff_t(kept));
        kept += n;
    }
    c.steps.resize(kept);
    return true;
}

// Every item's steps from every opening row and inventory line.
// `known`: the vouchers' types and dates when read already in the same state of the books.
void scan_all(Books& b, StepMaker& make, StockCache& c, const ItemRange& range = {},
              const VoucherStockInfo* known = nullptr)
{
    c.steps.clear();
    if (!scan_all_placed(b, make, c, range, known)) {
        c.steps.clear();
        scan_all_gathered(b, make, c, range, known);
    }
    for (size_t i = 0; i < c.steps.size();) {
        size_t j = i;
        bool counted = false;
        for (; j < c.steps.size() && c.steps[j].item == c.steps[i].item; ++j)
            counted = counted || (c.steps[j].kind & StockStep::kPhysical);
        if (counted) apply_counts(c.steps.data() + i, c.steps.data() + j);
        c.spans.emplace(c.steps[i].item, std::pair{i, j});
        i = j;
    }
}

// One item's steps from its own rows, appended to c.steps, in the order the full read
// gives them: openings by id, then lines in their table's order, before the book-order sort.
void scan_item(Books& b, StepMaker& make, int64_t item, StockCache& c)
{
    std::vector<Keyed> rows;
    {
        Stmt st(b.db, "SELECT item,godown,batch,qty,amount,id FROM item_openings WHERE item=? ORDER BY id");
        st.bind_int(item);
        while (st.step()) rows.push_back(make.opening(st));
    }
    {
        Stmt st(b.db, "SELECT i.item,i.voucher,i.seq,i.godown,i.batch,i.qty,i.amount,i.role,"
                      "COALESCE(i.tracking_no,'')<>'',v.date,v.vtype FROM inv i JOIN vouchers v ON v.id=i.voucher"
                      " WHERE i.item=? AND v.optional=0 AND v.cancelled=0 ORDER BY i.id");
        st.bind_int(item);
        Keyed k;
        while (st.step())
            if (make.line(st, st.column_int(10), static_cast<int32_t>(st.column_int(9)), k)) rows.push_back(k);
    }
    if (rows.empty()) return;
    std::stable_sort(rows.begin(), rows.end(), book_order);
    const size_t first = c.steps.size();
    bool counted = false;
    for (const Keyed& k : rows) {
        c.steps.push_back(k.step);
        counted = counted || (k.step.kind & StockStep::kPhysical);
    }
    if (counted) apply_counts(c.steps.data() + first, c.steps.data() + c.steps.size());
    c.spans.emplace(item, std::pair{first, c.steps.size()});
}

// Each item's steps from the first of the date's month to the date, read from the lines of
// those days alone, in the order scan_item gives them. Items with a count among them are
// left out: a count needs the book quantity of its place before it. The steps are kept in
// the order read, in blocks that never move, each item's chained through them: a month of
// a busy company's lines then fills its memory once instead of growing a vector per item.
class MonthTail {
public:
    MonthTail(Books& b, int32_t date)
    {
        StepMaker make(b, m_batches);
        // The lines in book order (the indexes give them so: the order asked for costs no sort).
        Stmt st(b.db, "SELECT i.item,i.voucher,i.seq,i.godown,i.batch,i.qty,i.amount,i.role,"
                      "COALESCE(i.tracking_no,'')<>'',v.date,v.vtype FROM vouchers v JOIN inv i ON i.voucher=v.id"
                      " WHERE v.date BETWEEN ? AND ? AND v.optional=0 AND v.cancelled=0"
                      " ORDER BY v.date,v.id,i.seq,i.id");
        st.bind_int(date / 100 * 100 + 1).bind_int(date);
        Keyed k;
        while (st.step()) {
            if (!make.line(st, st.column_int(10), static_cast<int32_t>(st.column_int(9)), k)) continue;
            const uint32_t at = m_count++;
            if (at % kBlock == 0) m_blocks.push_back(std::make_unique<Block>());
            (*m_blocks.back())[at % kBlock] = k.step;
            m_next.push_back(kNone);
            Chain& c = m_items[k.step.item];
            if (c.first == kNone) c.first = at;
            else m_next[c.last] = at;
            c.last = at;
            ++c.size;
            c.counted = c.counted || (k.step.kind & StockStep::kPhysical);
        }
    }

    // The item's steps (none for an item without), valid until the next call; false for an
    // item with a count among them.
    bool steps(int64_t item, const StockStep*& first, const StockStep*& last) const
    {
        first = last = nullptr;
        auto at = m_items.find(item);
        if (at == m_items.end()) return true;
        m_gathered.clear();
        m_gathered.reserve(at->second.size);
        for (uint32_t i = at->second.first; i != kNone; i = m_next[i]) m_gathered.push_back((*m_blocks[i / kBlock])[i % kBlock]);
        first = m_gathered.data();
        last = first + m_gathered.size();
        return !at->second.counted;
    }

private:
    static constexpr uint32_t kBlock = 4096;
    static constexpr uint32_t kNone = UINT32_MAX;
    using Block = std::array<StockStep, kBlock>;
    struct Chain {
        uint32_t first = kNone, last = kNone, size = 0;
        bool counted = false;
    };
    std::vector<std::string> m_batches;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<uint32_t> m_next; // the item's next step after each, kNone at its last
    uint32_t m_count = 0;
    std::unordered_map<int64_t, Chain> m_items;
    mutable std::vector<StockStep> m_gathered;
};

// Each item's steps from the first of the date's month to the date: the month's steps kept
// beside the states, else (an item whose are not kept) the month's lines, read once.
class TailSteps {
public:
    TailSteps(Books& b, int32_t date) : m_b(b), m_date(date), m_kept(b.db, date / 100) {}

    // As MonthTail::steps, for an item whose months `date` splits.
    bool steps(int64_t item, const StockMonths& months, const StockStep*& first, const StockStep*& last)
    {
        const StockMonth* before = nullptr;
        if (month_before_split(months, m_date, before)) {
            const StockMonth& month = before ? *std::next(before) : months.months.front();
            if (m_kept.steps(item, month, m_date, first, last)) return true;
        }
        if (!m_lines) m_lines.emplace(m_b, m_date);
        return m_lines->steps(item, first, last);
    }

private:
    Books& m_b;
    int32_t m_date;
    MonthSteps m_kept;
    std::optional<MonthTail> m_lines;
};

// The steps of an item in the cache.
std::pair<const StockStep*, const StockStep*> steps_of(const StockCache& c, int64_t item)
{
    auto at = c.spans.find(item);
    if (at == c.spans.end()) return {nullptr, nullptr};
    return {c.steps.data() + at->second.first, c.steps.data() + at->second.second};
}

StockMonths months_from_steps(const StockCache& c, const Item& item, int32_t year_end)
{
    const auto [first, last] = steps_of(c, item.id);
    return stock_months(first, last, c.batches, item.valuation, item.std_rate, year_end);
}

// Writes the month figures of the item worked out from the cache's steps (an item no
// longer in the books has none), and keeps them in the cache when it holds months.
void keep_months(Books& b, StockCache& from, int64_t item, Stmt& put, Stmt& drop, StateWriter& states,
                 StockCache* into)
{
    const Item* it = b.item_by_id(item);
    if (!it) {
        drop.bind_int(item).run();
        states.drop(item);
        if (into) into->months.erase(item);
        return;
    }
    std::vector<std::string> packed;
    const auto [first, last] = steps_of(from, item);
    StockMonths m = stock_months(first, last, from.batches, it->valuation, it->std_rate, first_year_end(b), &packed);
    const std::string blob = pack_stock_months(m);
    put.bind_int(item).bind_blob(blob.data(), blob.size()).run();
    states.write(item, m, packed, first, last, from.batches);
    if (into) {
        if (m.months.empty()) into->months.erase(item);
        else into->months[item] = std::move(m);
    }
}

// Replaces the kept steps and months of every item with those just read (each item's steps
// together); the cache takes the months.
void keep_all(Books& b, StockCache& c)
{
    sql_exec(b.db, "DELETE FROM stock_kept; DELETE FROM stock_closing");
    {
        Stmt put(b.db, "INSERT INTO stock_kept(item,steps) VALUES(?,?)");
        for (size_t i = 0; i < c.steps.size();) {
            size_t j = i;
            while (j < c.steps.size() && c.steps[j].item == c.steps[i].item) ++j;
            const std::string blob = pack_stock_steps(c.steps.data() + i, c.steps.data() + j, c.batches);
            put.bind_int(c.steps[i].item).bind_blob(blob.data(), blob.size()).run();
            i = j;
        }
    }
    Stmt put(b.db, "INSERT OR REPLACE INTO stock_closing(item,months) VALUES(?,?)");
    Stmt drop(b.db, "DELETE FROM stock_closing WHERE item=?");
    StateWriter states(b.db);
    states.drop_all();
    c.months.clear();
    for (const Item& it : b.items) keep_months(b, c, it.id, put, drop, states, &c);
    c.months_loaded = true;
    sql_exec(b.db, "DELETE FROM stock_marks");
}

// Replaces the kept steps and months of the items worked out again in `from`; an item left
// without steps has none kept.
void keep_items(Books& b, StockCache& from, const std::vector<int64_t>& items)
{
    Stmt put(b.db, "INSERT OR REPLACE INTO stock_kept(item,steps) VALUES(?,?)");
    Stmt drop(b.db, "DELETE FROM stock_kept WHERE item=?");
    Stmt put_months(b.db, "INSERT OR REPLACE INTO stock_closing(item,months) VALUES(?,?)");
    Stmt drop_months(b.db, "DELETE FROM stock_closing WHERE item=?");
    Stmt unmark(b.db, "DELETE FROM stock_marks WHERE item=?");
    StateWriter states(b.db);
    for (int64_t item : items) {
        if (auto at = from.spans.find(item); at != from.spans.end()) {
            const std::string blob = pack_stock_steps(from.steps.data() + at->second.first,
                                                      from.steps.data() + at->second.second, from.batches);
            put.bind_int(item).bind_blob(blob.data(), blob.size()).run();
        } else {
            drop.bind_int(item).run();
        }
        keep_months(b, from, item, put_months, drop_months, states, nullptr);
        unmark.bind_int(item).run();
    }
}

std::vector<int64_t> read_marks(Books& b)
{
    std::vector<int64_t> marks;
    Stmt st(b.db, "SELECT item FROM stock_marks ORDER BY item");
    while (st.step()) marks.push_back(st.column_int(0));
    return marks;
}

bool too_many(const Books& b, const std::vector<int64_t>& marks)
{
    return (!marks.empty() && marks.front() == 0) || marks.size() * 8 > b.items.size();
}

// True when the marked items (every item under the mark 0) hold more stock lines than the
// connection works out in place (Db::limit_kept_work): they are left to be worked out and
// kept elsewhere, which is noted; the reader works out what it reads and keeps nothing.
bool leaves_kept_work(Books& b, const std::vector<int64_t>& marks)
{
    const int64_t limit = b.db.kept_work_limit();
    if (limit <= 0 || marks.empty()) return false;
    const char* const sql = marks.front() == 0 ? "SELECT COUNT(*) FROM (SELECT 1 FROM inv LIMIT ?)"
                                               : "SELECT COUNT(*) FROM (SELECT 1 FROM inv WHERE item IN (SELECT item "
                                                 "FROM stock_marks) LIMIT ?)";
    if (b.db.scalar_int(sql, limit + 1) <= limit) return false;
    b.db.note_kept_work_left();
    return true;
}

bool has_kept_tables(Db& db)
{
    return schema_object_exists(db, "table", "stock_kept") && schema_object_exists(db, "table", "stock_marks") &&
           schema_object_exists(db, "table", "stock_closing");
}

// Reads the steps through the kept tables: the kept blobs of unmarked items, the marked
// (and unreadable) ones from their rows, everything from the rows when most are marked, and
// keeps again what it read from the rows. A failed write back loses nothing: the steps are
// read, the marks stay.
void load_kept(Books& b, StockCache& c)
{
    KeptTx tx(b.db, true);
    std::vector<int64_t> stale = read_marks(b);
    const bool left = leaves_kept_work(b, stale);
    StepMaker make(b, c.batches);
    if (too_many(b, stale)) {
        scan_all(b, make, c);
        if (!left) tx.write([&] { keep_all(b, c); });
        return;
    }
    const std::vector<int64_t> marked = stale;
    {
        make_room(c.steps, room_for(b.db.scalar_int("SELECT COALESCE(MAX(id),0) FROM item_openings") +
                                    b.db.scalar_int("SELECT COALESCE(MAX(id),0) FROM inv")));
        Stmt st(b.db, "SELECT item,steps FROM stock_kept ORDER BY item");
        std::vector<std::string_view> names;
        std::vector<int32_t> batch_ids;
        while (st.step()) {
            const int64_t item = st.column_int(0);
            if (std::binary_search(marked.begin(), marked.end(), item)) continue;
            const size_t first = c.steps.size();
            if (!unpack_stock_steps(st.column_blob(1), item, c.steps, names) || first == c.steps.size()) {
                stale.push_back(item);
                continue;
            }
            batch_ids.resize(names.size());
            for (size_t k = 0; k < names.size(); ++k) batch_ids[k] = make.batch(names[k]);
            for (size_t k = first; k < c.steps.size(); ++k) c.steps[k].batch = batch_ids[size_t(c.steps[k].batch)];
            c.spans.emplace(item, std::pair{first, c.steps.size()});
        }
    }
    if (stale.size() * 8 > b.items.size()) {
        // Most kept steps could not be used (a file kept by another version): read them all.
        c.steps.clear();
        c.spans.clear();
        scan_all(b, make, c);
        if (!left) tx.write([&] { keep_all(b, c); });
        return;
    }
    for (int64_t item : stale) scan_item(b, make, item, c);
    if (!left && !stale.empty()) tx.write([&] { keep_items(b, c, stale); });
}

// The vouchers' types and dates read by one part, kept for the next while no other
// connection has committed since (the books' data version is unchanged).
struct KnownVouchers {
    int64_t version = -1;
    std::optional<VoucherStockInfo> info;
};

// The items of one part written: steps, months and states, their marks cleared. False when
// another connection committed since the part was read, or holds the write lock.
bool keep_part(Books& b, const std::vector<int64_t>& items, KnownVouchers& known)
{
    KeptTx tx(b.db, true);
    if (!tx.can_write()) return false;
    // Read first, so the version is the snapshot's.
    const bool lines = b.db.scalar_int("SELECT EXISTS(SELECT 1 FROM inv)") != 0;
    const int64_t version = b.db.scalar_int("PRAGMA data_version");
    if (lines && (!known.info || known.version != version)) {
        known.info.reset();
        known.info.emplace(b.db);
        known.version = version;
    }
    StockCache part;
    StepMaker make(b, part.batches);
    scan_all(b, make, part, ItemRange{false, items.front(), items.back()}, lines ? &*known.info : nullptr);
    return tx.write([&] { keep_items(b, part, items); });
}

}

bool keep_stock_in_parts(Books& b, int64_t part_lines)
{
    if (b.items.empty() || !has_kept_tables(b.db) || b.db.read_only()) return false;
    std::vector<int64_t> items;
    std::unordered_map<int64_t, int64_t> lines; // item -> its lines
    {
        KeptTx tx(b.db, true);
        // A few marked items are worked out by their readers, item by item.
        if (!too_many(b, read_marks(b))) return true;
        if (!tx.can_write()) return false;
        // Every item with lines, in the books or kept; each is marked on its own, so that
        // each part clears its own marks.
        {
            Stmt st(b.db, "SELECT item, COUNT(*) FROM inv GROUP BY item");
            while (st.step()) lines[st.column_int(0)] = st.column_int(1);
        }
        {
            Stmt st(b.db, "SELECT id FROM items UNION SELECT item FROM stock_kept UNION SELECT item FROM "
                          "stock_closing UNION SELECT item FROM stock_marks WHERE item<>0");
            while (st.step()) items.push_back(st.column_int(0));
        }
        for (const auto& [item, n] : lines) items.push_back(item);
        std::sort(items.begin(), items.end());
        items.erase(std::unique(items.begin(), items.end()), items.end());
        const bool marked = tx.write([&] {
            Stmt mark(b.db, "INSERT OR IGNORE INTO stock_marks(item) VALUES(?)");
            for (int64_t item : items) mark.bind_int(item).run();
            sql_exec(b.db, "DELETE FROM stock_marks WHERE item=0");
        });
        if (!marked) return false;
    }
    // Parts of neighbouring items: each part's range holds its items alone.
    std::vector<int64_t> part;
    int64_t in_part = 0;
    KnownVouchers known;
    for (size_t i = 0; i < items.size(); ++i) {
        part.push_back(items[i]);
        if (auto at = lines.find(items[i]); at != lines.end()) in_part += at->second;
        if (in_part < part_lines && i + 1 < items.size()) continue;
        for (int attempt = 1;; ++attempt) {
            if (keep_part(b, part, known)) break;
            if (attempt == 4) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
        }
        part.clear();
        in_part = 0;
    }
    return true;
}

namespace {

void load_steps(Books& b, StockCache& c)
{
    c.steps.clear();
    c.spans.clear();
    c.dropped = 0;
    c.steps_loaded = true;
    if (b.items.empty()) return;
    // A file opened read only before it had the kept tables is read from its rows.
    if (!has_kept_tables(b.db)) {
        StepMaker make(b, c.batches);
        scan_all(b, make, c);
        return;
    }
    load_kept(b, c);
}

// The months of every item from the kept months, the marked items (and those whose months
// are missing, unreadable or of another basis) worked out from their rows and kept again.
// False, with nothing held, when most items would be: the steps then serve.
bool load_kept_months(Books& b, StockCache& c, bool& unreadable)
{
    unreadable = false;
    if (!has_kept_tables(b.db)) return false;
    KeptTx tx(b.db, true);
    const std::vector<int64_t> marked = read_marks(b);
    if (too_many(b, marked)) return false;
    const bool left = leaves_kept_work(b, marked);
    std::vector<int64_t> stale = marked;
    const int32_t year_end = first_year_end(b);
    std::unordered_map<int64_t, StockMonths> months;
    {
        Stmt st(b.db, "SELECT item,months FROM stock_closing");
        StockMonths m;
        while (st.step()) {
            const int64_t item = st.column_int(0);
            const Item* it = b.item_by_id(item);
            if (!it || std::binary_search(marked.begin(), marked.end(), item)) continue;
            if (!unpack_stock_months(st.column_blob(1), m) ||
                !(m.basis == stock_basis(it->valuation, it->std_rate, year_end)))
                continue;
            months.emplace(item, std::move(m));
        }
    }
    for (const Item& it : b.items)
        if (!months.contains(it.id) && !std::binary_search(marked.begin(), marked.end(), it.id)) stale.push_back(it.id);
    if (stale.size() * 8 > b.items.size()) {
        unreadable = (stale.size() - marked.size()) * 8 > b.items.size();
        return false;
    }
    StockCache fresh;
    if (!stale.empty()) {
        StepMaker make(b, fresh.batches);
        for (int64_t item : stale) scan_item(b, make, item, fresh);
        for (int64_t item : stale)
            if (const Item* it = b.item_by_id(item)) months[item] = months_from_steps(fresh, *it, year_end);
    }
    for (auto at = months.begin(); at != months.end();)
        at = at->second.months.empty() ? months.erase(at) : std::next(at);
    c.months = std::move(months);
    c.months_loaded = true;
    if (!left && !stale.empty()) tx.write([&] { keep_items(b, fresh, stale); });
    return true;
}

void forget(StockCache& c)
{
    c.steps_loaded = false;
    c.steps.clear();
    c.steps.shrink_to_fit();
    c.spans.clear();
    c.dropped = 0;
    c.batches.clear();
    c.months_loaded = false;
    c.months.clear();
    c.closing.clear();
    c.figures.reset();
}

// Moves each item's steps together again once many were dropped.
void compact(StockCache& c)
{
    if (c.dropped * 2 <= c.steps.size()) return;
    std::vector<StockStep> steps;
    steps.reserve(c.steps.size() - c.dropped);
    for (auto& [item, span] : c.spans) {
        const size_t first = steps.size();
        steps.insert(steps.end(), c.steps.begin() + std::ptrdiff_t(span.first), c.steps.begin() + std::ptrdiff_t(span.second));
        span = {first, steps.size()};
    }
    c.steps = std::move(steps);
    c.dropped = 0;
}

// After changes through this connection alone, works out again only the items they
// marked, in the steps and months held; false when a full read is the better way.
bool refresh_marked(Books& b, StockCache& c)
{
    if (!c.steps_loaded && !c.months_loaded) {
        c.figures.reset();
        return true;
    }
    if (!has_kept_tables(b.db)) return false;
    KeptTx tx(b.db, true);
    const std::vector<int64_t> marked = read_marks(b);
    if (too_many(b, marked)) return false;
    if (marked.empty()) return true;
    if (c.figures)
        for (int64_t item : marked) c.figures->items.erase(item);
    const int32_t year_end = first_year_end(b);
    StockCache fresh;
    StockCache& into = c.steps_loaded ? c : fresh;
    StepMaker make(b, into.batches);
    for (int64_t item : marked) {
        if (auto at = into.spans.find(item); at != into.spans.end()) {
            into.dropped += at->second.second - at->second.first;
            into.spans.erase(at);
        }
        scan_item(b, make, item, into);
    }
    if (c.months_loaded)
        for (int64_t item : marked) {
            const Item* it = b.item_by_id(item);
            StockMonths m = it ? months_from_steps(into, *it, year_end) : StockMonths{};
            if (m.months.empty()) c.months.erase(item);
            else c.months[item] = std::move(m);
        }
    tx.write([&] { keep_items(b, into, marked); });
    if (c.steps_loaded) compact(c);
    return true;
}

// The books' stock cache, brought up to the books: held figures of a connection whose own
// changes alone came since are mended item by item; anything else is read again when asked
// for. The stamp is taken before the read: a commit of another connection in between leaves
// the stamp from before, so the next call reads again. Writing kept figures back leaves it
// as it was.
StockCache& synced(Books& b)
{
    if (!b.stock_cache) b.stock_cache = std::make_shared<StockCache>();
    StockCache& c = *b.stock_cache;
    const BooksStamp now = books_stamp(b);
    if (c.stamp != now || now == BooksStamp{}) {
        // Figures read inside a transaction may be rolled back, marks and all: read again.
        const bool own = c.stamp.serial == now.serial && c.stamp.version == now.version && !(now == BooksStamp{}) &&
                         !c.in_tx;
        c.stamp = {};
        c.closing.clear();
        if (!own || !refresh_marked(b, c)) forget(c);
        c.in_tx = b.db.is_open() && b.db.in_transaction();
        c.stamp = now;
    }
    return c;
}

// The books' stock with every item's steps.
StockCache& stock_cache(Books& b)
{
    StockCache& c = synced(b);
    if (!c.steps_loaded) {
        const BooksStamp stamp = c.stamp;
        c.stamp = {};
        load_steps(b, c);
        c.in_tx = c.in_tx || b.db.in_transaction();
        c.stamp = stamp;
    }
    return c;
}

// Writes the months and states of every item from the cache's steps (a file whose kept
// months this program cannot read). A marked item's are worked out again by its next
// reader anyway.
void keep_every_month(Books& b, StockCache& c)
{
    KeptTx tx(b.db, true);
    if (leaves_kept_work(b, {0})) return;
    tx.write([&] {
        Stmt put(b.db, "INSERT OR REPLACE INTO stock_closing(item,months) VALUES(?,?)");
        Stmt drop(b.db, "DELETE FROM stock_closing WHERE item=?");
        StateWriter states(b.db);
        states.drop_all();
        for (const Item& it : b.items) keep_months(b, c, it.id, put, drop, states, nullptr);
    });
}

// The books' stock with every item's months: kept ones, or from the steps.
StockCache& months_cache(Books& b)
{
    StockCache& c = synced(b);
    if (c.months_loaded) return c;
    const BooksStamp stamp = c.stamp;
    c.stamp = {};
    bool unreadable = false;
    if (c.steps_loaded || !load_kept_months(b, c, unreadable)) {
        if (!c.steps_loaded) load_steps(b, c);
        if (!c.months_loaded) {
            const int32_t year_end = first_year_end(b);
            c.months.clear();
            for (const Item& it : b.items) {
                StockMonths m = months_from_steps(c, it, year_end);
                if (!m.months.empty()) c.months.emplace(it.id, std::move(m));
            }
            c.months_loaded = true;
            if (unreadable) keep_every_month(b, c);
        }
    }
    c.in_tx = c.in_tx || b.db.in_transaction();
    c.stamp = stamp;
    return c;
}

// The item's months in the cache, worked out again when the item is now valued otherwise;
// null for an item without stock.
const StockMonths* item_months(Books& b, StockCache& c, const Item& item, int32_t year_end)
{
    auto at = c.months.find(item.id);
    if (at == c.months.end()) return nullptr;
    if (at->second.basis == stock_basis(item.valuation, item.std_rate, year_end)) return &at->second;
    if (c.steps_loaded) {
        at->second = months_from_steps(c, item, year_end);
    } else {
        StockCache fresh;
        StepMaker make(b, fresh.batches);
        scan_item(b, make, item.id, fresh);
        at->second = months_from_steps(fresh, item, year_end);
    }
    return &at->second;
}

// Steps of the items: all the books' steps, or when they are not read and the items are
// few, theirs alone read into `few`.
const StockCache& steps_for(Books& b, const std::vector<const Item*>& items, StockCache& few)
{
    StockCache& c = synced(b);
    if (c.steps_loaded || items.size() * 8 > b.items.size()) return stock_cache(b);
    StepMaker make(b, few.batches);
    for (const Item* item : items) scan_item(b, make, item->id, few);
    return few;
}

// The valuation of one item from the cache's steps.
StockValue value_steps(const StockCache& c, const Item& item, int32_t from, int32_t to, int32_t year_end,
                       bool opening_by_value, bool places_wanted)
{
    const auto [first, last] = steps_of(c, item.id);
    const int32_t day_before = add_days(from, -1);
    StockValuer valuer(item.valuation, item.std_rate, year_end);
    PeriodFigures figures;
    std::map<std::pair<int64_t, int32_t>, int64_t> places;
    std::optional<int64_t> open_value;
    for (const StockStep* m = first; m != last && m->date <= to; ++m) {
        if (opening_by_value && !open_value && m->date > day_before) open_value = valuer.close_value(day_before);
        valuer.feed(*m);
        figures.count(*m, from);
        if (places_wanted) places[{m->godown, m->batch}] += m->qty;
    }
    StockValue sv = figures.value();
    sv.close_value = valuer.close_value(to);
    if (opening_by_value) sv.open_value = open_value ? *open_value : valuer.close_value(day_before);
    for (const auto& [place, qty] : places)
        sv.by_place.emplace(std::pair{place.first, c.batches[size_t(place.second)]}, double(qty) / 1000.0);
    return sv;
}

}

std::vector<int64_t> closing_stock_values(Books& b, const std::vector<int32_t>& dates)
{
    std::vector<int64_t> sums(dates.size(), 0);
    if (dates.empty() || b.items.empty()) return sums;
    StockCache& c = months_cache(b);

    std::vector<int32_t> missing;
    for (int32_t d : dates)
        if (!c.closing.contains(d)) missing.push_back(d);
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());

    if (!missing.empty()) {
        const int32_t year_end = first_year_end(b);
        std::vector<int64_t> values(missing.size(), 0);
        std::vector<const Item*> by_steps; // items a date falls inside a month of
        struct Split {
            const Item* item;
            const StockMonths* months;
            std::vector<int64_t> own;
            std::vector<size_t> inside; // the dates falling inside a month's steps
        };
        std::vector<Split> split;
        for (const Item& item : b.items) {
            const StockMonths* m = item_months(b, c, item, year_end);
            if (!m) continue;
            Split x{&item, m, std::vector<int64_t>(missing.size(), 0), {}};
            for (size_t k = 0; k < missing.size(); ++k)
                if (!closing_from_months(*m, missing[k], x.own[k])) x.inside.push_back(k);
            if (x.inside.empty()) {
                for (size_t k = 0; k < missing.size(); ++k) values[k] += x.own[k];
            } else {
                split.push_back(std::move(x));
            }
        }
        // Many items split: each date's month read from its own lines; few: their steps.
        const bool tails = !c.steps_loaded && split.size() * 8 > b.items.size();
        std::map<int32_t, TailSteps> tail;
        std::optional<StateReader> states;
        if (tails) states.emplace(b.db);
        for (Split& x : split) {
            bool known = tails;
            for (size_t k : x.inside) {
                if (!known) break;
                auto at = tail.find(missing[k]);
                if (at == tail.end()) at = tail.try_emplace(missing[k], b, missing[k]).first;
                const StockStep *first, *last;
                const StockMonth* before = nullptr;
                StockValuer::State state;
                known = at->second.steps(x.item->id, *x.months, first, last) &&
                        month_before_split(*x.months, missing[k], before) &&
                        (!before || states->read(x.item->id, *before, state));
                if (known)
                    x.own[k] = closing_from_month_tail(*x.months, x.item->valuation, x.item->std_rate,
                                                       before ? &state : nullptr, first, last, missing[k]);
            }
            if (!known) {
                by_steps.push_back(x.item);
                continue;
            }
            for (size_t k = 0; k < missing.size(); ++k) values[k] += x.own[k];
        }
        if (!by_steps.empty()) {
            StockCache few;
            const StockCache& s = steps_for(b, by_steps, few);
            for (const Item* item : by_steps) {
                const auto [first, last] = steps_of(s, item->id);
                StockValuer valuer(item->valuation, item->std_rate, year_end);
                size_t k = 0;
                for (const StockStep* m = first; m != last; ++m) {
                    for (; k < missing.size() && m->date > missing[k]; ++k) values[k] += valuer.close_value(missing[k]);
                    if (k == missing.size()) break;
                    valuer.feed(*m);
                }
                for (; k < missing.size(); ++k) values[k] += valuer.close_value(missing[k]);
            }
        }
        for (size_t k = 0; k < missing.size(); ++k) c.closing.emplace(missing[k], values[k]);
    }
    for (size_t k = 0; k < dates.size(); ++k) sums[k] = c.closing.at(dates[k]);
    return sums;
}

namespace {

// Every item's figures without places from the kept months; an item whose months `to`
// splits from the month's own lines and the state before it (many such items) or its steps
// (few). The figures of items no change touched since the last call for the same period are
// taken as they were.
std::vector<StockValue> figures_of(Books& b, int32_t from, int32_t to)
{
    std::vector<StockValue> out;
    out.reserve(b.items.size());
    const int32_t year_end = first_year_end(b);
    const bool opening_by_value = b.info.books_from < from;
    StockCache& c = months_cache(b);
    const BooksStamp stamp = c.stamp;
    const StockCache::Figures* kept =
        c.figures && c.figures->from == from && c.figures->to == to && c.figures->year_end == year_end ? &*c.figures
                                                                                                     : nullptr;
    std::vector<size_t> by_steps;
    std::vector<const StockMonths*> split; // by by_steps
    std::vector<size_t> worked;            // the items valued here
    for (const Item& item : b.items) {
        const StockBasis basis = stock_basis(item.valuation, item.std_rate, year_end);
        if (kept) {
            auto at = kept->items.find(item.id);
            if (at != kept->items.end() && at->second.first == basis) {
                out.push_back(at->second.second);
                continue;
            }
        }
        out.emplace_back();
        worked.push_back(out.size() - 1);
        const StockMonths* m = item_months(b, c, item, year_end);
        if (m && !value_from_months(*m, from, to, opening_by_value, out.back())) {
            by_steps.push_back(out.size() - 1);
            split.push_back(m);
        }
    }
    // Many items split by `to`: its month read from its own lines; few: their steps.
    if (!c.steps_loaded && by_steps.size() * 8 > b.items.size()) {
        TailSteps tail(b, to);
        StateReader states(b.db);
        std::vector<size_t> rest;
        for (size_t n = 0; n < by_steps.size(); ++n) {
            const Item& item = b.items[by_steps[n]];
            const StockStep *first, *last;
            const StockMonth* before = nullptr;
            StockValuer::State state;
            if (!tail.steps(item.id, *split[n], first, last) || !month_before_split(*split[n], to, before) ||
                (before && !states.read(item.id, *before, state)) ||
                !value_from_month_tail(*split[n], item.valuation, item.std_rate, before ? &state : nullptr, first,
                                       last, from, to, opening_by_value, out[by_steps[n]]))
                rest.push_back(by_steps[n]);
        }
        by_steps = std::move(rest);
    }
    if (!by_steps.empty()) {
        std::vector<const Item*> items;
        for (size_t i : by_steps) items.push_back(&b.items[i]);
        StockCache few;
        const StockCache& s = steps_for(b, items, few);
        for (size_t i : by_steps) out[i] = value_steps(s, b.items[i], from, to, year_end, opening_by_value, false);
    }
    // Kept for the next call, while the books are as they were read.
    if (c.months_loaded && !(stamp == BooksStamp{}) && c.stamp == stamp && books_stamp(b) == stamp) {
        if (!kept) c.figures = StockCache::Figures{from, to, year_end, {}};
        for (size_t i : worked) {
            const Item& item = b.items[i];
            c.figures->items[item.id] = {stock_basis(item.valuation, item.std_rate, year_end), out[i]};
        }
    }
    return out;
}

std::vector<StockValue> valuations(Books& b, int32_t from, int32_t to, bool places)
{
    if (b.items.empty()) return {};
    if (from > to) {
        std::vector<StockValue> out;
        out.reserve(b.items.size());
        for (const Item& item : b.items) out.push_back(stock_valuation(b, item.id, from, to));
        return out;
    }
    if (!places) return figures_of(b, from, to);
    const int32_t year_end = first_year_end(b);
    const bool opening_by_value = b.info.books_from < from;
    const StockCache& c = stock_cache(b);
    std::vector<StockValue> out;
    out.reserve(b.items.size());
    for (const Item& item : b.items) out.push_back(value_steps(c, item, from, to, year_end, opening_by_value, true));
    return out;
}

}

std::vector<StockValue> all_stock_valuations(Books& b, int32_t from, int32_t to)
{
    return valuations(b, from, to, true);
}

std::vector<StockValue> all_stock_figures(Books& b, int32_t from, int32_t to)
{
    return valuations(b, from, to, false);
}

bool stock_places_read_within(Books& b, int64_t bytes)
{
    if (b.items.empty() || synced(b).steps_loaded) return true;
    if (!has_kept_tables(b.db)) return false;
    KeptTx tx(b.db, false);
    if (!read_marks(b).empty()) return false;
    Stmt st(b.db, "SELECT COALESCE(SUM(length(steps)),0) FROM stock_kept");
    return st.step() && st.column_int(0) <= bytes;
}

std::vector<StockPlaces> all_stock_places(Books& b, int32_t to)
{
    std::vector<StockPlaces> out(b.items.size());
    if (b.items.empty()) return out;
    std::map<std::pair<int64_t, int32_t>, int64_t> places;
    auto sum = [&](const StockStep* first, const StockStep* last, auto&& batch_name, StockPlaces& into) {
        places.clear();
        for (const StockStep* m = first; m != last && m->date <= to; ++m) places[{m->godown, m->batch}] += m->qty;
        for (const auto& [place, qty] : places)
            into.emplace(std::pair{place.first, std::string(batch_name(place.second))}, double(qty) / 1000.0);
    };
    // With every item's kept steps current, each is read from its blob and let go, never
    // holding them all.
    if (!synced(b).steps_loaded && has_kept_tables(b.db)) {
        KeptTx tx(b.db, false);
        if (read_marks(b).empty()) {
            std::unordered_map<int64_t, size_t> at;
            for (size_t i = 0; i < b.items.size(); ++i) at.emplace(b.items[i].id, i);
            std::vector<KeptPlace> kept;
            std::vector<std::string_view> names;
            bool whole = true;
            Stmt st(b.db, "SELECT item,steps FROM stock_kept");
            while (whole && st.step()) {
                const auto found = at.find(st.column_int(0));
                if (found == at.end()) continue;
                size_t steps = 0;
                whole = sum_kept_places(st.column_blob(1), to, kept, names, steps) && steps != 0;
                if (whole)
                    for (const KeptPlace& p : kept)
                        out[found->second].emplace(std::pair{p.godown, std::string(names[size_t(p.batch)])},
                                                   double(p.qty) / 1000.0);
            }
            if (whole) return out;
            out.assign(b.items.size(), StockPlaces{});
        }
    }
    const StockCache& c = stock_cache(b);
    for (size_t i = 0; i < b.items.size(); ++i) {
        const auto [first, last] = steps_of(c, b.items[i].id);
        sum(first, last, [&](int32_t k) { return std::string_view(c.batches[size_t(k)]); }, out[i]);
    }
    return out;
}
