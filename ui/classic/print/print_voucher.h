// Printing a voucher from the voucher screen.
// FIXME: a stand-in that names the print form, until voucher printing is
// built; it keeps this name and signature.
#pragma once
#include <cstdint>

class App;
struct Voucher;

// Loads the saved voucher and opens its print form (printer, preview or PDF).
void print_voucher_by_id(App& app, int64_t voucher_id);

// Opens the print form of a voucher being entered (it need not be saved).
void print_voucher_obj(App& app, const Voucher& v);
