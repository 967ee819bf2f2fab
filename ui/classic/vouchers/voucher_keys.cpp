// The voucher screen's keys.
// FIXME: the side buttons, the key bar, the screen's own keys and the
// pop-ups of bill-wise, cost-centre and ship-to details are not built yet.
#include "ui/classic/vouchers/voucher_screen.h"

#include "app/global_keys.h"

std::vector<KeyButton> VoucherScreen::side_buttons() const { return {}; }
std::vector<KeyButton> VoucherScreen::key_bar() const { return {}; }
bool VoucherScreen::extra_key(const Key& k)
{
    if (k.ch != 0) return false;
    const std::string target = voucher_type_for_key(base, k);
    if (target.empty()) return false;
    switch_type(target);
    return true;
}
void VoucherScreen::nav(int) {}
void VoucherScreen::make_duplicate() {}
void VoucherScreen::bill_popup(int, bool) {}
void VoucherScreen::cc_popup(int) {}
void VoucherScreen::ship_popup() {}
