// The Classic report screen and its openers.
// FIXME: a stand-in that shows what was asked for, until the report screen
// is built; it keeps these names and signatures.
#pragma once
#include <memory>
#include <string>

#include "app/screen.h"
#include "reports/report.h"

class App;

// A zero from or to date takes the App's current period.
std::unique_ptr<Screen> make_report_screen(App& app, const RQuery& q);
// Pushes the register (day book) of a voucher type, for the App's current period.
void open_register(App& app, const std::string& vtype);
// The request a report screen shows; null for any other screen.
const RQuery* report_query(const Screen* s);
