// The Profit Setting form: how a sales rate follows an item's cost.
#pragma once

class App;

// Builds the Profit Setting form and pushes it.
void open_profit_setting(App& app);
