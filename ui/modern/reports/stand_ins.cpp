// FIXME: see stand_ins.h.
#include "ui/modern/reports/stand_ins.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/mscreen.h"
#include "util/dates.h"

namespace mui::stand_in {

namespace {

// Works out named periods from the entry date and opens the screens a report line leads to. Dates
// are plain yyyymmdd numbers, so they are taken apart by division and compared as integers. A
// voucher goes to the screen app.ui makes, while a party or an item gets this bare page, which
// differs only in its title.
class NotThere : public MScreen {
public:
    explicit NotThere(std::string t) { title_text = std::move(t); }
    void draw(Painter& p, const Rect& a) override
    {
        p.text(a.left + 24, a.top + 24, a.width() - 48, 30, title_text, text(), kFontTitle, 'l');
        p.text(a.left + 24, a.top + 60, a.width() - 48, 22, "Not there yet", muted(), kFontItalic, 'l');
    }
};

Date ymd(int y, int m, int d) { return y * 10000 + m * 100 + d; }

}

void period_range(App& app, const std::string& choice, int32_t* from, int32_t* to)
{
    const Date d = app.entry_date();
    const int y = d / 10000, m = d / 100 % 100;
    if (choice == "This Month") {
        *from = ymd(y, m, 1);
        *to = month_end(*from);
    } else if (choice == "Last Month") {
        *from = m == 1 ? ymd(y - 1, 12, 1) : ymd(y, m - 1, 1);
        *to = month_end(*from);
    } else if (choice == "This Quarter") {
        // The first month of the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7. It is at most 10,
        // so q + 2 stays within the year.
        const int q = (m - 1) / 3 * 3 + 1;
        *from = ymd(y, q, 1);
        *to = month_end(ymd(y, q + 2, 1));
    } else if (choice == "This Financial Year") {
        // Only the month and day of fy_from are used. With a start of 401 and an entry date of
        // 20240215, 20240401 is still ahead, so the year runs from 20230401 to 20240331.
        const int md = app.books.info.fy_from % 10000;
        const Date start = y * 10000 + md <= d ? y * 10000 + md : (y - 1) * 10000 + md;
        *from = start;
        *to = add_days(start + 10000, -1);
    } else {
        *from = app.books.info.books_from;
        *to = 99991231;
    }
}

int32_t period_end(App& app) { return std::max(app.entry_date(), app.to); }

void open_txn(App& app, const quick::Txn& txn) { app.push(app.ui->make_voucher_screen(app, "", txn.voucher)); }

void open_party_form(App& app, int64_t, const std::string&, int) { app.push(std::make_unique<NotThere>("Party")); }

void open_item_form(App& app, int64_t, const std::string&) { app.push(std::make_unique<NotThere>("Item")); }

}
