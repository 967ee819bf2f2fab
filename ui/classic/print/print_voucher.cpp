// FIXME: see print_voucher.h.
#include "ui/classic/print/print_voucher.h"

#include "app/app.h"
#include "core/numbering.h"
#include "core/voucher.h"
#include "ui/classic/framework/placeholder.h"

void print_voucher_by_id(App& app, int64_t voucher_id)
{
    app.push(make_placeholder("Print Voucher", "Voucher printing is not built yet: " + voucher_title(app.books, voucher_id)));
}

void print_voucher_obj(App& app, const Voucher& v)
{
    app.push(make_placeholder("Print Voucher", "Voucher printing is not built yet: " + v.number));
}
