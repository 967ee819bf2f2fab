// FIXME: see share.h.
#include "ui/modern/share/share.h"

#include "ui/modern/home/not_there_yet.h"

namespace mui {

void share_voucher(App& app, const quick::Txn& row) { push_not_there_yet(app, "Share", "share", row.voucher); }

}
