// The rights a Tally import needs for what it will make, asked before it writes anything,
// as the entry and master openers ask them.
#pragma once
#include "tally/import.h"

class App;

// A check that refuses, in the openers' words, what the role may not make: new or altered
// masters without "manage_masters", vouchers without "enter_vouchers" or without the right
// their kind asks ("sales", "purchase", "payments"). `refused` is set when it refuses.
TallyCheck tally_rights_check(App& app, bool* refused = nullptr);
