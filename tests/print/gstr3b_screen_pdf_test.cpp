// The GSTR-3B report on screen and FORM GSTR-3B on paper set the tax off alike: for a
// month with reverse charge, a purchase return and credit of every head, the screen's
// "Tax payable", "Paid through ITC" and "Tax paid in cash" lines read, head by head, what
// table 6 of the form prints.
#include <gtest/gtest.h>

#include "gst/gstr3b.h"
#include "print/gstr3b_pdf.h"
#include "reports/run.h"
#include "tests/kit/gst_month.h"

#include <array>

namespace {

class TextPage : public Page {
public:
    struct Drawn {
        int page;
        double y;
        std::string text;
        bool bold;
    };
    std::vector<Drawn> texts;
    int pages = 0;

    void begin_page() override { ++pages; }
    void end_page() override {}
    void text(double, double y, const std::string& t, bool bold, double, bool) override
    {
        texts.push_back({pages, y, t, bold});
    }
    void line(double, double, double, double, double) override {}
    void fill_rect(double, double, double, double, int) override {}
    double text_width(const std::string& t, bool, double size) override { return 0.5 * size * double(t.size()); }
    void image(double, double, double, double, const std::string&) override {}

    // The texts after the last plain (not bold) label, on its line.
    std::vector<std::string> row(const std::string& label) const
    {
        const Drawn* at = nullptr;
        for (const Drawn& d : texts)
            if (d.text == label && !d.bold) at = &d;
        std::vector<std::string> out;
        if (!at) return out;
        for (const Drawn& d : texts)
            if (d.page == at->page && d.y == at->y && &d != at) out.push_back(d.text);
        return out;
    }
};

TEST(Gstr3bScreenAndPdf, TaxPayableIsSetOffAlike)
{
    kit::GstCompany g;
    kit::GstMonth month(g, true);
    // Credit of every head beyond what some heads owe, so credit crosses heads.
    g.post({.type = "Purchase", .date = 20260420, .party = g.pune_supplier, .items = {{g.fan, 20000000, 100}},
            .number = "P-4"});

    RQuery q;
    q.kind = "gstr3b";
    q.from = 20260401;
    q.to = 20260430;
    const RTable screen = run_report(g.books(), q);
    ASSERT_EQ(screen.sections.size(), 1u);
    auto line = [&](const std::string& start) -> std::vector<std::string> {
        for (const RRow& r : screen.sections[0].rows)
            if (!r.cells.empty() && r.cells[0].starts_with(start)) return r.cells;
        return {};
    };
    const std::array<std::vector<std::string>, 3> rows = {
        line("Tax payable  (3.1(a) + 3.1(d))"), line("Paid through ITC"), line("Tax paid in cash")};
    for (const auto& r : rows) ASSERT_EQ(r.size(), 6u);

    TextPage pdf;
    gstr3b_pdf(pdf, g.books(), gstr3b_compute(g.books(), q.from, q.to));
    const std::array<const char*, 4> heads = {"Integrated Tax", "Central Tax", "State/UT Tax", "Cess"};
    bool crossed = false;
    for (size_t h = 0; h < 4; ++h) {
        SCOPED_TRACE(heads[h]);
        std::vector<std::string> on_screen;
        for (const auto& r : rows)
            if (!r[2 + h].empty()) on_screen.push_back(r[2 + h]);
        EXPECT_EQ(pdf.row(heads[h]), on_screen);
        EXPECT_FALSE(rows[0][2 + h].empty()) << "every head has tax payable in this month";
        crossed = crossed || rows[2][2 + h].empty();
    }
    EXPECT_TRUE(crossed) << "some head is paid wholly through credit";
    // Reverse-charge tax is paid in cash whatever the credit.
    EXPECT_FALSE(rows[2][3].empty());
}

}
