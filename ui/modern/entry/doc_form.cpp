// FIXME: see doc_form.h.
#include "ui/modern/entry/doc_form.h"

#include "app/app.h"
#include "core/voucher_io.h"
#include "ui/modern/home/entry_keys.h"
#include "ui/modern/home/not_there_yet.h"

namespace mui {

void open_doc_form(App& app, quick::Kind kind, int64_t voucher)
{
    if (voucher == 0 && !may_make_entry(app, doc_permission(kind))) return;
    if (voucher != 0) (void)load_voucher(app.books, voucher);
    push_not_there_yet(app, quick::kind_title(kind), "doc", voucher);
}

}
