// The Modern document form driven by keys on an offscreen App: a sale typed
// and saved, read back from the books, and opened again read-only.
#include <gtest/gtest.h>

#include "core/db.h"
#include "quick/open_bills.h"
#include "tests/ui/modern/doc_host.h"
#include "tests/ui/modern/settings_helpers.h"
#include "ui/modern/home/sections.h"

namespace {

using test::DocHost;

// Home, then F8: a new sale's form.
mui::DocForm* new_sale(DocHost& h)
{
    h.app().section = "home";
    h.push(mui::open_section(h.app(), "home"));
    h.press(VK_F8);
    return h.doc();
}

TEST(DocForm, ASaleTypedAndSavedPostsItsVoucherAndOpensReadOnly)
{
    DocHost h;
    mui::DocForm* d = new_sale(h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title(), "Sale Invoice - New");
    EXPECT_EQ(d->form.focused_field()->key, "party");
    h.press('S', false, true);
    EXPECT_EQ(h.toast(), "Add at least one item");

    h.pick_party(h.m.p_one);
    ASSERT_EQ(d->form.focused_field()->key, "date");
    d->form.focus_key("i0");
    h.type("Widget");
    h.press(VK_RETURN);
    EXPECT_EQ(d->form.value("i0"), "Widget");
    EXPECT_EQ(d->form.value("q0"), "1");
    EXPECT_EQ(d->form.value("p0"), "0");
    EXPECT_EQ(d->rows.size(), 2u);
    h.fill("q0", "3");
    h.fill("p0", "100");
    EXPECT_EQ(d->totals.bill, 35400);
    h.press('S', false, true);
    EXPECT_EQ(h.app().status_line.text, "Sale Invoice No. 1 saved");
    EXPECT_NE(h.app().top(), static_cast<Screen*>(d));

    EXPECT_EQ(h.sql("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.id"),
              "P One|35400\nSales|-30000\nCGST|-2700\nSGST|-2700\n");
    EXPECT_EQ(h.sql("SELECT kind, name, amount FROM bills"), "New Ref|Sale-1|35400\n");
    EXPECT_EQ(h.sql("SELECT k, v FROM meta WHERE k LIKE 'qdoc.%' OR (k LIKE 'qpay.%' AND v<>'') ORDER BY k"), "qdoc.1|0|0\n");
    const std::vector<quick::Txn> listed = quick::txn_list(h.app().books, 20250401, 20260331, "Sales", 0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].status, "Unpaid");

    d = h.open(quick::Kind::Sale, listed[0].voucher);
    EXPECT_EQ(d->title(), "Sale Invoice");
    EXPECT_TRUE(d->form.view_mode);
    int x = 0, y = 0;
    for (const char* b : {"Print", "Preview", "Share PDF", "WhatsApp", "Delete", "Close", "Edit  (E)"})
        EXPECT_TRUE(d->labelled_point(b, x, y)) << b;
    for (const char* b : {"Save & New", "Save & Print", "Cancel"}) EXPECT_FALSE(d->labelled_point(b, x, y)) << b;
    const std::string before = h.sql("SELECT count(*) FROM vouchers");
    h.press('S', false, true);
    EXPECT_EQ(h.app().top(), static_cast<Screen*>(d));
    EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), before);
}

// Another copy of the program keeps the company file past the save's wait (three seconds):
// Ctrl+S is refused in a sentence that names the key, nothing is written, and the form stays
// as typed; once the other copy is done the same Ctrl+S saves.
TEST(DocForm, ASaveRefusedWhileAnotherCopyWritesKeepsTheFormAsTyped)
{
    DocHost h;
    mui::DocForm* d = new_sale(h);
    ASSERT_NE(d, nullptr);
    h.pick_party(h.m.p_one);
    d->form.focus_key("i0");
    h.type("Widget");
    h.press(VK_RETURN);
    h.fill("q0", "3");
    h.fill("p0", "100");

    Db other;
    other.open(h.db_path());
    sql_exec(other, "BEGIN IMMEDIATE");
    h.press('S', false, true);
    EXPECT_EQ(h.toast(), "Another copy of the program is saving in this company; press Ctrl+S again");
    EXPECT_EQ(h.app().top(), static_cast<Screen*>(d));
    EXPECT_EQ(d->form.value("party"), "P One");
    EXPECT_EQ(d->form.value("i0"), "Widget");
    EXPECT_EQ(d->form.value("q0"), "3");
    EXPECT_EQ(d->form.value("p0"), "100");
    sql_exec(other, "ROLLBACK");
    EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "0\n");

    h.press('S', false, true);
    EXPECT_EQ(h.app().status_line.text, "Sale Invoice No. 1 saved");
    EXPECT_EQ(h.sql("SELECT count(*) FROM vouchers"), "1\n");
}


}
