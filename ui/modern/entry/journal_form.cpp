// FIXME: see journal_form.h.
#include "ui/modern/entry/journal_form.h"

#include "app/app.h"
#include "core/voucher_io.h"
#include "ui/modern/home/entry_keys.h"
#include "ui/modern/home/not_there_yet.h"

namespace mui {

void open_journal(App& app, bool contra, int64_t voucher)
{
    if (voucher == 0 && !may_make_entry(app, "payments")) return;
    if (voucher != 0) (void)load_voucher(app.books, voucher);
    push_not_there_yet(app, contra ? "Transfer" : "Journal", contra ? "transfer" : "journal", voucher);
}

}
