// The printed invoice of every voucher whose type carries item lines (Sales,
// Purchase, notes, orders, Quotation ...): title, company block and logo,
// invoice numbers and dates, consignee and buyer, the item table, the amount
// in words, finance details, the tax summary, bank details, signature box,
// declaration, frame and footer; and print_copies, which prints a voucher as
// an invoice (with its copies) or through the voucher print.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "print/invoice_state.h"
#include "print/page.h"

struct VoucherType;

// The whole print of the voucher, every copy on pages of its own; sets the
// page size and begins and ends the pages itself. When `fitted` is given,
// every text an invoice fitted into a box is noted there, as drawn.
void print_copies(Page& page, Books& books, const Voucher& v, std::vector<FittedText>* fitted = nullptr);
// Loads the voucher ("Voucher not found" passes on) and prints it.
void print_saved_voucher(Page& page, Books& books, int64_t voucher_id, std::vector<FittedText>* fitted = nullptr);

// One copy on the page already begun; the caller ends the last page. The
// copy is laid out first on a page that draws nothing, to learn where its
// rows fall: one that takes more than a page stands its parties under the
// invoice fields when that saves a page, and its last page's table never
// begins without an item row.
void invoice_layout(Page& page, Books& books, const Voucher& v, const VoucherType* type, const std::string& copy_label,
                    std::vector<FittedText>* fitted = nullptr);

// The whole number at the start of a text (blanks, a sign, digits); 0 when none.
int64_t leading_number(const std::string& text);
