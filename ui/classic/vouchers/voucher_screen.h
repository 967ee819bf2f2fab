// The Classic voucher entry screen.
// FIXME: a stand-in that shows what was asked for, until voucher entry is
// built; it keeps these names and signatures.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/screen.h"

class App;

// id 0 starts a new voucher of the type; else the saved voucher opens for alteration.
std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& vtype, int64_t id);

// What a voucher screen holds: its voucher type and the voucher's id (0 for a new one).
struct VoucherOnScreen {
    std::string vtype;
    int64_t id = 0;
};
// Null for any other screen.
const VoucherOnScreen* voucher_on_screen(const Screen* s);
