// The document form names the money of its payment lines by the way it goes:
// received on a sale and a purchase return, paid on a purchase and a sale
// return (money paid back), both while typed and once saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/window.h"
#include "quick/open_bills.h"
#include "util/money.h"
#include "tests/ui/modern/doc_host.h"

namespace {

using test::DocHost;

// Every text of one paint of the window.
std::vector<std::string> painted(DocHost& h)
{
    std::vector<std::string> out;
    plat::Canvas& c = h.app().window->canvas();
    c.watch_text([&out](const plat::TextDrawn& t) { out.emplace_back(t.text); });
    h.paint();
    c.watch_text(nullptr);
    return out;
}

bool drawn_starting(const std::vector<std::string>& texts, const std::string& start)
{
    for (const std::string& t : texts)
        if (t.rfind(start, 0) == 0)
            return true;
    return false;
}

TEST(DocMoneyWords, ReceivedOnSalesAndPurchaseReturnsPaidOnPurchasesAndSaleReturns)
{
    struct Case {
        const char* id;
        quick::Kind kind;
        const char* list;  // the voucher type of its list
        const char* heading;
        const char* word;
        const char* other;  // the word it must not use
    };
    const Case cases[] = {
        {"1 sale", quick::Kind::Sale, "Sales", "RECEIVED BY", "Received ", "Paid "},
        {"2 purchase", quick::Kind::Purchase, "Purchase", "PAID BY", "Paid ", "Received "},
        {"3 sale return", quick::Kind::SaleReturn, "Credit Note", "PAID BY", "Paid ", "Received "},
        {"4 purchase return", quick::Kind::PurchaseReturn, "Debit Note", "RECEIVED BY", "Received ", "Paid "},
    };
    const std::string amount = "\xE2\x82\xB9 400.00";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DocHost h;
        mui::DocForm* d = h.open(c.kind);
        ASSERT_NE(d, nullptr);
        h.pick_party(h.m.p_one);
        d->form.focus_key("i0");
        h.type("Widget");
        h.press(VK_RETURN);
        h.fill("p0", "1000");
        d->form.focus_key("pm0");
        h.type("Cash");
        h.press(VK_RETURN);
        h.fill("pa0", "400");
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(saved ? "saved" : "typed");
            if (saved) {
                h.press('S', false, true);
                const std::vector<quick::Txn> listed = quick::txn_list(h.app().books, 20250401, 20260331, c.list, 0);
                ASSERT_EQ(listed.size(), 1u) << h.app().status_line.text;
                d = h.open(c.kind, listed[0].voucher);
                ASSERT_NE(d, nullptr);
            }
            const std::vector<std::string> texts = painted(h);
            EXPECT_TRUE(drawn_starting(texts, c.heading));
            EXPECT_TRUE(drawn_starting(texts, c.word + amount)) << c.word + amount;
            EXPECT_FALSE(drawn_starting(texts, std::string(c.other) + "\xE2\x82\xB9"));
        }
    }
}

// A sale with a return set against it shows, on its own page, the pending amount the sale list
// and the bills receivable give: the return's credit settles the sale first.
TEST(DocMoneyWords, ASalesViewCountsAReturnSetAgainstIt)
{
    DocHost h;
    auto save = [&h](quick::Kind kind, const char* price) {
        mui::DocForm* d = h.open(kind);
        ASSERT_NE(d, nullptr);
        h.pick_party(h.m.p_one);
        d->form.focus_key("i0");
        h.type("Widget");
        h.press(VK_RETURN);
        h.fill("p0", price);
        h.press('S', false, true);
    };
    save(quick::Kind::Sale, "1000");
    save(quick::Kind::SaleReturn, "100");
    const std::vector<quick::Txn> listed = quick::txn_list(h.app().books, 20250401, 20270331, "Sales", 0);
    ASSERT_EQ(listed.size(), 1u) << h.app().status_line.text;
    ASSERT_GT(listed[0].pending, 0);
    ASSERT_LT(listed[0].pending, listed[0].amount);
    mui::DocForm* d = h.open(quick::Kind::Sale, listed[0].voucher);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(quick::doc_advance(h.app().books, listed[0].voucher, 99991231), listed[0].pending);
    const std::string want = "Pending \xE2\x82\xB9 " + fmt_amount(listed[0].pending);
    bool shown = false;
    for (const std::string& t : painted(h)) shown = shown || t.find(want) != std::string::npos;
    EXPECT_TRUE(shown) << want;
}

}
