// The calculator over a Classic form: Alt+C on an amount field opens it for that
// field, and Enter puts the result in as if typed, checked and stored.
#include <gtest/gtest.h>

#include "tests/kit/app_kit.h"
#include "ui/classic/framework/form_editor.h"

namespace {

TEST(CalculatorOnAForm, ResultFillsTheAmountField)
{
    kit::OffscreenApp app;
    app->settings.sounds = false;
    auto owned = std::make_unique<FormEditor>();
    FormEditor* form = owned.get();
    form->title_text = "Payment";
    form->add("party", "Party", CELL_TEXT, 0);
    form->add("amt", "Amount", CELL_AMOUNT, 0);
    form->add("note", "Note", CELL_TEXT, 0);
    app->push(std::move(owned));
    form->relayout();
    form->focus("amt");

    app.keys("%c");
    ASSERT_TRUE(app->calc.open);
    EXPECT_EQ(app->calc.target, form);
    EXPECT_EQ(app->calc.field, "amt");
    app.keys("1200*3+18{%}{ENTER}");
    EXPECT_FALSE(app->calc.open);
    EXPECT_EQ(form->values["amt"], "4248");
    EXPECT_EQ(app->status_line.text, "Calculated: 1200*3+18% = 4,248.00");
    EXPECT_EQ(form->focused_id, "note");  // stored and moved on, as Enter does
}

}
