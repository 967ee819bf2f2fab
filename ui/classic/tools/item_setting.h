// Item Setting for Generate Sales: per item, the least and the most quantity one
// generated invoice may carry, and whether its quantities may have decimals.
#pragma once

class App;
class GridPopup;

// Builds the grid over the saved limits and pushes it.
void item_setting_grid(App& app);
// The grid's accept action: asks "alter_company" and checks every row before anything is
// written, then writes every item's limits (and clears those of the items left out) in one
// savepoint. A refusal is raised with its message and writes nothing.
void save_item_setting(GridPopup& grid);
