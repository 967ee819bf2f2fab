// FIXME: see duplicate_voucher.h.
#include "ui/classic/vouchers/duplicate_voucher.h"

#include "app/app.h"
#include "core/voucher_io.h"
#include "ui/classic/vouchers/voucher_screen.h"

// Loads voucher `id` to read its type and date for make_new_voucher; a type id that matches none
// becomes "Sales".
std::unique_ptr<Screen> make_duplicate_voucher(App& app, int64_t id)
{
    const Voucher v = load_voucher(app.books, id);
    const VoucherType* vt = app.books.vtype_by_id(v.vtype);
    return make_new_voucher(app, vt ? vt->name : std::string("Sales"), v.date);
}
