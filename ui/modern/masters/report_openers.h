// The ledger account and the stock report of one record in the Modern report
// screen, from the books' beginning to the end of the current period.
#pragma once
#include <cstdint>

class App;

namespace mui {

void open_ledger_report(App& app, int64_t ledger);
void open_item_report(App& app, int64_t item);

}
