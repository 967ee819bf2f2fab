// What a role may read while it works: the voucher screen keeps saved
// vouchers and balances from a role without "view_reports" (paging, repeat
// narration, picker figures, "Cur Bal"), and F12 options reach the company's
// meta only for a role that may alter the company.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/painter.h"
#include "cloud/users.h"
#include "core/voucher_io.h"
#include "platform/canvas.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/report_host.h"
#include "tests/ui/classic/voucher_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/vouchers/voucher_pickers.h"

namespace {

using test::item_row;
using test::VoucherHost;

// A role that may enter vouchers and nothing else.
const users::Role kClerk{"Counter Clerk", {"enter_vouchers"}, false};

// Logs the user in with the role; an empty role leaves the books without a login.
void log_in(App& app, const std::string& role)
{
    if (role.empty()) return;
    if (role == kClerk.name) users::save_role(app.books.db, "", kClerk);
    app.set_local_user("Asha", role);
}

// Every line of text the screen paints.
std::vector<std::string> painted_texts(Screen& s)
{
    plat::Canvas canvas(1366, 690);
    std::vector<std::string> out;
    canvas.watch_text([&out](const plat::TextDrawn& t) { out.emplace_back(t.text); });
    Painter p(canvas, 1.0);
    s.paint(p, Rect{0, 0, 1366, 690});
    canvas.watch_text(nullptr);
    return out;
}

bool any_holds(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

const Opt* row_of(const std::vector<Opt>& list, const std::string& label)
{
    for (const Opt& o : list)
        if (o.label == label) return &o;
    return nullptr;
}

struct VoucherCase {
    const char* id;
    std::string role;  // empty: no login
    bool reads;        // the role holds "view_reports"
};

const std::vector<VoucherCase> kVoucherCases = {
    {"1 no login", "", true},
    {"2 accountant", "accountant", true},
    {"3 clerk without view_reports", kClerk.name, false},
};

TEST(VoucherReadRight, PagingNarrationPickersAndBalances)
{
    for (const VoucherCase& c : kVoucherCases) {
        SCOPED_TRACE(c.id);
        VoucherHost h;
        Books& b = h.app.books;
        const int64_t ram = h.party("Ram Stores");
        const int64_t sales = b.ledger_by_name("Sales")->id;
        const int64_t widget = h.item("Widget", 12);
        h.exec("INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(" + std::to_string(widget) +
               ",(SELECT MIN(id) FROM godowns),'B1',3,100,30000)");
        int64_t saved[2] = {0, 0};
        for (int64_t& id : saved) {
            Voucher v =
                kit::voucher(b, "Sales", 20260415, {kit::line_of(ram, 150000), kit::line_of(sales, -150000)}, ram);
            v.narration = "Sold to Ram";
            id = save_voucher(b, v);
        }
        log_in(h.app, c.role);
        const std::string refusal = "Your role (Counter Clerk) cannot view reports in this company";

        // A new voucher: Page Up, Page Down and Ctrl+R.
        VoucherScreen* v = h.open("Sales");
        ASSERT_NE(v, nullptr);
        h.key(test::vk('R', true));
        EXPECT_EQ(v->narration_text, c.reads ? "Sold to Ram" : "");
        if (!c.reads) {
            EXPECT_EQ(h.app.status_line.text, refusal);
        }
        v->changed = false;
        h.key(test::vk(VK_NEXT));
        EXPECT_EQ(h.app.status_line.text, c.reads ? "This is a new voucher - Page Up opens the earlier ones" : refusal);
        h.key(test::vk(VK_PRIOR));
        if (c.reads) {
            ASSERT_NE(h.top_voucher(), nullptr);
            EXPECT_EQ(h.top_voucher()->voucher.id, saved[1]);
        } else {
            EXPECT_EQ(h.app.top(), v);
            EXPECT_FALSE(v->altering);
            EXPECT_EQ(h.app.status_line.text, refusal);
            EXPECT_TRUE(h.app.status_line.error);
        }
        h.app.pop();

        // A saved voucher opened as a drill-down does: it opens, but pages no further.
        h.app.push(make_voucher_screen(h.app, "", saved[0]));
        v = h.top_voucher();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->voucher.id, saved[0]);
        h.key(test::vk(VK_NEXT));
        ASSERT_NE(h.top_voucher(), nullptr);
        EXPECT_EQ(h.top_voucher()->voucher.id, c.reads ? saved[1] : saved[0]);
        if (!c.reads) {
            EXPECT_EQ(h.app.status_line.text, refusal);
        }
        h.app.pop();

        // The pickers: names, GSTIN, HSN and GST rate always; figures with the right only.
        v = h.open("Sales");
        ASSERT_NE(v, nullptr);
        const std::vector<Opt> ledgers = ledger_choices(*v, [](const Ledger&) { return true; });
        const Opt* party = row_of(ledgers, "Ram Stores");
        ASSERT_NE(party, nullptr);
        EXPECT_EQ(party->columns.at(1), c.reads ? "3,000.00 Dr" : "");
        const std::vector<Opt> items = v->item_choices();
        const Opt* item = row_of(items, "Widget");
        ASSERT_NE(item, nullptr);
        const std::vector<std::string> figures =
            c.reads ? std::vector<std::string>{"", "12%", "3 Nos", "100.00", "300.00"}
                    : std::vector<std::string>{"", "12%", "", "", ""};
        EXPECT_EQ(item->columns, figures);
        v->items = {item_row("Widget", "1", "100")};
        const std::vector<Opt> batches = batch_choices(*v, 0);
        const Opt* batch = row_of(batches, "B1");
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(batch->tag, c.reads ? "3 Nos" : "");

        // "Cur Bal" beside the party, painted only with the right.
        v->party_text = "Ram Stores";
        v->relayout();
        EXPECT_EQ(v->balance_text(ram).empty(), !c.reads);
        const std::vector<std::string> texts = painted_texts(*v);
        EXPECT_EQ(any_holds(texts, "Cur Bal"), c.reads);
        EXPECT_TRUE(any_holds(texts, "Ram Stores"));
    }
}

struct OptionsCase {
    const char* id;
    std::string role;
    bool kept;  // the role holds "alter_company"
};

const std::vector<OptionsCase> kOptionsCases = {
    {"1 no login", "", true},
    {"2 administrator", "admin", true},
    {"3 accountant", "accountant", false},
};

// Sets the Day Book's "Show Narration" through F12 and accepts the form.
void set_narration(test::ReportHost& r, const std::string& value)
{
    r.keys("{F12}");
    auto* f = dynamic_cast<FormEditor*>(r.app.top());
    ASSERT_NE(f, nullptr);
    f->values["narr"] = value;
    f->first_field();
    r.keys("^a");
}

TEST(ReportOptionsRight, KeptForTheCompanyOnlyWithAlterCompany)
{
    for (const OptionsCase& c : kOptionsCases) {
        SCOPED_TRACE(c.id);
        test::ReportHost r;
        r.sale(20260405, 10000);
        log_in(r.app, c.role);
        ReportScreen* rs = r.open("daybook");
        ASSERT_NE(rs, nullptr);
        EXPECT_FALSE(rs->query.narr);
        set_narration(r, "Yes");
        EXPECT_EQ(r.top(), rs);
        EXPECT_TRUE(rs->query.narr);  // applies now either way
        EXPECT_EQ(r.app.books.meta_get("cfg.report.daybook.narr", "unset"), c.kept ? "Yes" : "unset");
        EXPECT_EQ(r.status(), c.kept ? "Configuration saved"
                                     : "Options applied for this session only (not kept for the company)");
        EXPECT_FALSE(r.app.status_line.error);

        // Another Day Book of this session, and the form, see the answer; other kinds do not.
        r.app.pop();
        rs = r.open("daybook");
        EXPECT_TRUE(rs->query.narr);
        r.keys("{F12}");
        auto* f = dynamic_cast<FormEditor*>(r.app.top());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->values["narr"], "Yes");
        r.keys("{ESC}");
        r.app.pop();
        EXPECT_FALSE(r.open("ledger")->query.narr);
        r.app.pop();

        // Closing the company forgets what was not kept.
        const std::string path = r.app.books.path;
        r.app.close_company();
        r.app.open_company(path);
        log_in(r.app, c.role);
        EXPECT_EQ(r.open("daybook")->query.narr, c.kept);
        r.app.pop();
    }
}

TEST(ReportOptionsRight, KeepingLaterReplacesTheSessionAnswer)
{
    test::ReportHost r;
    log_in(r.app, "accountant");
    ReportScreen* rs = r.open("daybook");
    set_narration(r, "Yes");
    EXPECT_TRUE(rs->query.narr);
    // The administrator logs in without the company closing and keeps "No".
    log_in(r.app, "admin");
    set_narration(r, "No");
    EXPECT_EQ(r.app.books.meta_get("cfg.report.daybook.narr", "unset"), "No");
    EXPECT_FALSE(rs->query.narr);
    EXPECT_EQ(r.app.screen_option("report.daybook", "narr", "?"), "No");
}

}

namespace {

// The voucher screen's F12 follows the same rule: a sales voucher's first
// option is kept for the company only by a role that may alter it.
TEST(VoucherOptionsRight, KeptForTheCompanyOnlyWithAlterCompany)
{
    for (const OptionsCase& c : kOptionsCases) {
        SCOPED_TRACE(c.id);
        VoucherHost h;
        log_in(h.app, c.role);
        VoucherScreen* v = h.open("Sales");
        ASSERT_NE(v, nullptr);
        const std::string prefix = v->options_prefix();
        ASSERT_FALSE(v->options().empty());
        const ConfigOpt first = v->options().front();
        const std::string other = h.app.screen_option(prefix, first.key, first.def) == "Yes" ? "No" : "Yes";
        h.keys("{F12}");
        auto* f = dynamic_cast<FormEditor*>(h.app.top());
        ASSERT_NE(f, nullptr);
        f->values[first.key] = other;
        f->first_field();
        h.keys("^a");
        EXPECT_EQ(h.app.top(), v);
        EXPECT_EQ(h.app.screen_option(prefix, first.key, "?"), other);  // applies now either way
        EXPECT_EQ(h.app.books.meta_get("cfg." + prefix + "." + first.key, "unset"), c.kept ? other : "unset");
    }
}

}
