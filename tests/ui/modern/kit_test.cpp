// The drawing kit's texts and columns, the amount reader, the entry date, the
// fixed lists, and whether every text and fill pair of the Modern screens can
// be read in the light and the dark set.
#include <gtest/gtest.h>

#include "app/app.h"
#include "core/db.h"
#include "platform/clock.h"
#include "tests/kit/app_kit.h"
#include "tests/kit/tempdir.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"

namespace {

// Amounts are in paise and the second argument decides whether a minus is shown: -125000 loses its
// sign when it is false. The escaped bytes are the rupee sign in UTF-8. Digits are grouped the
// Indian way, three and then twos, as in 1,23,45,678.90.
TEST(Kit, MoneyAndQuantityTexts)
{
    EXPECT_EQ(mui::money(-125000, true), "- \xE2\x82\xB9 1,250.00");
    EXPECT_EQ(mui::money(-125000, false), "\xE2\x82\xB9 1,250.00");
    EXPECT_EQ(mui::money(0, true), "\xE2\x82\xB9 0.00");
    EXPECT_EQ(mui::money(1234567890, false), "\xE2\x82\xB9 1,23,45,678.90");
    // Trailing zeros after the point go, but those of a whole number stay, so 10.0 gives 10 and
    // not 1. A quantity too small for the decimals shown, 0.0004, becomes a plain 0.
    const std::pair<double, const char*> q[] = {{0.0004, "0"}, {2.5, "2.5"}, {3.0, "3"}, {10.0, "10"}, {0.0, "0"}, {-1.25, "-1.25"}};
    for (auto [v, text] : q) EXPECT_EQ(mui::qty(v), text) << v;
}

TEST(Kit, FitColumnsSharesWhatIsLeft)
{
    // Width 0 marks a column that shares what the fixed ones leave. At 400 that is 400 - 120 - 100
    // = 180, so 90 each.
    std::vector<mui::Col> cols = {{"A", 120, 'l'}, {"B", 0, 'l'}, {"C", 0, 'r'}, {"D", 100, 'r'}};
    // Copied before the first fit, because fitting overwrites the zero widths that mark the
    // sharing columns.
    auto narrow = cols;
    mui::fit_columns(cols, 400);
    EXPECT_EQ((std::vector<int>{cols[0].width, cols[1].width, cols[2].width, cols[3].width}),
              (std::vector<int>{120, 90, 90, 100}));
    // Here only 80 is left, which would give 40 each, but a sharing column does not go below 60.
    // The columns then add up to 340, more than the width asked for.
    mui::fit_columns(narrow, 300);
    EXPECT_EQ(narrow[1].width, 60);
    EXPECT_EQ(narrow[2].width, 60);
}

TEST(Kit, TextToPaiseReadsTheDecimalTextExactly)
{
    // Halves round away from zero on the digits as written: 1.005 gives 101, though the nearest
    // double times 100 falls just short of 100.5. Reading stops at the first character that is not
    // part of a number, so 1,250.00 counts as 1 rupee and 12.345xyz as 12.345. Exponents are
    // understood, a number too large is held at a fixed ceiling, and text without a number gives
    // 0.
    const std::pair<const char*, int64_t> cases[] = {
        {"2.5", 250},       {"0.005", 1},     {"-0.005", -1},     {"", 0},
        {"1,250.00", 100},  {"1.005", 101},   {"  12.345xyz", 1235}, {"abc", 0},
        {"1e3", 100000},    {"2.5E-1", 25},   {"+7", 700},        {"-2.675", -268},
        {"99999999999999999999", 9000000000000000000LL}, {"nan", 0},
    };
    for (auto [text, paise] : cases) EXPECT_EQ(mui::text_to_paise(text), paise) << text;
}

TEST(Kit, DbErrorMessageIsTheConnectionsLastError)
{
    // Declared before the Db, so it is destroyed after it and the database is closed by the time
    // the folder goes.
    kit::TempDir dir;
    Db db;
    db.open(dir.path() + "/e.db");
    EXPECT_THROW(sql_exec(db, "SELECT * FROM no_such_table"), std::exception);
    EXPECT_NE(mui::db_error_message(db).find("no such table: no_such_table"), std::string::npos);
    // A Db that was never opened has no connection to ask, and the result must be an empty text.
    Db closed;
    EXPECT_EQ(mui::db_error_message(closed), "");
}

TEST(Kit, EntryDateIsTheWorkingDateNeverBeforeTheBooks)
{
    kit::OffscreenApp t;
    App& a = t.app();
    a.company_open = true;
    a.books.info.books_from = 20250401;
    a.books.today = 20250610;
    EXPECT_EQ(a.entry_date(), 20250610);
    // The working date lies a month before the books begin, so the start of the books wins.
    a.books.today = 20250301;
    EXPECT_EQ(a.entry_date(), 20250401);
    // A working date of 0 means none is set, and the computer's date takes its place. The books
    // start in 1901 here so that their start cannot win.
    a.books.today = 0;
    a.books.info.books_from = 19010101;
    EXPECT_EQ(a.entry_date(), plat::local_today());
    // Now the books begin far after the computer's date, which shows that the lower limit holds
    // for that fallback too.
    a.books.info.books_from = 29990101;
    EXPECT_EQ(a.entry_date(), 29990101);
}

TEST(FixedLists, RowsWordForWord)
{
    // Joins a list into one string, each row as its text, its side in brackets if it has one, and
    // a semicolon. Comparing that string catches a changed word, order or number of rows at once.
    // On the way it checks that these fixed rows carry no id and no extra search words.
    auto flat = [](const mui::ChoiceList& rows) {
        std::string s;
        for (const mui::Choice& c : rows) {
            EXPECT_EQ(c.id, 0);
            EXPECT_TRUE(c.words.empty());
            s += c.text + (c.side.empty() ? "" : " (" + c.side + ")") + "; ";
        }
        return s;
    };
    const std::pair<mui::ChoiceList, const char*> lists[] = {
        {mui::period_choices(), "This Month; Last Month; This Quarter; This Financial Year; All; "},
        {mui::job_kind_choices(), "Repair; Installation; Replacement (a faulty item changed); Exchange (old for new); "
                                  "Warranty; AMC visit; Demo; "},
        {mui::itc_choices(), "Yes (the GST comes back in GSTR-3B); No (the GST is part of the cost); "},
        {mui::expense_rate_choices(), "0; 5; 12; 18; 28; 3; 0.25; "},
        {mui::voucher_kind_choices(), "Sale Invoice; Purchase Bill; Sale Return; Purchase Return; Payment-In; Payment-Out; "},
        {mui::yes_no_choices(), "Yes; No; "},
        {mui::no_yes_choices(), "No; Yes; "},
        {mui::head_group_choices(true), "Fixed Assets; "},
        {mui::head_group_choices(false),
         "Indirect Expenses (office, rent, salary ...); Direct Expenses (freight, wages on goods ...); "},
        {mui::tracking_choices(),
         "No; Batch (one batch / lot no. a line); Serial no. (each piece) (IMEI / serial: one for every piece); "},
        {mui::item_gst_choices(), "0 %; 0.1 %; 0.125 %; 0.25 %; 1 %; 1.5 %; 3 %; 5 %; 6 %; 7.5 %; 12 %; 18 %; 28 %; 40 %; "},
        {mui::item_type_choices(), "Product; Service (repair, labour, installation ...); "},
        {mui::pay_account_flag_choices(), "No; Yes (money is paid / received through it (as a bank)); "},
        {mui::party_kind_choices(), "Normal (customer / supplier); Finance company (pays part of a bill for the customer); "
                                    "Employee / Salesman (staff: salesman on bills); "},
        {mui::opening_side_choices(), "To Receive (customer); To Pay (supplier); "},
        {mui::settlement_choices(), "Against invoices (pick the bills it pays); Advance (kept apart until set against a "
                                    "bill); On account (clears the oldest bills); "},
    };
    for (const auto& [rows, want] : lists) EXPECT_EQ(flat(rows), want);
}

// Every text the kit and the screens draw, on every fill it is drawn on.
TEST(Contrast, EveryPairReadsInBothSets)
{
    // The pairs are built anew in each round, after apply_theme, because the colour functions
    // answer for the theme in force at the time of the call.
    for (bool dark : {false, true}) {
        apply_theme("Default", dark);
        struct Pair {
            const char* what;
            Colour ink, fill;
            // The least contrast ratio allowed. The WCAG guidelines ask for 4.5 for normal text
            // and 3 for large text and parts of controls.
            double need;
        };
        std::vector<Pair> pairs;
        const std::pair<const char*, Colour> texts[] = {
            {"main", mui::text()}, {"secondary", mui::text2()}, {"muted", mui::muted()}};
        const std::pair<const char*, Colour> fills[] = {
            {"page", mui::page_bg()}, {"card", mui::card_bg()}, {"panel", mui::panel()}, {"table head", mui::table_head_bg()}};
        // Three inks on four fills make twelve pairs, all held to the stricter ratio.
        for (auto [tn, ink] : texts)
            for (auto [fn, fill] : fills) pairs.push_back({tn, ink, fill, 4.5});
        pairs.push_back({"main on hover", mui::text(), mui::hover(), 4.5});
        pairs.push_back({"secondary on hover", mui::text2(), mui::hover(), 4.5});
        pairs.push_back({"selected row", mui::selected_text(), mui::selected(), 4.5});
        pairs.push_back({"selected side", mui::selected_side(), mui::selected(), 4.5});
        pairs.push_back({"selected text", mui::text(), mui::text_selection(), 4.5});
        pairs.push_back({"list title", mui::on_strong_accent(), mui::strong_accent(), 4.5});
        pairs.push_back({"list search", mui::search_ink(), mui::strong_accent(), 3.0});
        pairs.push_back({"create row", mui::strong_accent(), mui::panel(), 4.5});
        pairs.push_back({"link", mui::accent_text(), mui::card_bg(), 4.5});
        pairs.push_back({"link on page", mui::accent_text(), mui::page_bg(), 4.5});
        pairs.push_back({"green figure", mui::green(), mui::card_bg(), 3.0});
        pairs.push_back({"red figure", mui::red(), mui::card_bg(), 3.0});
        for (auto t : {mui::Tone::green, mui::Tone::amber, mui::Tone::red, mui::Tone::neutral})
            pairs.push_back({"pill", mui::tone_ink(t), mui::tone_fill(t), 3.0});
        pairs.push_back({"toast", mui::error_text(), mui::error_bg(), 3.0});
        // For buttons the ink is not fixed: ink_on is given the fill, so these rows test the ink
        // it picks for each one.
        pairs.push_back({"primary button", mui::ink_on(Palette::accent), Palette::accent, 3.0});
        pairs.push_back({"primary hovered", mui::ink_on(mui::strong_accent()), mui::strong_accent(), 3.0});
        pairs.push_back({"green button", mui::ink_on(mui::green()), mui::green(), 3.0});
        pairs.push_back({"accent outline", mui::strong_accent(), mui::card_bg(), 4.5});
        pairs.push_back({"red outline", mui::red(), mui::card_bg(), 3.0});
        // EXPECT and not ASSERT, so one run reports every failing pair with its set and colours,
        // and the theme is still put back below.
        for (const Pair& p : pairs)
            EXPECT_GE(contrast_ratio(p.ink, p.fill), p.need) << (dark ? "dark " : "light ") << p.what << " " << p.ink << " on " << p.fill;
    }
    // The theme is shared by the whole process, so the light set is restored for tests that run
    // later.
    apply_theme("Default", false);
}

}
