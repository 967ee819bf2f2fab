// FIXME: see preview.h.
#include "ui/modern/preview/preview.h"

#include "ui/modern/home/not_there_yet.h"

namespace mui {

void preview_voucher(App& app, int64_t voucher) { push_not_there_yet(app, "Preview", "preview", voucher); }

}
