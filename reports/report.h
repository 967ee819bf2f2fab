// The two records every report passes through: the request a screen makes (RQuery)
// and the table the engine hands back (RTable); and the amount columns of the balance
// reports, derived from the request's four column switches.
//
// Balance columns: with none of c_open, c_trans and c_net on, the closing balance is
// shown as a Debit and a Credit column (whatever c_close says); otherwise each switch
// that is on adds its columns in the order opening, debit and credit, net, closing.
#pragma once
#include "core/balances.h"
#include "reports/rtable.h"

#include <cstdint>
#include <string>
#include <vector>

struct RQuery {
    std::string kind{};     // a key of the dispatch table: "bs", "group", "daybook" ...
    int64_t id = 0;         // the group, ledger, item ... the report is about; 0 for all
    int32_t from = 0;       // first day; 0 until the report screen completes the period
    int32_t to = 0;         // last day, or the as-at date of a statement
    bool detailed = false;
    std::string filter{};   // rows whose text holds it, ASCII case ignored; empty for all
    // The Day Book keeps only the body lines any cell of which holds this (a search, in
    // lower case): what a search box shows of the whole book. Empty for all.
    std::string holds{};
    std::string vtype{};    // voucher type of registers and the day book; GSTR-1 section
    bool c_open = false;    // opening balance column
    bool c_trans = false;   // debit and credit of the period
    bool c_net = false;     // net transactions
    bool c_close = true;    // closing balance
    int32_t names = 0;      // 0 name, 1 alias, 2 name (alias)
    bool running = false;   // running total (registers, day book)
    bool narr = false;      // narration lines
    bool invdet = false;    // inventory lines also in the condensed form
    int32_t det = 0;        // the detailed form adds: 0 ledgers and inventory, 1 ledgers, 2 inventory
    bool det_hsn = false;   // HSN and GST rate after inventory lines
    // The Day Book of every voucher, Ledger Vouchers, the GST corrections and the bills
    // outstanding may stop after this many vouchers or lines (0: never); a long year's first
    // screen is then built without the rest. Negative: the bills outstanding's last -page
    // lines, without those before.
    int32_t page = 0;
    // The day the report is asked on (the books' working date): bills are aged as at it
    // when it lies in the period; 0: as at the period's end.
    int32_t today = 0;

    bool operator==(const RQuery&) const = default;
};

struct RTable {
    std::string title{};
    std::string company{};  // the line under the title: as a rule the company and the period
    std::string kind{};     // kind, id and period are stamped from the request by run_report
    int64_t id = 0;
    int32_t from = 0;
    int32_t to = 0;
    std::vector<RSection> sections{};
    std::vector<std::string> notes{}; // lines after the sections
    std::string subtitle{}; // the GST returns' summary of corrections needed
    int32_t corrections = -1; // their number; -1 for every other report
    // Top-level body lines the builder left out after the rows it made, when it was asked
    // for a page; the total and closing lines are those of the whole report all the same.
    // -1: some were left out, not counted (a list that stops at its page, or one asked from
    // its end, whose lines left out come before).
    int64_t unlisted = 0;
};

struct BalanceCols {
    bool open = false;
    bool trans = false;
    bool net = false;
    bool close = false;
    bool dr_cr = false; // the closing balance as a Debit and a Credit column, nothing else
};

BalanceCols balance_cols(const RQuery& q);
// Replaces the section's headers, width weights and alignment by the balance layout.
void balance_columns(const BalanceCols& c, RSection& section);
// The name, then one cell per column of balance_columns; zero amounts are empty cells.
std::vector<std::string> balance_cells(const BalanceCols& c, const std::string& name, const LedgerTotals& t);
