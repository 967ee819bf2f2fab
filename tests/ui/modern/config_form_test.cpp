// The Modern F12 configuration: the option tables and the reading of stored
// answers, the form's fields and rows, the voucher type switch, the save of
// every answer in one savepoint, and the refusal of a role that may not alter
// the company.
#include <gtest/gtest.h>

#include "core/db.h"
#include "tests/ui/modern/settings_helpers.h"
#include "ui/modern/home/entry_titles.h"
#include "ui/modern/settings/config_form.h"
#include "ui/modern/settings/mcfg.h"

namespace {

using test::meta;

// Opens the form for the section and paints once, so that the fields' rectangles and drawn flags
// can be read. The app keeps the screen; the pointer is borrowed, and null if something other than
// a ConfigForm is on top.
mui::ConfigForm* open_form(test::ModernHost& host, const std::string& section)
{
    mui::open_config_form(host.app(), section);
    host.paint();
    return dynamic_cast<mui::ConfigForm*>(host.app().top());
}

// Each row reads one option twice: its text through mcfg_value, and whether it counts as on
// through mcfg_on. Options without a stored answer show their default, which can differ by
// section: ref is Yes for purchase and purrt, No for sale and salert.
TEST(Mcfg, StoredAnswersAndDefaults)
{
    test::ModernHost host;
    App& app = host.app();
    // This text and the empty one below count as no answer, so note reads its default Yes and
    // salesman its default No.
    app.books.meta_set("mcfg.sale.note", "As All vouchers");
    app.books.meta_set("mcfg.sale.salesman", "");
    // The lower-case answer comes back as stored but does not switch the option on: mcfg_on wants
    // exactly "Yes".
    app.books.meta_set("mcfg.sale.place", "yes");
    app.books.meta_set("mcfg.sale.series", "Yes");
    app.books.meta_set("mcfg.item.low", "Yes");
    struct Row {
        const char* id;
        const char* section;
        const char* key;
        const char* value;
        bool on;
    };
    const Row rows[] = {
        {"1.1", "purchase", "ref", "Yes", true},   {"1.2", "purrt", "ref", "Yes", true},
        {"1.3", "sale", "ref", "No", false},       {"1.4", "salert", "ref", "No", false},
        {"1.5", "sale", "note", "Yes", true},      {"1.6", "sale", "salesman", "No", false},
        {"1.7", "sale", "nothing", "No", false},   {"1.8", "sale", "place", "yes", false},
        {"1.9", "sale", "numbering", "Automatic", false}, {"1.10", "sale", "series", "Yes", true},
        {"1.11", "payin", "billwise", "Yes", true}, {"1.12", "item", "low", "Yes", true},
        {"1.13", "item", "batch", "No", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(mui::mcfg_value(app, r.section, r.key), r.value);
        EXPECT_EQ(mui::mcfg_on(app, r.section, r.key), r.on);
    }
    EXPECT_EQ(mui::mcfg_options("item").size(), 9u);
    EXPECT_EQ(mui::mcfg_options("item")[4].key, "low");
    EXPECT_EQ(mui::mcfg_options("payout").size(), 4u);
    // A section without a table of its own still gets sixteen options, as many as a sale shows. An
    // unknown key in entry_key_title likewise comes back as it was given.
    EXPECT_EQ(mui::mcfg_options("anything").size(), 16u);
    EXPECT_EQ(mui::entry_key_title("payin"), "Payment-In");
    EXPECT_EQ(mui::entry_key_title("expenses"), "expenses");
}

TEST(ConfigForm, FieldsRowsAndVoucherType)
{
    test::ModernHost host(1600, 1000);
    // "all" is no voucher type of its own: the form opens on sale, as the next lines check.
    mui::ConfigForm* f = open_form(host, "all");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->section, "sale");
    EXPECT_EQ(f->title(), "Voucher Configuration (F12)");
    EXPECT_EQ(f->dialog_rect().height(), 700);
    EXPECT_EQ(f->form.value("scope"), "Sale Invoice");
    // The voucher type plus the sixteen options of a sale.
    EXPECT_EQ(f->form.fields.size(), 17u);
    ASSERT_NE(f->form.find("finance"), nullptr);
    ASSERT_NE(f->form.find("exchange"), nullptr);
    EXPECT_EQ(f->form.find("numbering")->rect.height(), 29 - 4);
    // Taken now, because the switch to Payment-In replaces these fields; the last check compares
    // it with the item form.
    const int sale_rows_top = f->form.find("numbering")->rect.top;

    // Payment-In: the four payment options replace the rows.
    f->form.focus_key("scope");
    // pick is given only the choice, so the focus set just before decides which field it answers.
    f->form.pick(mui::Choice{"Payment-In", {}, 0, {}});
    host.paint();
    EXPECT_EQ(f->section, "payin");
    EXPECT_EQ(f->form.fields.size(), 5u);
    EXPECT_EQ(f->form.find("finance"), nullptr);
    EXPECT_EQ(f->form.value("billwise"), "Yes");
    // Changing the voucher type only changes what is shown and does not count as an edit.
    EXPECT_FALSE(f->unsaved);

    mui::ConfigForm* items = open_form(host, "item");
    EXPECT_EQ(items->title(), "Item Configuration (F12)");
    // Items have no voucher type, so all nine fields here are options.
    EXPECT_EQ(items->form.find("scope"), nullptr);
    EXPECT_EQ(items->form.fields.size(), 9u);
    EXPECT_EQ(items->form.find("hsn")->rect.height(), 36 - 4);
    // Without the voucher type the rows start 68 higher, right under the hint.
    EXPECT_EQ(sale_rows_top - items->form.find("hsn")->rect.top, 148 - 80);
}

// Choosing an answer at 1024 x 768: its list drops under its box inside the
// window and leaves the answers of the other options in view, but for the
// few rows right under it.
TEST(ConfigForm, AnAnswersListLeavesTheOtherAnswersInView)
{
    test::ModernHost host(1024, 768);
    mui::ConfigForm* f = open_form(host, "sale");
    // Taking the focus opens the list; the paint that follows gives it the rectangle read below.
    f->form.focus_key("series");
    host.paint();
    ASSERT_TRUE(f->form.list_open);
    const Rect list = f->form.list_rect, box = f->form.find("series")->rect;
    EXPECT_EQ(list.top, box.bottom + 4);
    EXPECT_LE(list.right, host.app().content_w);
    int covered = 0;
    for (const mui::Field& o : f->form.fields) {
        // The series box belongs to the open list and the voucher type is no answer, which leaves
        // 15 of the 17 fields.
        if (o.key == "series" || o.key == "scope") continue;
        EXPECT_TRUE(o.drawn) << o.key;
        // Strict comparisons: rectangles that merely share an edge do not overlap.
        const bool over = o.rect.left < list.right && list.left < o.rect.right && o.rect.top < list.bottom &&
                          list.top < o.rect.bottom;
        covered += over;
        if (over) {
            EXPECT_LT(o.rect.top, list.bottom) << o.key;
        }
    }
    EXPECT_LE(covered, 3); // of the 15 answers
}

// At 900 x 600 the sixteen options of a sale do not all fit: Tab reaches each
// of them and the one with the focus is painted; the buttons stay clear.
TEST(ConfigForm, AShortWindowShowsTheOptionWithTheFocus)
{
    test::ModernHost host(900, 600);
    mui::ConfigForm* f = open_form(host, "sale");
    const int n = static_cast<int>(f->form.fields.size()) - 1; // the options after the voucher type
    int drawn = 0;
    for (const mui::Field& o : f->form.fields) drawn += o.drawn && o.key != "scope";
    // Some options must be out of view at first, or the Tab walk would prove nothing about
    // scrolling.
    EXPECT_LT(drawn, n);
    int x = 0, y = 0;
    ASSERT_TRUE(f->labelled_point("Save", x, y));
    // The point found lies on the Save button; 21 above it is taken as the top of the buttons,
    // which no focused box may pass.
    const int buttons_top = y - 21;
    for (int i = 0; i < n; ++i) {
        if (f->form.list_open) host.press(VK_ESCAPE); // the list closed, the field kept
        host.press(VK_TAB);
        const mui::Field* at = f->form.focused_field();
        ASSERT_NE(at, nullptr) << i;
        // The focus starts on the voucher type at index 0, so press i lands on field i + 1: the
        // first on fields[1], the last on fields[n].
        EXPECT_EQ(at->key, f->form.fields[static_cast<size_t>(i) + 1].key);
        EXPECT_TRUE(at->drawn) << at->key;
        EXPECT_LE(at->rect.bottom, buttons_top) << at->key;
    }
}

TEST(ConfigForm, SaveWritesEveryShownAnswer)
{
    test::ModernHost host;
    App& app = host.app();
    mui::ConfigForm* f = open_form(host, "purchase");
    // Only two answers are changed, and directly in the fields. The checks below show that the
    // untouched ones are written too, with the defaults on show: ref as Yes and numbering as
    // Automatic.
    f->form.find("disc_pct")->value = "Yes";
    f->form.find("prefix")->value = "PB/";
    f->save();
    EXPECT_EQ(app.status_line.text, "Configuration saved: Purchase Bill");
    EXPECT_FALSE(app.status_line.error);
    // A save that succeeds closes the form. Only the address is compared, since f must not be used
    // after that.
    EXPECT_NE(app.top(), f);
    EXPECT_EQ(meta(host, "mcfg.purchase.disc_pct"), "Yes");
    EXPECT_EQ(meta(host, "mcfg.purchase.prefix"), "PB/");
    EXPECT_EQ(meta(host, "mcfg.purchase.ref"), "Yes");
    EXPECT_EQ(meta(host, "mcfg.purchase.numbering"), "Automatic");
    // Finance and exchange are options of the sale form; a purchase shows neither and so stores
    // neither.
    EXPECT_EQ(meta(host, "mcfg.purchase.finance"), "<none>");
    EXPECT_EQ(meta(host, "mcfg.purchase.exchange"), "<none>");
}

TEST(ConfigForm, AFailureHalfWayWritesNothing)
{
    test::ModernHost host;
    App& app = host.app();
    mui::ConfigForm* f = open_form(host, "sale");
    // With Yes in nearly all fields, an answer written ahead of the salesman would show in the
    // dump if it stayed.
    for (mui::Field& field : f->form.fields)
        if (field.key != "scope" && field.key != "prefix") field.value = "Yes";
    // ABORT in SQLite undoes only the statement that failed and keeps the earlier ones of the
    // transaction. The books can therefore match the dump only if save rolls back its whole
    // savepoint.
    sql_exec(app.books.db, "CREATE TRIGGER no_salesman BEFORE INSERT ON meta WHEN NEW.k='mcfg.sale.salesman' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const std::string before = test::books_dump(host);
    EXPECT_THROW(f->save(), std::runtime_error);
    EXPECT_EQ(test::books_dump(host), before);
    EXPECT_EQ(app.top(), f); // the form stays open
}

TEST(ConfigForm, ARoleThatMayNotAlterTheCompanyIsRefused)
{
    test::ModernHost host;
    App& app = host.app();
    mui::ConfigForm* f = open_form(host, "sale");
    f->form.find("note")->value = "No";
    // The user changes after the form has opened, so save has to check the role itself and cannot
    // rely on the check made at opening.
    app.set_local_user("Dee", "data_entry");
    const std::string before = test::books_dump(host);
    try {
        f->save();
        // Reached only if save returns normally; the catch then compares the exact message, which
        // EXPECT_THROW would not do.
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Your role cannot alter the company");
    }
    EXPECT_EQ(test::books_dump(host), before);

    const size_t screens = app.screens.size();
    // Opening is refused in another way than saving: nothing is thrown, no screen is pushed, and
    // the message goes to the status line as an error.
    mui::open_config_form(app, "item");
    EXPECT_EQ(app.screens.size(), screens);
    EXPECT_EQ(app.status_line.text, "Your role cannot alter the company");
    EXPECT_TRUE(app.status_line.error);
}

}
