// Printing vouchers: the print form of one voucher (being entered or saved),
// several saved vouchers one per page, and the direct actions of the Modern
// screens (print at once, a PDF file, preview pictures).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "print/device_page.h"

class App;
class Books;
struct Voucher;

// The voucher type's name (or "Voucher"), a blank and the voucher number.
std::string voucher_print_title(Books& books, const Voucher& v);

// Loads the saved voucher and opens its print form (printer, preview or PDF).
void print_voucher_by_id(App& app, int64_t voucher_id);

// Opens the print form of a voucher being entered (it need not be saved).
void print_voucher_obj(App& app, const Voucher& v);

// Prints saved vouchers one per page, in order, through a form.
void print_vouchers(App& app, const std::vector<int64_t>& ids);

// The saved voucher straight to the printer form.
void print_voucher_now(App& app, int64_t voucher_id);
// The PDF file of the saved voucher in the exports folder (not opened); its path.
std::string voucher_pdf(App& app, int64_t voucher_id);
// The preview pictures of the saved voucher.
std::vector<PageShot> voucher_pages(App& app, int64_t voucher_id);
