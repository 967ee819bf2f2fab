// The report engine's one entry. run_report builds the table of a request and stamps it
// with the request's kind, id and period. For the statements that classify parties
// ("bs", "pl", "tb", "group", "receivable", "payable", "ratio", "cashflow", "fundsflow")
// it files each party ledger directly under Sundry Debtors or Sundry Creditors by the
// sign of its balance for the period while the builder runs: a customer holding an
// advance counts among the creditors. Only the ledgers in memory change, and they are
// back as they were when run_report returns or throws. The company switch "f_party_bal"
// turns this off when it holds anything but "1".
#pragma once
#include "core/books.h"
#include "reports/build_progress.h"
#include "reports/report.h"

#include <functional>
#include <string>

using ReportBuilder = std::function<RTable(Books&, const RQuery&)>;

RTable run_report(Books& books, const RQuery& q);
// The same reporting how far it got to `progress`, which may stop it (BuildStopped): the Day
// Book reads its vouchers a chunk at a time when it reads them all.
RTable run_report(Books& books, const RQuery& q, const BuildProgress& progress);
// The same around another builder in place of build_report.
RTable run_report(Books& books, const RQuery& q, const ReportBuilder& build);

// The builder's table for the request's kind (compared byte for byte), or an empty table
// titled "Unknown report".
RTable build_report(Books& books, const RQuery& q);

// Vouchers (or lines) on the first page of a long Day Book, Ledger Vouchers, list of GST
// corrections or of bills outstanding: more than a tall screen shows.
inline constexpr int32_t kReportFirstPage = 200;
// Whether the report of this kind can be built a page at a time (RQuery::page).
inline bool builds_pages(const std::string& kind)
{
    return kind == "daybook" || kind == "ledger" || kind == "gstfix" || kind == "gstfix_list" || kind == "receivable" ||
           kind == "payable";
}

// Vouchers in the period past which the Day Book pages as the cursor moves, End shows its
// last page, and the whole book or a search of it is built on a worker.
inline constexpr int64_t kLongDayBook = 50000;
// Vouchers a search of such a Day Book keeps at first: it counts and totals the rest, which
// come as the cursor moves.
inline constexpr int32_t kSearchPage = 10000;

// Whether the report reads every voucher of its period (item by item, or every cash and bank
// voucher with its other entries) over so many vouchers that a screen builds it on a
// worker behind the wait screen rather than hold the window: the period's vouchers counted
// from the Day Book's kept totals.
bool builds_slowly(Books& books, const RQuery& q);
