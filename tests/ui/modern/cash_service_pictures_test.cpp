// Cash & Bank, Fixed Assets, the service jobs list, the job form, the transfer
// pop-up and the journal screen painted offscreen in both colour sets over a
// small company. The pictures are written as PNG files into TAMSO_GALLERY_DIR
// when it is set, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/palette.h"
#include "core/voucher_io.h"
#include "platform/canvas.h"
#include "quick/extras.h"
#include "quick/jobs.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/service/job_form.h"

namespace {

// Ledger ids of the sample company, returned by fill() so that a picture can refer to the accounts
// it shows.
struct Books5 {
    int64_t cash, bank, od, staff, rent, ravi, van, sales;
};

// Fills an empty company with ledgers, then vouchers, then service jobs. The order matters:
// vouchers need the ledger ids, and the pictures below open voucher 27 and job 1 by their place in
// this sequence.
Books5 fill(::Books& b)
{
    auto ledger = [&](const std::string& name, const std::string& group, int64_t opening) {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name(group)->id;
        l.opening = opening;
        // Just the ledger in the Bank Accounts group gets an account number; the overdraft has
        // another group and stays without one.
        l.bank_acno = group == "Bank Accounts" ? "50100012345678" : "";
        return b.save_ledger(l);
    };
    Books5 k{};
    k.cash = b.ledger_by_name("Cash")->id;
    k.bank = ledger("HDFC Current", "Bank Accounts", 12500000);
    // A negative opening is a credit balance, here 3,000.00 owed to the bank.
    k.od = ledger("SBI Overdraft", "Bank OD A/c", -300000);
    k.staff = ledger("Shop Boy Float", "Loans & Advances (Asset)", 0);
    // The staff mark is set by ledger id, so the ledger has to be saved first.
    quick::set_staff_account(b, k.staff, true);
    k.rent = ledger("Shop Rent", "Indirect Expenses", 0);
    k.ravi = ledger("Ravi Traders", "Sundry Debtors", 0);
    k.van = ledger("Delivery Van", "Fixed Assets", 65000000);
    k.sales = ledger("Counter Sales", "Sales Accounts", 0);
    auto save = [&](const char* type, int32_t date, std::vector<Entry> e) {
        Voucher v = kit::voucher(b, type, date, std::move(e));
        save_voucher(b, v);
    };
    // Twelve rounds of two vouchers make numbers 1 to 24. Dates are plain yyyymmdd integers, so
    // adding i works only inside a month: the payments run from 20250515 to 20250526.
    for (int i = 0; i < 12; ++i) {
        save("Receipt", 20250501 + i, {kit::line_of(k.bank, 150000 + i * 1000), kit::line_of(k.sales, -150000 - i * 1000)});
        save("Payment", 20250515 + i, {kit::line_of(k.rent, 25000), kit::line_of(k.bank, -25000)});
    }
    save("Contra", 20250601, {kit::line_of(k.cash, 500000), kit::line_of(k.bank, -500000)});
    save("Journal", 20250602, {kit::line_of(k.staff, 200000), kit::line_of(k.cash, -200000)});
    // The 27th voucher, which the journal picture opens. It has one debit of 1,000.00 and two
    // credits, 600.00 and 400.00, so the form shows more than a simple pair.
    save("Journal", 20250603, {kit::line_of(k.rent, 100000), kit::line_of(k.cash, -60000), kit::line_of(k.bank, -40000)});
    const char* people[] = {"Asha Nair", "Bala Krishnan", "Chitra Rao", "Dev Mehta", "Esha Gupta"};
    const char* statuses[] = {"Open", "In Progress", "Waiting for Parts", "Done", "Cancelled"};
    // One job for each status, so the list picture shows them all side by side.
    for (int i = 0; i < 5; ++i) {
        quick::Job j;
        j.date = 20250601 + i;
        j.customer = people[i];
        // Keeps the phone at ten digits: 98450 followed by 11111, 22222 and so on up to 55555.
        j.phone = "98450" + std::to_string(11111 * (i + 1));
        j.product = i % 2 ? "Mixer Grinder" : "LED TV 32\"";
        j.serial = i % 2 ? "" : "SN-" + std::to_string(4400 + i);
        j.problem = "Not powering on";
        j.assigned = i > 0 ? "Mohan" : "";
        j.status = statuses[i];
        // Charges of 350.00 go to the fourth job alone, the one with the status "Done".
        j.charges = i == 3 ? 35000 : 0;
        quick::save_job(b, j, "admin");
    }
    // Job 1 is read back and saved again with a new status, so that its history has a change to
    // show besides the opening line.
    quick::Job j = quick::load_job(b, 1);
    j.status = "In Progress";
    j.assigned = "Mohan";
    quick::save_job(b, j, "admin");
    return k;
}

// Takes one picture: sets the colours, builds a fresh company, lets `open` bring up the screen,
// and paints it. Without TAMSO_GALLERY_DIR it still paints, so the drawing code runs in an
// ordinary test run as well.
void shoot(const std::string& name, bool dark, const std::function<void(test::ModernHost&, const Books5&)>& open)
{
    apply_theme("Default", dark);
    {
        // The inner block destroys the host before the theme is changed back.
        test::ModernHost host;
        const Books5 k = fill(host.app().books);
        open(host, k);
        host.paint();
        if (const char* dir = std::getenv("TAMSO_GALLERY_DIR")) {
            EXPECT_TRUE(host.t.paint().save_png(std::string(dir) + "/" + name + (dark ? "-dark" : "-light") + ".png"));
        }
    }
    // The theme outlives this call, so the light set is restored for whatever test runs next.
    apply_theme("Default", false);
}

TEST(CashServicePictures, PaintInBothSets)
{
    // Makes an opener for a section. The inner lambda keeps the bare pointer, which is fine for
    // the string literals passed here.
    auto section = [](const char* key) {
        return [key](test::ModernHost& h, const Books5&) {
            h.app().section = key;
            h.push(mui::open_section(h.app(), key));
        };
    };
    for (bool dark : {false, true}) {
        shoot("cash-bank", dark, [&](test::ModernHost& h, const Books5& k) {
            section("cashbank")(h, k);
            auto* s = dynamic_cast<mui::MScreen*>(h.app().top());
            int x = 0, y = 0;
            // The click point is found by the card's label, so the picture does not depend on the
            // layout. A failed assert leaves just this lambda, and shoot() goes on to paint.
            ASSERT_TRUE(s->labelled_point("HDFC Current", x, y));
            s->click(x, y);
        });
        shoot("assets", dark, [&](test::ModernHost& h, const Books5& k) {
            section("assets")(h, k);
            dynamic_cast<mui::MScreen*>(h.app().top())->form.find("period")->value = "All";
            // reload() drops what was loaded under the old period; the paint in shoot() then reads
            // the rows again with "All".
            h.app().top()->reload();
        });
        shoot("jobs", dark, [&](test::ModernHost& h, const Books5& k) {
            section("service")(h, k);
            // The list starts on pending jobs, which would leave the done and cancelled ones out
            // of the picture.
            dynamic_cast<mui::MScreen*>(h.app().top())->form.find("status")->value = "All";
            h.app().top()->reload();
        });
        shoot("job-form", dark, [&](test::ModernHost& h, const Books5& k) {
            section("service")(h, k);
            h.app().push(std::make_unique<mui::JobForm>(h.app(), 1));
        });
        shoot("transfer", dark, [&](test::ModernHost& h, const Books5& k) {
            section("cashbank")(h, k);
            // Id 0 opens an empty form, here as a transfer; the journal picture below passes false
            // and an existing voucher.
            mui::open_journal(h.app(), true, 0);
        });
        shoot("journal", dark, [&](test::ModernHost& h, const Books5& k) {
            section("cashbank")(h, k);
            mui::open_journal(h.app(), false, 27);
        });
    }
}

}
