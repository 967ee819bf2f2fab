// FIXME: see voucher_screen.h.
#include "ui/classic/vouchers/voucher_screen.h"

#include "app/app.h"
#include "ui/classic/framework/placeholder.h"

namespace {

class VoucherScreen : public PlaceholderScreen {
public:
    explicit VoucherScreen(VoucherOnScreen v)
        : PlaceholderScreen((v.id == 0 ? "Voucher Creation: " : "Voucher Alteration: ") + v.vtype,
                            "Voucher entry is not built yet"),
          voucher(std::move(v)) {}
    VoucherOnScreen voucher;
};

}

std::unique_ptr<Screen> make_voucher_screen(App&, const std::string& vtype, int64_t id)
{
    return std::make_unique<VoucherScreen>(VoucherOnScreen{vtype, id});
}

const VoucherOnScreen* voucher_on_screen(const Screen* s)
{
    auto* v = dynamic_cast<const VoucherScreen*>(s);
    return v ? &v->voucher : nullptr;
}
