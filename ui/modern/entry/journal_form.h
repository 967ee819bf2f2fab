// The transfer and journal entry forms and their opener.
// FIXME: stand-in until the transfer and journal forms are built: a bare
// screen with the entry's title; the opener already makes the entry right check.
#pragma once
#include <cstdint>

class App;

namespace mui {

// Opens a transfer (contra) or a journal (voucher 0: a new one, for a role
// that may make it). A voucher that is not stored raises "Voucher not found".
void open_journal(App& app, bool contra, int64_t voucher);

}
