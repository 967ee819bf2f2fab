// FIXME: stand-ins for the Modern lists and master screens the report viewer
// calls (ui/modern/lists/ and ui/modern/masters/ replace them): the named
// periods, the end of the current period, and the openers of a voucher, a
// party and an item.
#pragma once
#include <cstdint>
#include <string>

#include "quick/open_bills.h"

class App;

namespace mui::stand_in {

// The dates of a named period around App::entry_date: "This Month", "Last
// Month", "This Quarter" (calendar quarters), "This Financial Year"; any
// other text from the books' start to 99991231.
void period_range(App& app, const std::string& choice, int32_t* from, int32_t* to);
// The later of App::entry_date and the end of the App's current period.
int32_t period_end(App& app);
// The screen of a saved voucher (here the Classic voucher screen).
void open_txn(App& app, const quick::Txn& txn);
// The party and item forms: a bare screen saying they are not there yet.
void open_party_form(App& app, int64_t id, const std::string& name, int mode);
void open_item_form(App& app, int64_t id, const std::string& name);

}
