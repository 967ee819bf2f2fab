// The Modern preview of printed pages, and of one saved voucher.
// FIXME: stand-in until the preview screen is built: a bare screen titled "Preview".
#pragma once
#include <cstdint>

class App;

namespace mui {

// Previews a saved voucher as it prints.
void preview_voucher(App& app, int64_t voucher);

}
