// Sections, rows and the balance cell of report tables.
#include "reports/rtable.h"

#include "util/money.h"

void RSection::set_total(std::vector<std::string> cells)
{
    total = RRow(std::move(cells), 0, true);
    has_total = true;
}

std::string fmt_dr_cr(int64_t paise)
{
    if (paise == 0) return {};
    // fmt_amount of the amount itself, less its "(-)": the side goes into the suffix.
    std::string text = fmt_amount(paise, true);
    if (paise < 0) text.erase(0, 3);
    return text + (paise > 0 ? " Dr" : " Cr");
}
