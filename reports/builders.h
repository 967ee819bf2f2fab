// Every report builder the dispatcher calls, by report. A builder reads the books and
// returns its table by value; it fills the title, the company line, the sections and
// the notes (the GST returns also the subtitle and the corrections), and run_report
// stamps the request's kind, id and period afterwards.
#pragma once
#include "core/books.h"
#include "reports/build_progress.h"
#include "reports/report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Statements and balances.
RTable balance_sheet(Books& books, const RQuery& q);          // "bs"
RTable profit_and_loss(Books& books, const RQuery& q);        // "pl"
RTable trial_balance(Books& books, const RQuery& q);          // "tb"
RTable group_summary(Books& books, const RQuery& q);          // "group"
RTable cash_bank_summary(Books& books, const RQuery& q);      // "cashbank"
RTable cash_flow(Books& books, const RQuery& q);              // "cashflow"
// Whether Cash Flow of the request has more vouchers to work out afresh (those of the dates
// its kept figures have marked, or every voucher when none are kept for the books' cash and
// bank ledgers) than `vouchers` or the connection's limit of kept work (Db::limit_kept_work),
// whichever is less; none when the books keep no such figures.
std::optional<bool> cash_flow_reads_much(Books& books, const RQuery& q, int64_t vouchers);
RTable cash_flow_projection(Books& books, const RQuery& q);   // "cfproj"
RTable funds_flow(Books& books, const RQuery& q);             // "fundsflow"
RTable ratio_analysis(Books& books, const RQuery& q);         // "ratio"

// Account books.
RTable ledger_vouchers(Books& books, const RQuery& q);        // "ledger"
RTable day_book(Books& books, const RQuery& q);               // "daybook"
// The same reading the vouchers a chunk at a time when it reads them all, reporting to
// `progress` (which may stop it) after each chunk.
RTable day_book(Books& books, const RQuery& q, const BuildProgress* progress);
// The Day Book read a slice at a time, for a file written as it is read: each call lists the
// next `vouchers` vouchers after the slice's last (none: from the first), with their lines
// as day_book makes them, the running total going on from the slices before; the slice
// that ends the list has the total row. The column a register drops is the one the whole
// list drops (day_book_dropped_column), given before the first slice.
struct DayBookSlice {
    size_t vouchers = 5000;
    int dropped = 0;        // the register's amount column left out: 4 or 5; 0 none
    int32_t after_date = 0; // the last voucher listed so far (none: 0, 0)
    int64_t after_id = 0;
    int64_t debit = 0;      // totals of the vouchers listed so far
    int64_t credit = 0;
    size_t listed = 0;      // vouchers of the last slice
    std::vector<int32_t> dates; // the date of each voucher whose line the last slice made, in order
    bool last = false;      // the last slice made was the list's end
};
RTable day_book_slice(Books& books, const RQuery& q, DayBookSlice& slice);
// The column of the whole Day Book's register that day_book drops: 4 (debit), 5 (credit), or 0.
int day_book_dropped_column(Books& books, const RQuery& q);
RTable voucher_register(Books& books, const RQuery& q);       // "register"
RTable ledger_monthly(Books& books, const RQuery& q);         // "lmonth"
// Bills Receivable, or Bills Payable when receivable is false.
RTable bills_report(Books& books, const RQuery& q, bool receivable); // "receivable", "payable"
// The date bills are aged to: the request's today when it lies in its period, else the period's end.
int32_t bills_ageing_date(const RQuery& q);

// Inventory.
RTable stock_summary(Books& books, const RQuery& q);          // "stock"
RTable stock_item_vouchers(Books& books, const RQuery& q);    // "item"
RTable godown_summary(Books& books, const RQuery& q);         // "godown"
// Pending quantities of the base's orders, or with notes on, the delivery or receipt
// notes not yet invoiced.
RTable outstanding_orders(Books& books, const RQuery& q, const std::string& base, bool notes);
RTable item_profit(Books& books, const RQuery& q);            // "profit"
// Whether Item-wise Gross Profit of the request reads every sale line of its period, rather
// than take the sales from the stock's kept figures.
bool item_profit_reads_lines(Books& books, const RQuery& q);
// Whether the dates of flagged vouchers the Exception Reports of the request list hold more
// than `vouchers` vouchers, when their stock comes from kept steps read at once; none where
// it does not (items marked since their steps were kept, very many stock lines, or a
// re-order level that has every item valued).
std::optional<bool> exceptions_read_much(Books& books, const RQuery& q, int64_t vouchers);

// Cost centres, payroll, budgets, interest.
RTable cost_centre_summary(Books& books, const RQuery& q);    // "ccsum", "cc"
RTable pay_sheet(Books& books, const RQuery& q);              // "paysheet", "payslip"
RTable budget_variance(Books& books, const RQuery& q);        // "budget"
RTable budget_list(Books& books);                             // "budgets"
RTable interest_calculation(Books& books, const RQuery& q);   // "interest"
RTable interest_ledger_list(Books& books);                    // "interestlist"

// GST returns.
RTable gstr1_report(Books& books, const RQuery& q);           // "gstr1"
RTable gstr3b_report(Books& books, const RQuery& q);          // "gstr3b"
RTable gst_corrections_report(Books& books, const RQuery& q); // "gstfix", "gstfix_list"
RTable gstr1_section_report(Books& books, const RQuery& q);   // "gstr1sec"
RTable cmp08_report(Books& books, const RQuery& q);           // "cmp08"
RTable gst_rate_setup_report(Books& books);                   // "gstsetup"

// Overviews, lists and tools.
RTable statistics(Books& books, const RQuery& q);             // "stats"
RTable dashboard(Books& books, const RQuery& q);              // "dashboard"
RTable exception_reports(Books& books, const RQuery& q);      // "exceptions"
RTable chart(Books& books, const RQuery& q);                  // "coa"
RTable stock_item_list(Books& books, const RQuery& q);        // "items"
RTable voucher_type_list(Books& books);                       // "vtypes"
RTable ledger_list(Books& books, const RQuery& q);            // "ledgers"
RTable history_report(Books& books, const RQuery& q);         // "history"
RTable depreciation_schedule(Books& books, int32_t to);       // "dep"
