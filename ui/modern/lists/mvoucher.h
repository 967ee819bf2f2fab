// The read-only view of a saved voucher that the Modern entry forms cannot
// edit (orders, delivery and receipt notes, stock journals, memoranda ...):
// its ledger lines with their item lines, Print, Delete and Close. Such
// vouchers are altered in the Classic mode, as the footer says.
#pragma once
#include <cstdint>
#include <string>

#include "core/voucher.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

class MVoucher : public MScreen {
public:
    // The opener loads the voucher and gives the title ("Sales Order No. 4").
    MVoucher(App& app, int64_t id, Voucher voucher, std::string title);

    int64_t id = 0;
    Voucher voucher;

    void draw(Painter& p, const Rect& area) override;
    // "Delete this voucher?"; yes deletes it, closes the view and says "Deleted".
    void ask_delete();
};

}
