// Input and period forms: the date or text field by the label, the period
// worked out from what was typed and the financial year, and refusals that
// change nothing.
#include <gtest/gtest.h>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/company/period_forms.h"

namespace {

using test::MenusHost;

// The kind hangs on the exact spelling of the label: "Date" gives a date field in a narrow 300
// panel, while "date" in small letters gives a plain text field in a panel of 520.
TEST(PeriodForms, InputFieldKindByLabel)
{
    MenusHost h;
    std::string got = "unset";
    auto date = make_input(h.app, "Change Current Date", "Date", "15-Apr-26", [&got](const std::string& t) { got = t; });
    EXPECT_EQ(date->fields[0].kind, CELL_DATE);
    EXPECT_EQ(date->panel_width, 300);
    EXPECT_EQ(date->label_width, 70);
    EXPECT_EQ(date->fields[0].width, 150);
    EXPECT_TRUE(date->confirm_text.empty());
    auto text = make_input(h.app, "Ask", "date", "", nullptr);
    EXPECT_EQ(text->fields[0].kind, CELL_TEXT);
    EXPECT_EQ(text->panel_width, 520);

    // {END} puts the caret after the existing x, so the typed text is added to it. Enter on the
    // only field accepts: the callback gets the whole text and the form leaves the stack, which is
    // then empty.
    h.app.push(make_input(h.app, "Ask", "Name", "x", [&got](const std::string& t) { got = t; }));
    h.keys("{END} more{ENTER}");
    EXPECT_EQ(got, "x more");
    EXPECT_EQ(h.app.top(), nullptr);
}

TEST(PeriodForms, ResolveTable)
{
    struct Case {
        const char* from;
        const char* to;
        int32_t cur_from, cur_to, books_from, today;
        int32_t want_from, want_to;  // 0, 0: refused
    };
    // A blank side falls back to the current period, and a blank start is also moved up to the
    // books' beginning: 20250401 with books from 20250901 gives 20250901. The two refused rows are
    // a start after its end (1-3-26 to 1-2-26) and a day that does not exist (31-2-26).
    const Case cases[] = {
        {"", "", 20250401, 20260331, 20250401, 20260415, 20250401, 20260331},
        {"", "", 20250401, 20260331, 20250701, 20260415, 20250701, 20260331},  // books begin later
        {"10-11-25", "", 20250401, 20260331, 20250401, 20260415, 20251110, 20260331},
        {"", "15-1-26", 20250401, 20260331, 20250401, 20260415, 20250401, 20260115},
        {"", "15-1-26", 20250401, 20260331, 20250901, 20260415, 20250901, 20260115},
        {"1-3-26", "1-2-26", 20250401, 20260331, 20250401, 20260415, 0, 0},
        {"", "", 0, 0, 20250401, 20260415, 20260401, 20270331},  // no period: the current date decides
        {"31-2-26", "", 20250401, 20260331, 20250401, 20260415, 0, 0},
    };
    for (const Case& c : cases) {
        // No real date is -1, so a refused call that still wrote its output would show.
        int32_t f = -1, t = -1;
        const bool ok = resolve_period(c.from, c.to, c.cur_from, c.cur_to, 20260401, c.books_from, c.today, f, t);
        if (c.want_from == 0) {
            EXPECT_FALSE(ok) << c.from << " " << c.to;
            EXPECT_EQ(f, -1);
        } else {
            EXPECT_TRUE(ok) << c.from << " " << c.to;
            EXPECT_EQ(f, c.want_from) << c.from << " " << c.to;
            EXPECT_EQ(t, c.want_to) << c.from << " " << c.to;
        }
    }
}

TEST(PeriodForms, AcceptWritesOnlyAValidPeriod)
{
    MenusHost h;
    h.open_new_company();
    // Set before the form is made, because its note quotes the period in force at that time.
    h.app.from = 20260401;
    h.app.to = 20270331;
    int done = 0;
    h.app.push(make_period(h.app, &h.app.from, &h.app.to, [&done] { ++done; }));
    auto* form = h.top_as<FormEditor>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->notes, std::vector<std::string>{"Now: 1-Apr-26 to 31-Mar-27"});
    // Both dates are real and lie in the year, but 1-Mar-27 is after 1-Feb-27, so the second Enter
    // is refused. The form holds pointers to the app's own dates, hence the check that they kept
    // their old values.
    h.keys("1-3-27{ENTER}1-2-27{ENTER}");
    EXPECT_EQ(form->error_text, "Enter a valid period");
    EXPECT_EQ(h.app.from, 20260401);
    EXPECT_EQ(done, 0);
    h.keys("^a");
    EXPECT_EQ(form->error_text, "Enter a valid period");
    // The refusal left the focus on the second field; {UP} goes back to the first, and both dates
    // are typed again.
    h.keys("{UP}1-5-26{ENTER}31-5-26{ENTER}");
    EXPECT_EQ(h.app.from, 20260501);
    EXPECT_EQ(h.app.to, 20260531);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(h.top_title(), "Home");
}

}
