// The calculator panel: the worked examples typed into the panel, going on from a
// result, the editing and closing keys, the history of 500 calculations, putting
// the result into a form's field, and its painting.
#include <gtest/gtest.h>

#include <charconv>
#include <map>

#include "app/calculator.h"
#include "app/palette.h"
#include "platform/canvas.h"
#include "tests/kit/app_kit.h"
#include "util/utf16.h"

namespace {

// A form as the calculator sees one: cells by id that check what they are given.
class AmountForm : public Screen, public CalcTarget {
public:
    std::map<std::string, std::string> cells{{"amount", ""}, {"qty", ""}, {"small", ""}};
    std::string focused;

    std::string title() const override { return "Amounts"; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key&) override { return true; }
    bool take_calc_result(const std::string& id, const std::string& text) override
    {
        auto it = cells.find(id);
        if (it == cells.end()) return false;
        focused = id;
        double v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size()) throw std::runtime_error("Not a number: " + text);
        if (id == "small" && v > 100) throw std::runtime_error("At most 100");
        it->second = text;
        return true;
    }
};

class Plain : public Screen {
public:
    int keys = 0;  // keys that reached the screen
    std::string title() const override { return "Plain"; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key&) override
    {
        ++keys;
        return true;
    }
};

class Calculator : public ::testing::Test {
protected:
    void SetUp() override
    {
        app->settings.sounds = false;
        app->push(std::make_unique<Plain>());
    }
    std::string line() { return u16_to_utf8(app->calc.line); }

    kit::OffscreenApp app;
};

TEST_F(Calculator, ExamplesTypedIntoThePanel)
{
    struct Case {
        const char* id;
        const char* keys;  // a key script: "{%}" and "{+}" type those signs
        std::string line;      // after the keys
        std::string expression;  // of the newest calculation; empty: none made
        std::string error;     // on the status line
    };
    const std::string too_large = "Too large - the calculator works up to 1,000 lakh crore";
    const Case cases[] = {
        {"1.1", "1200*3+18{%}{ENTER}", "4248", "1200*3+18%", ""},
        {"1.2", "100-10{%}{ENTER}", "90", "100-10%", ""},
        {"1.3", "50{%}{ENTER}", "0.5", "50%", ""},
        {"1.4", "200*10{%}{ENTER}", "20", "200*10%", ""},
        {"1.5", "18{%}*1200{ENTER}", "216", "18%*1200", ""},
        {"1.6", "(1+2)*4{ENTER}", "12", "(1+2)*4", ""},
        {"1.7", "1,00,000/4{ENTER}", "25000", "1,00,000/4", ""},
        {"1.8", "2x3X4{ENTER}", "24", "2*3*4", ""},
        {"1.9", " 12.50*1 {ENTER}", "12.5", "12.50*1", ""},
        {"1.10", "0*-1{ENTER}", "0", "0*-1", ""},
        {"1.11", "9999999999999.99{ENTER}", "9999999999999.99", "9999999999999.99", ""},
        {"1.12", "12a{ENTER}", "12", "12", ""},  // letters never reach the line
        // Errors leave the line as typed and make no calculation.
        {"2.1", "5/0{ENTER}", "5/0", "", "Cannot divide by zero"},
        {"2.2", "2{+}{ENTER}", "2+", "", "Incomplete calculation"},
        {"2.3", "(2+3{ENTER}", "(2+3", "", "Missing )"},
        {"2.4", "2 3{ENTER}", "2 3", "", "Unexpected '3'"},
        {"2.5", "1000000000000000{ENTER}", "1000000000000000", "", too_large},
        {"2.6", "{ENTER}", "", "", "Type a calculation, e.g. 1200*3+18%"},
        {"2.7", "(((1{ENTER}", "(((1", "", "Missing )"},
        // Going on from a result, or starting afresh.
        {"3.1", "1200*3{ENTER}+18{%}{ENTER}", "4248", "3600+18%", ""},
        {"3.2", "1200*3{ENTER}5{ENTER}", "5", "5", ""},
        {"3.3", "7{ENTER}(1+1){ENTER}", "2", "(1+1)", ""},
        {"3.4", "7{ENTER}.5{ENTER}", "0.5", ".5", ""},
        {"3.5", "7{ENTER}x2{ENTER}", "14", "7*2", ""},
        {"3.6", "12{ENTER}{BS}5{ENTER}", "15", "15", ""},
        {"3.7", "12{ENTER}q5{ENTER}", "5", "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app->calc.history.clear();
        app->status_line.text.clear();
        app->status_line.error = false;
        app->open_calc(nullptr, "", "");
        app.keys(c.keys);
        EXPECT_TRUE(app->calc.open);
        EXPECT_EQ(line(), c.line);
        if (c.expression.empty()) {
            EXPECT_TRUE(app->calc.history.empty());
        } else {
            ASSERT_FALSE(app->calc.history.empty());
            EXPECT_EQ(app->calc.history.back().expression, c.expression);
            EXPECT_EQ(app->calc.history.back().result, c.line);
            EXPECT_TRUE(app->calc.shown);
        }
        EXPECT_EQ(app->status_line.text, c.error);
        EXPECT_EQ(app->status_line.error, !c.error.empty());
    }
}

TEST_F(Calculator, EditingAndClosingKeys)
{
    app.keys("^n");  // Ctrl+N opens it over any screen
    ASSERT_TRUE(app->calc.open);
    EXPECT_EQ(app->calc.target, nullptr);
    app.keys("12+3");
    app.keys("{BS}");
    EXPECT_EQ(line(), "12+");
    app.keys("{DEL}");
    EXPECT_EQ(line(), "");
    app.keys("45");
    app.keys("%{ENTER}");  // Alt+Enter is no Enter
    app.keys("^{ENTER}");
    EXPECT_TRUE(app->calc.history.empty());
    app.keys("{ESC}");
    EXPECT_EQ(line(), "");
    EXPECT_TRUE(app->calc.open);
    app.keys("{ESC}");
    EXPECT_FALSE(app->calc.open);

    app->open_calc(nullptr, "", "9");
    EXPECT_EQ(line(), "9");
    app.keys("^m");
    EXPECT_FALSE(app->calc.open);
    app->open_calc(nullptr, "", "");
    app.keys("^n");
    EXPECT_FALSE(app->calc.open);
    // While open, the panel takes every key: the screen below sees none.
    auto* below = dynamic_cast<Plain*>(app->top());
    const int seen = below->keys;
    app->open_calc(nullptr, "", "");
    app.keys("{F4}{TAB}a^s%x");
    EXPECT_TRUE(app->calc.open);
    EXPECT_EQ(below->keys, seen);
    EXPECT_EQ(line(), "");
}

TEST_F(Calculator, HistoryKeepsFiveHundred)
{
    app->open_calc(nullptr, "", "");
    app.keys("{UP}{DOWN}");  // nothing to browse
    EXPECT_EQ(app->calc.cursor, -1);
    for (int i = 1; i <= 501; ++i) app.keys(std::to_string(i) + "{ENTER}");
    ASSERT_EQ(app->calc.history.size(), 500u);
    EXPECT_EQ(app->calc.history.front().expression, "2");
    EXPECT_EQ(app->calc.history.back().expression, "501");

    app.keys("{UP}");
    EXPECT_EQ(app->calc.cursor, 499);
    EXPECT_EQ(line(), "501");
    EXPECT_FALSE(app->calc.shown);
    for (int i = 0; i < 600; ++i) app.keys("{UP}");
    EXPECT_EQ(app->calc.cursor, 0);
    EXPECT_EQ(line(), "2");
    app.keys("{DOWN}");
    EXPECT_EQ(line(), "3");
    app->calc.cursor = 499;
    app.keys("{DOWN}");
    EXPECT_EQ(app->calc.cursor, -1);
    EXPECT_EQ(line(), "");
    app.keys("77{DOWN}");  // not browsing: the line is cleared
    EXPECT_EQ(line(), "");
    app.keys("{UP}{ESC}");
    EXPECT_EQ(app->calc.cursor, -1);

    // The history outlives the panel.
    app.keys("{ESC}");
    EXPECT_FALSE(app->calc.open);
    app->open_calc(nullptr, "", "");
    app.keys("{UP}");
    EXPECT_EQ(line(), "501");
}

TEST_F(Calculator, ResultGoesIntoTheFormField)
{
    auto owned = std::make_unique<AmountForm>();
    AmountForm* form = owned.get();
    app->push(std::move(owned));

    app->open_calc(form, "amount", "");
    app.keys("1200*3+18{%}{ENTER}");
    EXPECT_FALSE(app->calc.open);
    EXPECT_EQ(app->calc.target, nullptr);
    EXPECT_EQ(app->calc.field, "");
    EXPECT_EQ(form->cells["amount"], "4248");
    EXPECT_EQ(form->focused, "amount");
    EXPECT_EQ(app->status_line.text, "Calculated: 1200*3+18% = 4,248.00");
    EXPECT_FALSE(app->status_line.error);

    // Enter on a blank line puts the newest result in.
    app->open_calc(form, "qty", "");
    app.keys("{ENTER}");
    EXPECT_EQ(form->cells["qty"], "4248");
    EXPECT_EQ(app->status_line.text, "Calculated: 4248 = 4,248.00");
    EXPECT_EQ(app->calc.history.back().expression, "4248");

    // A field the form no longer has: the panel closes, nothing is stored.
    app->status_line.text.clear();
    app->open_calc(form, "gone", "");
    app.keys("5{ENTER}");
    EXPECT_FALSE(app->calc.open);
    EXPECT_EQ(app->status_line.text, "");

    // The field's own check refuses: the key dispatcher shows it.
    app->open_calc(form, "small", "");
    app.keys("500{ENTER}");
    EXPECT_FALSE(app->calc.open);
    EXPECT_EQ(form->cells["small"], "");
    EXPECT_EQ(app->status_line.text, "Error: At most 100");
    EXPECT_TRUE(app->status_line.error);

    // A form that left the stack: the result only stays on the line.
    app->open_calc(form, "amount", "");
    app->pop();
    app.keys("2*2{ENTER}");
    EXPECT_TRUE(app->calc.open);
    EXPECT_EQ(line(), "4");

    // A screen that is no form: the same.
    app->open_calc(app->top(), "amount", "");
    app.keys("3*3{ENTER}");
    EXPECT_TRUE(app->calc.open);
    EXPECT_EQ(line(), "9");
}

TEST_F(Calculator, Painting)
{
    app->open_calc(nullptr, "", "");
    for (int i = 1; i <= 7; ++i) app.keys(std::to_string(i) + "*100{ENTER}");
    app.keys(std::string(300, '9'));  // far too wide: its end is shown
    plat::Canvas& plain = app.paint();
    const int top = plain.height() - 168;  // the Modern frame puts the panel at the bottom
    const int row2 = top + 28 + 20 + 10;   // the middle of the second history row
    EXPECT_EQ(plain.pixel(13, row2), Palette::soft);

    app.keys("{UP}{UP}{UP}{UP}{UP}{UP}");  // browsing the second oldest
    ASSERT_EQ(app->calc.cursor, 1);
    plat::Canvas& browsed = app.paint();
    EXPECT_EQ(browsed.pixel(13, row2), Palette::marked);
    EXPECT_EQ(browsed.pixel(13, top + 28 + 10), Palette::soft);
    EXPECT_EQ(calc_amount(216), "216.00");
    EXPECT_EQ(calc_amount(1234567.891), "12,34,567.89");
}

}
