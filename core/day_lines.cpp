/*
 * Turns vouchers and their lines into debit, credit and list amounts per date and type.
 * read_vouchers comes first: it counts the vouchers and sets the party and side that take_line
 * depends on. Once all of a voucher's lines are in its Own, add_own adds it to its day, exactly
 * once. An Own finds that day through DayRefs, which points into the Days map, so the map must
 * outlive both.
 */
#include "core/day_lines.h"

#include "core/voucher.h"

#include <cstdlib>
#include <string>

namespace day_lines {

std::unordered_map<int64_t, Side> type_sides(Db& db)
{
    std::unordered_map<int64_t, Side> out;
    Stmt st(db, "SELECT id, base FROM vtypes");
    while (st.step()) {
        const std::string base = st.column_text(1);
        Side side = BySign;
        // The two order bases are settled by name: a Purchase Order is a debit and a Sales Order a
        // credit, whatever stock_direction gives. Other inventory bases are debits only where it
        // gives 1.
        if (is_inventory_base(base))
            side = base == "Purchase Order" || (base != "Sales Order" && stock_direction(base) == 1) ? Debit : Credit;
        out[st.column_int(0)] = side;
    }
    return out;
}

bool before(const Line& a, const Line& b)
{
    if (a.null_seq != b.null_seq) return a.null_seq;
    if (!a.null_seq && a.seq != b.seq) return a.seq < b.seq;
    return a.id < b.id;
}

// Lines may come in any order, since before() picks out the first and last; add_by_lookup reads
// them unsorted. With a side of Debit or Credit, `sum` is left to the item lines.
void take_line(Own& o, int64_t ledger, const Line& line)
{
    if (o.party != 0 && ledger == o.party) {
        if (o.side == BySign) o.sum += line.amount;
        if (!o.last_seen || before(o.last_party(), line)) o.set_last_party(line);
    }
    if (!o.first_seen || before(line, o.first())) o.set_first(line);
}

void take_line(Own& o, Stmt& st, int i)
{
    take_line(o, st.column_int(i),
              Line{.seq = st.column_int(i + 2),
                   .id = st.column_int(i + 3),
                   .amount = st.column_int(i + 1),
                   .null_seq = st.column_null(i + 2),
                   .seen = true});
}

// The total and the list amount can differ. By sign, party lines of -300 and then -200 add 500 to
// the credit but 200 to `listed`, which takes the last line alone.
void add_own(DayTotal& day, const Own& o)
{
    day.listed += std::llabs(o.last_seen ? o.last_amount : o.first_amount);
    if (o.side == Debit) day.debit += o.sum;
    else if (o.side == Credit) day.credit += o.sum;
    else {
        const int64_t amount = o.last_seen ? o.sum : o.first_amount;
        if (amount < 0) day.credit -= amount;
        else day.debit += amount;
    }
}

DayTotal& day_of(Days& days, int64_t date, int64_t vtype)
{
    DayTotal& d = days[{date, vtype}];
    d.date = date;
    d.vtype = vtype;
    return d;
}

void read_vouchers(Stmt& st, const std::unordered_map<int64_t, Side>& sides, Days& days, DayRefs& refs,
                   std::vector<std::pair<int64_t, Own>>& own)
{
    while (st.step()) {
        auto side = sides.find(st.column_int(2));
        if (side == sides.end()) continue; // listed with its type only
        const int64_t date = st.column_int(4), vtype = st.column_int(2);
        DayTotal& day = day_of(days, date, vtype);
        ++day.vouchers;
        if (st.column_int(3) != 0) {
            ++day.counted;
            // An optional or cancelled voucher gets no Own, so it raises `vouchers` but adds no
            // amounts. The reference holds only until the next emplace_back.
            Own& o = own.emplace_back(st.column_int(0), Own{}).second;
            o.day = refs.number(day);
            o.party = st.column_int(1);
            o.side = side->second;
        }
    }
}

void add_by_lookup(Db& db, std::vector<std::pair<int64_t, Own>>& own, const DayRefs& refs)
{
    for (auto& [id, o] : own) {
        {
            Stmt st(db, "SELECT ledger, amount, seq, id FROM entries WHERE voucher=?");
            st.bind_int(id);
            while (st.step()) take_line(o, st, 0);
        }
        if (o.side != BySign) {
            // The test of entry stays out of the lookup, which goes by the voucher.
            Stmt st(db, "SELECT amount, entry IS NULL FROM inv WHERE voucher=?");
            st.bind_int(id);
            // Only item lines without an entry count: 100 without one and 40 with one add 100.
            while (st.step())
                if (st.column_int(1) != 0) o.sum += st.column_int(0);
        }
        add_own(refs[o.day], o);
    }
}


std::vector<DayTotal> voucher_day_totals(Db& db, int64_t voucher)
{
    Days days;
    DayRefs refs;
    std::vector<std::pair<int64_t, Own>> own;
    {
        Stmt st(db, std::string(voucher_columns) + "WHERE id=? AND typeof(date)='integer'");
        st.bind_int(voucher);
        read_vouchers(st, type_sides(db), days, refs, own);
    }
    add_by_lookup(db, own, refs);
    std::vector<DayTotal> out;
    for (const auto& [key, d] : days) out.push_back(d);
    return out;
}

}
