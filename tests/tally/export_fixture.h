// A company holding one of every master and voucher the Tally export writes, for the
// export's tests: nested groups (a child listed before its parent), bill-wise GST parties
// with opening bills, duty and round-off ledgers, Cash with an opening, batch items with
// opening stock in godowns, nested stock groups and cost centres, and vouchers of every
// view: item and accounting invoices, notes, orders, stock journals, receipts with bills,
// a journal split over cost centres, a cancelled and an optional voucher.
#pragma once
#include "tests/kit/company.h"

#include <string>

namespace tfx {

inline const std::string kPartyGstin = "08AABCT1234A1Z0";

// Fills the company; `narration` goes on the journal (tests put awkward bytes there).
void fill(kit::Company& co, const std::string& narration = "Salaries for April");

// The masters and vouchers of a company file, by name and without ids, over the fields
// both the Tally export and the Tally import carry (listed in export_fixture.cpp).
std::string dump(const std::string& db_path);

}
