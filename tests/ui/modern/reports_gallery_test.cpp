// The reports hub and report screens painted in both colour sets and two
// window sizes over a company with a few entries; with TAMSO_GALLERY_DIR set
// the pictures are written there to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/palette.h"
#include "core/voucher_io.h"
#include "platform/canvas.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/reports/mreport.h"
#include "ui/modern/reports/reports.h"

namespace {

// The group must already exist in the books, because its id is read straight from the lookup.
int64_t ledger(Books& books, const std::string& name, const std::string& group)
{
    Ledger l;
    l.name = name;
    l.grp = books.group_by_name(group)->id;
    return books.save_ledger(l);
}

// Debits are positive and credits negative, and each voucher sums to zero. Cash ends at 50000000 -
// 2500000 + 10000000 = 57500000 and Asha Stores at 18500000 - 10000000 = 8500000. With purchases
// and rent the debits come to 80500000, the same as capital, supplier and sales together, so the
// trial balance and balance sheet have matching sides to show.
void entries(Books& books)
{
    const int64_t asha = ledger(books, "Asha Stores", "Sundry Debtors");
    const int64_t ravi = ledger(books, "Ravi Suppliers", "Sundry Creditors");
    const int64_t sales = ledger(books, "Counter Sales", "Sales Accounts");
    const int64_t purchase = ledger(books, "Goods Bought", "Purchase Accounts");
    const int64_t rent = ledger(books, "Rent", "Indirect Expenses");
    const int64_t capital = ledger(books, "Owner's Capital", "Capital Account");
    const int64_t cash = books.ledger_by_name("Cash")->id;
    std::vector<Voucher> vs = {
        kit::voucher(books, "Receipt", 20250402, {kit::line_of(cash, 50000000), kit::line_of(capital, -50000000)}),
        kit::voucher(books, "Purchase", 20250405, {kit::line_of(purchase, 12000000), kit::line_of(ravi, -12000000)}, ravi),
        kit::voucher(books, "Sales", 20250410, {kit::line_of(asha, 18500000), kit::line_of(sales, -18500000)}, asha),
        kit::voucher(books, "Payment", 20250501, {kit::line_of(rent, 2500000), kit::line_of(cash, -2500000)}),
        kit::voucher(books, "Receipt", 20250520, {kit::line_of(cash, 10000000), kit::line_of(asha, -10000000)}),
    };
    for (Voucher& v : vs) save_voucher(books, v);
}

// An empty kind shoots the hub itself; any other kind is opened as a report on top of it. Each
// call builds its own host and entries, so no picture depends on the one before.
void shoot(const std::string& name, int w, int h, bool dark, const std::string& kind, bool detailed)
{
    apply_theme("Default", dark);
    test::ModernHost host(w, h);
    App& app = host.app();
    app.settings.classic = false;
    entries(app.books);
    auto hub = std::make_unique<mui::Reports>();
    hub->title_text = "Reports";
    hub->home = true;
    host.push(std::move(hub));
    if (!kind.empty()) {
        RQuery q;
        q.kind = kind;
        q.from = app.from;
        q.to = app.to;
        q.detailed = detailed;
        auto r = mui::make_mreport(app, q);
        if (kind == "gstr3b") {
            // The correction count and the subtitle are set by hand so that the picture includes
            // them, and this has to happen before the report is moved into the host.
            r->table.corrections = 2;
            r->table.subtitle = "2 invoices without a GSTIN";
        }
        host.push(std::move(r));
        for (int i = 0; i < 3; ++i) host.press(VK_DOWN); // the cursor's row
    } else {
        int x = 0, y = 0;
        // A failed assertion returns from this helper only, so the test goes on to the next
        // picture.
        ASSERT_TRUE(app.top()->labelled_point("Day Book", x, y));
        app.top()->hover(x, y); // the pointer's card
    }
    host.paint();
    // Neither the paint nor the keys before it may have left a message on the status line.
    EXPECT_EQ(app.status_line.text, "") << name;
    if (const char* dir = std::getenv("TAMSO_GALLERY_DIR")) {
        EXPECT_TRUE(host.t.paint().save_png(std::string(dir) + "/" + name + ".png")) << name;
    }
    apply_theme("Default", false);
}

// Seven pictures in each colour set make fourteen. The balance sheet is detailed in the large
// window and condensed in the small one.
TEST(ReportsGallery, PaintsInBothSetsAndSizes)
{
    for (bool dark : {false, true}) {
        const std::string set = dark ? "dark" : "light";
        shoot("hub-" + set + "-1366", 1366, 768, dark, "", false);
        shoot("hub-" + set + "-900", 900, 600, dark, "", false);
        shoot("bs-" + set + "-1366", 1366, 768, dark, "bs", true);
        shoot("bs-" + set + "-900", 900, 600, dark, "bs", false);
        shoot("tb-" + set + "-1366", 1366, 768, dark, "tb", true);
        shoot("gstr3b-" + set + "-1366", 1366, 768, dark, "gstr3b", false);
        shoot("daybook-" + set + "-900", 900, 600, dark, "daybook", false);
    }
}

}
