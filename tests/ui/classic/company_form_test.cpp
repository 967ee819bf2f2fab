// The company form: creation through keys (refusals create nothing; a name
// alone gives the defaults; the features offer), alteration of particulars
// and the dates question with its counts, the change rules and the fill
// from fetched details.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/company.h"
#include "core/db.h"
#include "tests/kit/errors.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/company/company_form.h"
#include "ui/classic/company/features_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/gst/gstin_fetch.h"

namespace fs = std::filesystem;

namespace {

using test::MenusHost;

// The app owns the form once it is pushed. The returned pointer is borrowed and must not be used
// after the form is accepted or popped.
FormEditor* push_form(MenusHost& h, bool alter)
{
    h.app.push(make_company_form(h.app, alter));
    return h.top_as<FormEditor>();
}

TEST(CompanyForm, CreationRefusalsCreateNothing)
{
    MenusHost h;
    struct Case {
        std::string name, gstin, fy, bb, message;
    };
    // The GSTIN cases fail one step later each time: 14 characters, then 15 with a wrong last
    // character (0 would be right), then a valid number whose code 27 disagrees with the form's
    // state. The dates cases are books a year before the financial year, and an empty books date.
    const Case cases[] = {
        {"", "", "", "", "Name cannot be blank"},
        {"Acme", "08AABCT1234A1Z", "", "", "GSTIN/UIN has 15 characters"},
        {"Acme", "08AABCT1234A1Z1", "", "", "GSTIN is invalid (check digit mismatch)"},
        {"Acme", "27AAPFU0939F1ZV", "", "", "GSTIN 27... is of Maharashtra, but the state is Rajasthan - check the GSTIN or change the state first"},
        {"Acme", "", "1-4-27", "1-4-26", "Books cannot begin before the financial year"},
        {"Acme", "", "1-4-26", "", "Enter valid dates"},
    };
    for (const Case& c : cases) {
        FormEditor* f = push_form(h, false);
        ASSERT_NE(f, nullptr);
        // Values written straight into the map do not run on_change. That is why the state stays
        // Rajasthan beside a GSTIN of code 27 and the mismatch can be reported.
        f->values["name"] = c.name;
        f->values["gstin"] = c.gstin;
        if (!c.fy.empty()) f->values["fy"] = c.fy;
        // Tests fy, not bb, on purpose: a case with a year but no books date must blank the field,
        // while a case without a year keeps the form's default dates.
        if (!c.fy.empty()) f->values["bb"] = c.bb;
        h.keys("^a");
        EXPECT_EQ(f->error_text, c.message);
        EXPECT_EQ(h.app.top(), f);
        h.app.pop();
    }
    // Checked after all the cases, so one refused form that still made a company or the first
    // numbered folder would show.
    EXPECT_TRUE(list_companies(h.app.settings.data_dir).empty());
    EXPECT_FALSE(fs::exists(h.app.settings.data_dir + "/10000"));
}

TEST(CompanyForm, CreationByKeysOpensAndOffersFeatures)
{
    MenusHost h;
    FormEditor* f = push_form(h, false);
    EXPECT_EQ(f->title(), "Company Creation");
    EXPECT_EQ(f->values["dir"], h.app.settings.data_dir);
    EXPECT_EQ(f->values["fy"], "1-Apr-26");
    EXPECT_EQ(f->values["maintain"], "Accounts with Inventory");
    h.keys("Acme Traders{ENTER}");
    EXPECT_EQ(f->values["mailing"], "Acme Traders");  // copied from the name
    // The Enters step down to the e-mail field. The two addresses come back trimmed, in lower case
    // and joined with a comma, whatever separator and case were typed.
    h.keys("{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER} a@b.in ; X@Y.com{ENTER}^a");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.status_line.text, "Company created: Acme Traders");
    EXPECT_EQ(h.app.books.path, h.app.settings.data_dir + "/10000/books.db");
    const CompanyInfo& c = h.app.books.info;
    EXPECT_EQ(c.name, "Acme Traders");
    EXPECT_EQ(c.state, "Rajasthan");
    EXPECT_EQ(c.country, "India");
    EXPECT_EQ(c.email, "a@b.in, x@y.com");
    EXPECT_EQ(c.fy_from, 20260401);
    EXPECT_EQ(c.books_from, 20260401);
    EXPECT_TRUE(c.f_inventory);
    // Yes to the offer that follows the creation must bring up the features form.
    h.keys("y");
    EXPECT_NE(h.top_as<FeatForm>(), nullptr);
}

TEST(CompanyForm, ChangeRulesAndFill)
{
    MenusHost h;
    FormEditor* f = push_form(h, false);
    // The handler is called by hand, because setting a value does not call it. When the year start
    // moves to 1-Apr-25, the books beginning moves with it.
    f->on_change(*f, "fy");
    f->values["fy"] = "1-Apr-25";
    f->on_change(*f, "fy");
    EXPECT_EQ(f->values["bb"], "1-Apr-25");
    EXPECT_EQ(f->values["state"], "Rajasthan");
    // The State follows the GSTIN's state code, over the State the form opened with,
    // as a party's does; a code of no state changes nothing.
    f->values["gstin"] = "27AAPFU0939F1ZV";
    f->on_change(*f, "gstin");
    EXPECT_EQ(f->values["state"], "Maharashtra");
    f->values["state"] = "Goa";
    f->values["gstin"] = "99AAPFU0939F1ZV";
    f->on_change(*f, "gstin");
    EXPECT_EQ(f->values["state"], "Goa");
    f->values["state"] = "";
    f->values["gstin"] = "27AAPFU0939F1ZV";
    f->on_change(*f, "gstin");
    EXPECT_EQ(f->values["state"], "Maharashtra");

    // With no trade name the legal name serves as both name and mailing name, and for a
    // proprietorship it is the proprietor's name too.
    GstinDetails d;
    d.gstin = "27AAPFU0939F1ZV";
    d.legal_name = "Ravi Kumar";
    d.trade_name = "";
    d.constitution = "Proprietorship";
    d.taxpayer_type = "Composition";
    d.city = "Pune";
    company_form_fill(*f, d);
    EXPECT_EQ(f->values["name"], "Ravi Kumar");
    EXPECT_EQ(f->values["mailing"], "Ravi Kumar");
    EXPECT_EQ(f->values["prop"], "Ravi Kumar");
    EXPECT_EQ(f->values["regtype"], "Composition");
    EXPECT_EQ(f->values["city"], "Pune");
    EXPECT_TRUE(f->changed);
    EXPECT_EQ(f->focused_id, "name");
    h.keys("^a");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.books.info.gst_reg_type, "Composition");  // taken on creation
    // The PAN was not entered: it is characters 3 to 12 of the GSTIN, so 27AAPFU0939F1ZV gives
    // AAPFU0939F.
    EXPECT_EQ(h.app.books.info.pan, "AAPFU0939F");
}

TEST(CompanyForm, AlterationAndTheDatesQuestion)
{
    MenusHost h;
    h.open_new_company("Test Traders");
    Books& b = h.app.books;
    // Dated 10 April, 20 April and 1 May, so that books beginning on 15 April leave exactly one
    // voucher before them.
    sql_exec(b.db, "INSERT INTO vouchers(vtype,date,number) VALUES((SELECT id FROM vtypes WHERE name='Journal'),20260410,'1'),"
                   "((SELECT id FROM vtypes WHERE name='Journal'),20260420,'2'),"
                   "((SELECT id FROM vtypes WHERE name='Journal'),20260501,'3')");

    FormEditor* f = push_form(h, true);
    EXPECT_EQ(f->title(), "Company Alteration");
    EXPECT_EQ(f->fields[0].key, "name");  // no Directory field
    ASSERT_EQ(f->keys.size(), 2u);
    EXPECT_EQ(f->keys[0].caption, "Delete Company");
    f->values["address"] = "12 MG Road";
    f->values["gstin"] = "08AABCT1234A1Z0";
    h.keys("^a");
    EXPECT_EQ(h.app.status_line.text, "Company altered");
    EXPECT_EQ(b.meta_get("address", ""), "12 MG Road");
    EXPECT_EQ(b.info.pan, "AABCT1234A");
    EXPECT_EQ(b.info.gst_reg_type, "Regular");

    // The accepted form has closed, so a new one is pushed and f is set again before any further
    // use.
    f = push_form(h, true);
    f->values["bb"] = "15-4-26";
    h.keys("^a");
    EXPECT_EQ(h.top_title(), "Dates change all data (3 vouchers) - 1 fall before books beginning. Continue?");
    // Nothing may be written while the question is open; the date must still be the old one here
    // and after a no.
    EXPECT_EQ(b.info.books_from, 20260401);
    h.keys("n");
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(b.info.books_from, 20260401);
    // A no is not remembered, so the same accept asks again.
    h.keys("^a");
    auto* box = h.app.top();
    ASSERT_NE(box, f);
    h.keys("y");
    EXPECT_EQ(b.info.books_from, 20260415);
    // The new date must reach the stored meta row as well as the info held in memory.
    EXPECT_EQ(b.meta_get("books_from", ""), "20260415");
    EXPECT_EQ(h.top_title(), "Home");
}

TEST(CompanyForm, DatesQuestionAskedOncePerForm)
{
    MenusHost h;
    h.open_new_company("Test Traders");
    Books& b = h.app.books;
    sql_exec(b.db, "INSERT INTO vouchers(vtype,date,number) VALUES((SELECT id FROM vtypes WHERE name='Journal'),20260410,'1'),"
                   "((SELECT id FROM vtypes WHERE name='Journal'),20260420,'2')");
    FormEditor* f = push_form(h, true);
    // Both dates go back a year, so no voucher falls before the books and the question leaves out
    // its second part.
    f->values["fy"] = "1-4-25";
    f->values["bb"] = "1-4-25";
    f->values["name"] = "";
    h.keys("^a");
    EXPECT_EQ(f->error_text, "Name cannot be blank");  // checks come before the question
    f->values["name"] = "Test Traders";
    h.keys("^a");
    EXPECT_EQ(h.top_title(), "Dates change all data (2 vouchers). Continue?");
    h.keys("y");
    EXPECT_EQ(b.info.fy_from, 20250401);
    EXPECT_EQ(b.info.books_from, 20250401);

    // A failure of the re-run lands on the form; a later accept does not ask again.
    f = push_form(h, true);
    f->values["bb"] = "1-5-25";
    f->values["phone"] = "12ab";
    h.keys("^a");
    EXPECT_EQ(f->error_text, "Phone / mobile can have only digits");
    f->values["phone"] = "";
    // The trigger aborts updates of meta, so the save fails after the yes. Being TEMP, it belongs
    // to this connection and is not written into the company's file.
    sql_exec(b.db, "CREATE TEMP TRIGGER stop BEFORE UPDATE ON meta BEGIN SELECT RAISE(ABORT,'disk full'); END");
    h.keys("^a");
    ASSERT_NE(h.app.top(), f);
    h.keys("y");
    EXPECT_NE(f->error_text.find("disk full"), std::string::npos) << f->error_text;
    EXPECT_EQ(h.app.top(), f);
    sql_exec(b.db, "DROP TRIGGER stop");
    // The yes given before the failure still counts on this form, so the accept goes straight
    // through to Home.
    h.keys("^a");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_EQ(b.info.books_from, 20250501);

}

}
