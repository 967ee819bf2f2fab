// The Classic report screen and its openers. Every route to a report (menus,
// Go To, drill-down, the openers) builds an RQuery and pushes make_report_screen.
#pragma once
#include <memory>
#include <string>

#include "app/screen.h"
#include "reports/report.h"

class App;
struct Ledger;

// The report screen over `q`, not yet loaded: a zero from or to date takes the
// App's current period and it always opens condensed. Raises the refusal when
// the role may not view reports.
std::unique_ptr<Screen> make_report_screen(App& app, const RQuery& q);
// Pushes the day book of a voucher type for the month of its latest voucher in
// the current period (else the company's date), and says so on the status line.
// Raises "step: " + the database's message when the lookup fails.
void open_register(App& app, const std::string& vtype);
// The depreciation schedule and the item-wise gross profit over the current period.
void open_depreciation_schedule(App& app);
void open_item_profit(App& app);
// The request a report screen shows; null for any other screen.
const RQuery* report_query(const Screen* s);

// The tax-ledger tests of the sales generator's settings (duty heads compared whole, with case).
bool is_sgst_ledger(const Ledger& l);
bool is_duty_head_ledger(const std::string& head, const Ledger& l);
