// Sharing a listed voucher on WhatsApp.
// FIXME: stand-in until WhatsApp sharing is built: a bare screen titled "Share".
#pragma once
#include "quick/open_bills.h"

class App;

namespace mui {

// The "Share" action of a transaction list row.
void share_voucher(App& app, const quick::Txn& row);

}
