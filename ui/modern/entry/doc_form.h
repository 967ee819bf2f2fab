// The sale and purchase document form and its opener.
// FIXME: stand-in until the document form is built: a bare screen with the
// entry's title; the opener already makes the entry right check.
#pragma once
#include <cstdint>

#include "quick/foundations.h"

class App;

namespace mui {

// Opens the document of the kind (voucher 0: a new one, for a role that may
// make it). A voucher that is not stored raises "Voucher not found".
void open_doc_form(App& app, quick::Kind kind, int64_t voucher);

}
