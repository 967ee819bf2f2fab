// The Modern fixed assets screen, section "assets": for the chosen period three
// figures, the asset register (every ledger under "Fixed Assets" with its
// opening value, additions, reductions, book value and depreciation) and the
// asset purchases entered in the period. It starts a new asset purchase
// (button, Alt+N, Insert), opens a purchase from its row and an asset's ledger
// account from the register. The lists are read on the first paint and again
// after a period change, Ctrl+R, Alt+F5 or a form opened from here closing.
#pragma once
#include <vector>

#include "quick/lists.h"
#include "quick/open_bills.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

class Assets : public MScreen {
public:
    std::vector<quick::AssetRow> register_rows;
    std::vector<quick::Txn> purchases;
    bool loaded = false;

    void reload() override { loaded = false; }
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    void load();
    // The register row's action: the asset's ledger account in the Modern report.
    void open_asset(int64_t ledger);
};

// "15% WDV" for a rate of 15 by WDV; "-" without depreciation.
std::string depreciation_text(const quick::AssetRow& row);

}
