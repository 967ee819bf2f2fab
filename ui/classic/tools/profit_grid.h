// The item-wise profit grid: each item's own profit percentage.
#pragma once

class App;

// Builds the item-wise grid and pushes it.
void open_profit_grid(App& app);
