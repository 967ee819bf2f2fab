// The money form with its bill table, a stored receipt, the expense form, the
// asset purchase and the head form painted offscreen in both colour sets at the
// largest and the smallest window. The pictures are written as PNG files into
// TAMSO_GALLERY_DIR when it is set, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/palette.h"
#include "platform/canvas.h"
#include "quick/money.h"
#include "tests/ui/modern/picture_checks.h"
#include "tests/ui/modern/entry_host.h"
#include "ui/modern/entry/head_form.h"
#include "ui/modern/home/sections.h"

namespace {

void shoot(const std::string& name, int w, int h, bool dark, const std::function<void(test::EntryHost&)>& open)
{
    apply_theme("Default", dark);
    {
        test::EntryHost host(w, h);
        host.app().section = "home";
        host.push(mui::open_section(host.app(), "home"));
        open(host);
        host.paint();
        EXPECT_TRUE(host.app().top()->is_modern());
        // A figure or a name cut to an ellipsis is what a user would see wrong.
        EXPECT_EQ(test::cut_figures_and_names(test::paint_and_cuts(host, name)), std::vector<std::string>{}) << name;
    }
    apply_theme("Default", false);
}

TEST(EntryGallery, PaintsInBothSetsAndSizes)
{
    const struct {
        const char* name;
        std::function<void(test::EntryHost&)> open;
    } screens[] = {
        {"money-bills", [](test::EntryHost& h) {
             h.books().meta_set("mcfg.payin.discount", "Yes");
             for (int i = 1; i <= 6; ++i) h.doc(h.p_one, 100.0 * i, std::to_string(i));
             mui::MoneyForm* f = h.money("in", 0, h.p_one);
             h.type("1500");
             f->form.focus_key("al_" + f->bills[0].name);
             for (int i = 0; i < 5; ++i) h.press(VK_RETURN);
             f->form.focus_key("mode");
         }},
        {"money-stored", [](test::EntryHost& h) {
             h.doc(h.p_one, 600, "12");
             quick::Money r;
             r.kind = "in";
             r.party = h.p_one;
             r.amount = 80000;
             r.account = h.bank_a;
             r.mode = "Bank Transfer";
             r.ref = "UTR 5521";
             r.date = 20250520;
             r.settlement = "invoice";
             r.bills = {{"Sale-12", 60000}};
             h.money("in", quick::save_money(h.books(), r));
         }},
        {"expense", [](test::EntryHost& h) {
             h.expense(false);
             h.type("Elec");
         }},
        {"asset", [](test::EntryHost& h) {
             mui::ExpenseForm* f = h.expense(true);
             f->form.find("head")->value = "Computer";
             f->form.find("amount")->value = "45000";
             f->form.find("rate")->value = "18";
             f->form.find("dep")->value = "40";
             f->form.focus_key("paid");
         }},
        {"head", [](test::EntryHost& h) {
             h.expense(false);
             mui::open_head_form(h.app(), true, "Furniture", nullptr);
         }},
    };
    for (const auto& s : screens)
        for (bool dark : {false, true})
            for (auto [w, hgt] : {std::pair{1366, 768}, std::pair{900, 600}}) {
                const std::string name = std::string(s.name) + (dark ? "-dark-" : "-light-") + std::to_string(w);
                SCOPED_TRACE(name);
                shoot(name, w, hgt, dark, s.open);
            }
}

// Twelve bills where the table shows a few of them, 1024 and 900 wide: the
// count stands in the head of the bill column.
TEST(EntryGallery, TwelveBillsInASmallTable)
{
    for (bool dark : {false, true})
        for (auto [w, hgt] : {std::pair{1024, 768}, std::pair{900, 600}}) {
            const std::string name = std::string("money-twelve") + (dark ? "-dark-" : "-light-") + std::to_string(w);
            SCOPED_TRACE(name);
            shoot(name, w, hgt, dark, [](test::EntryHost& h) {
                for (int i = 1; i <= 12; ++i) h.doc(h.p_one, 100.0 * i, std::to_string(i));
                mui::MoneyForm* f = h.money("in", 0, h.p_one);
                f->form.focus_key("al_" + f->bills[0].name);
                EXPECT_GT(f->bill_rows.count, f->bill_rows.visible);
            });
        }
}

}
