// The Day Book's figures of single vouchers: each voucher's amount as its line shows it (an
// inventory voucher's own item lines on its base's side, else its party's lines, or its first
// line, by sign), counted on its date and type (core/day_totals.h). The one rule, read from
// the lines in whichever way a reader gathers them: every line of every voucher in one pass,
// or a few vouchers' lines looked up.
#pragma once
#include "core/day_totals.h"
#include "core/db.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace day_lines {

enum Side : uint8_t { BySign, Debit, Credit };

// The side of each voucher type's vouchers: an inventory base's own, else by sign.
std::unordered_map<int64_t, Side> type_sides(Db& db);

// A ledger line of a voucher, or none when not seen.
struct Line {
    int64_t seq = 0;
    int64_t id = 0;
    int64_t amount = 0;
    bool null_seq = false;
    bool seen = false;
};

// The order of a voucher's lines: by seq, a NULL seq before any number, then by id.
bool before(const Line& a, const Line& b);

// What a voucher counted in the totals gathers from its lines, kept small: every counted
// voucher of a busy year is held while the lines are read.
struct Own {
    int64_t party = 0;
    // Totalled by sign, the sum of its lines on its party; else of its own item lines.
    int64_t sum = 0;
    int64_t first_seq = 0, first_id = 0, first_amount = 0; // its first line
    int64_t last_seq = 0, last_id = 0, last_amount = 0;    // its last line on its party
    uint32_t day = 0; // its date and type (DayRefs)
    Side side = BySign;
    bool first_seen : 1 = false, first_null : 1 = false, last_seen : 1 = false, last_null : 1 = false;

    Line first() const { return {first_seq, first_id, first_amount, first_null, first_seen}; }
    Line last_party() const { return {last_seq, last_id, last_amount, last_null, last_seen}; }
    void set_first(const Line& l)
    {
        first_seq = l.seq;
        first_id = l.id;
        first_amount = l.amount;
        first_null = l.null_seq;
        first_seen = true;
    }
    void set_last_party(const Line& l)
    {
        last_seq = l.seq;
        last_id = l.id;
        last_amount = l.amount;
        last_null = l.null_seq;
        last_seen = true;
    }
};

// One ledger line of a counted voucher. Totalled by sign, its party's lines add up and its
// first line stands in when there are none; its list amount is its last line on its party,
// else its first line.
void take_line(Own& o, int64_t ledger, const Line& line);

// A ledger line as columns i..i+3 of a statement give it: ledger, amount, seq, id.
void take_line(Own& o, Stmt& st, int i);

// A counted voucher's figures added to its date and type.
void add_own(DayTotal& day, const Own& o);

using Days = std::map<std::pair<int64_t, int64_t>, DayTotal>;

DayTotal& day_of(Days& days, int64_t date, int64_t vtype);

// The days of the vouchers held, by number (the map's rows never move).
class DayRefs {
public:
    uint32_t number(DayTotal& day)
    {
        auto [at, added] = m_numbers.try_emplace(&day, static_cast<uint32_t>(m_days.size()));
        if (added) m_days.push_back(&day);
        return at->second;
    }
    DayTotal& operator[](uint32_t n) const { return *m_days[n]; }

private:
    std::vector<DayTotal*> m_days;
    std::unordered_map<const DayTotal*, uint32_t> m_numbers;
};

// The columns read_vouchers takes, up to the condition.
inline constexpr const char* voucher_columns =
    "SELECT id, IFNULL(party,0), vtype, IFNULL(optional,0)=0 AND IFNULL(cancelled,0)=0, date FROM vouchers ";

// The vouchers a statement selects (voucher_columns), each counted on its date and type;
// the counted ones are added to own.
void read_vouchers(Stmt& st, const std::unordered_map<int64_t, Side>& sides, Days& days, DayRefs& refs,
                   std::vector<std::pair<int64_t, Own>>& own);

// The figures of a few vouchers, each voucher's lines looked up by the voucher.
void add_by_lookup(Db& db, std::vector<std::pair<int64_t, Own>>& own, const DayRefs& refs);

// One voucher's figures on its date and type: none when it is not there, has no whole-number
// date or is of a type not known.
std::vector<DayTotal> voucher_day_totals(Db& db, int64_t voucher);

}
