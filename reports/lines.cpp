// Inventory, HSN and interest lines of the builders.
#include "reports/lines.h"

#include "core/gst.h"
#include "util/dates.h"
#include "util/money.h"

std::string hsn_suffix(const RQuery& q, Books& books, int32_t date, int64_t item_id)
{
    if (!q.det_hsn) return {};
    const Item* item = books.item_by_id(item_id);
    if (!item) return {};
    return "   HSN " + item_hsn(*item, date) + " @ " + fmt_percent(item_gst_rate(*item, date));
}

void daybook_item_line(DaybookContext& ctx, const InvLine& line)
{
    const std::string amount = fmt_amount(line.amount, true);
    // A zero rate leaves a blank after the "@" instead of a printed zero.
    const std::string rate = line.rate == 0 ? std::string() : fmt_amount(to_paise(line.rate), true);
    const std::string qty = fmt_qty(line.qty, ctx.books.item_unit(line.item));
    const Item* item = ctx.books.item_by_id(line.item);
    const std::string name = item ? item->name : std::string();

    std::string text = "    " + name + "   " + qty + " @ " + rate + "  = " + amount;
    text += hsn_suffix(ctx.query, ctx.books, ctx.date, line.item);

    RRow row({"", text, "", "", "", ""}, 1);
    row.second = true;
    ctx.section.rows.push_back(std::move(row));
}

void interest_row(InterestContext& ctx, int32_t from, int32_t to)
{
    if (to < from || ctx.balance == 0) return;
    // Dates in yyyymmdd form can't be subtracted directly, so both become day numbers first; the 1
    // counts both ends, making 1 to 30 April 30 days.
    const int days = days_from_date(to) - days_from_date(from) + 1;
    // For 10000000 paise at 18% over 30 days: 100000 rupees x 0.18 x 30 / 365 = 1479.45. The sign
    // follows the balance, so a credit segment lowers the total.
    const double interest = double(ctx.balance) / 100.0 * ctx.rate / 100.0 * days / 365.0;
    // The total adds up unrounded interest while each row shows rounded paise, so the printed rows
    // may differ slightly from it.
    ctx.total += interest;
    ctx.section.rows.push_back(RRow({fmt_date(from), fmt_date(to), fmt_dr_cr(ctx.balance), std::to_string(days),
                                     fmt_qty(ctx.rate), fmt_dr_cr(to_paise(interest))}));
}
