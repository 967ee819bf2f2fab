// The features form: its values on a company with no switches stored, the
// show-if rules, the GST pop-up opened from its field, the PAN check, and
// an accept that writes the record, the switches and the tax ledgers
// together or nothing at all.
#include <gtest/gtest.h>

#include "core/db.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/company/features_form.h"
#include "ui/classic/company/gst_details_form.h"

namespace {

using test::MenusHost;

// Placement is worked out afresh on each call, so a value changed just before is already reflected
// in the keys returned. The null argument means the bottom position is not wanted.
std::vector<std::string> visible(FormEditor& f)
{
    std::vector<std::string> keys;
    for (const PlacedField& p : f.place_fields(nullptr)) keys.push_back(p.field->key);
    return keys;
}

bool shows(FormEditor& f, const std::string& key)
{
    for (const std::string& k : visible(f))
        if (k == key) return true;
    return false;
}

// The app's screen stack owns the form, so the pointer is borrowed and holds only until the form
// is popped. It is null when the top screen is not a FeatForm, and the layout is then skipped.
FeatForm* open_features(MenusHost& h)
{
    h.app.push(make_features(h.app));
    FeatForm* f = h.top_as<FeatForm>();
    if (f) f->relayout();
    return f;
}

TEST(FeaturesForm, DefaultsOfACompanyWithNothingStored)
{
    MenusHost h;
    h.open_new_company();
    // An underscore in LIKE matches any one character, so it is escaped to be taken literally; a
    // bare 'f_%' would also delete keys that merely begin with f. The doubled backslash in C++
    // reaches SQL as one.
    sql_exec(h.app.books.db, "DELETE FROM meta WHERE k LIKE 'f\\_%' ESCAPE '\\' OR k LIKE 'inv\\_%' ESCAPE '\\'");
    FeatForm* f = open_features(h);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Company Features - Test Traders");
    EXPECT_TRUE(f->side_buttons().empty());
    std::string off;
    // The expected string relies on the values being walked in key order, and each key adds a
    // trailing space, the last one included.
    for (const auto& [k, v] : f->values)
        if (v == "No") off += k + " ";
    EXPECT_EQ(off, "discount gstset inv_discount inv_freight inv_labour tcs tds toby ");
    EXPECT_EQ(f->values["gstinfo"], "Regular  (no GSTIN)  Rajasthan");
    EXPECT_EQ(f->label_width, 400);
    EXPECT_EQ(f->right_x, 520);
}

TEST(FeaturesForm, SwitchesShowAndHideAtOnce)
{
    MenusHost h;
    h.open_new_company();
    FeatForm* f = open_features(h);
    EXPECT_TRUE(shows(*f, "godowns"));
    EXPECT_FALSE(shows(*f, "tan"));
    // The value is set directly, without a keystroke or a new layout, so the checks below depend
    // on the show-if rules reading the current values.
    f->values["inventory"] = "No";
    for (const char* k : {"godowns", "batches", "orders", "tracking", "rejections", "discount"}) EXPECT_FALSE(shows(*f, k)) << k;
    f->values["gst"] = "No";
    for (const char* k : {"gstset", "gstinfo", "rcm", "eco", "inv_cgst", "inv_sgst", "inv_igst"}) EXPECT_FALSE(shows(*f, k)) << k;
    // The cess switch does not follow the GST switch, unlike the three tax switches above.
    EXPECT_TRUE(shows(*f, "inv_cess"));
    f->values["tcs"] = "Yes";
    EXPECT_TRUE(shows(*f, "tan"));
}

TEST(FeaturesForm, GstPopupFromTheFieldAndStoredOnAccept)
{
    MenusHost h;
    h.open_new_company();
    FeatForm* f = open_features(h);
    f->focus("gstset");
    h.keys("y");  // a Yes/No field takes the letter at once
    EXPECT_EQ(h.top_title(), "Company GST Details");
    // The letter opened the pop-up instead of being stored, so the field can open it again later.
    EXPECT_EQ(f->values["gstset"], "No");
    // Composition from 1 July, then the GSTIN.
    h.keys("{ENTER}Composition{ENTER}1-7-26{ENTER}2{ENTER}08aabct1234a1z0{ENTER}{ENTER}{ENTER}");
    EXPECT_EQ(h.app.top(), f);
    // The GSTIN was typed in small letters and comes back in capitals.
    EXPECT_EQ(f->values["gstinfo"], "Composition  08AABCT1234A1Z0  Rajasthan");
    EXPECT_EQ(h.app.books.info.gstin, "");  // not before the features form is accepted
    // Small letters and a space are accepted here: the stored PAN below is AABCT1234A.
    f->values["pan"] = "aabct 1234a";
    f->values["billwise"] = "No";
    h.keys("^a");
    EXPECT_EQ(h.app.status_line.text, "Features saved");
    Books& b = h.app.books;
    EXPECT_EQ(b.meta_get("gstin", ""), "08AABCT1234A1Z0");
    EXPECT_EQ(b.meta_get("gst_reg_type", ""), "Composition");
    // Entries are joined by semicolons, each a start date, a bar and the type. The earlier type
    // starts at 0, and 1-7-26 becomes 20260701.
    EXPECT_EQ(b.meta_get("gst_reg_hist", ""), "0|Regular;20260701|Composition");
    EXPECT_EQ(b.meta_get("gst_comp_rate", ""), "2");
    EXPECT_EQ(b.meta_get("pan", ""), "AABCT1234A");
    EXPECT_EQ(b.meta_get("f_billwise", ""), "0");
    EXPECT_EQ(b.meta_get("f_costcentre", ""), "0");  // as the new company had it
    EXPECT_EQ(b.meta_get("f_party_bal", ""), "1");
    EXPECT_EQ(b.meta_get("inv_labour", ""), "0");

    // Accepting again with the type unchanged leaves the history alone.
    f = open_features(h);
    h.keys("^a");
    EXPECT_EQ(b.meta_get("gst_reg_hist", ""), "0|Regular;20260701|Composition");
}

TEST(FeaturesForm, PanCheck)
{
    MenusHost h;
    h.open_new_company();
    // One character short, a digit among the first five letters, and a digit where the last letter
    // belongs.
    for (const char* pan : {"AABCT1234", "AAB1T1234A", "AABCT12345"}) {
        FeatForm* f = open_features(h);
        f->values["pan"] = pan;
        h.keys("^a");
        EXPECT_EQ(f->error_text, "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)") << pan;
        // A refused accept leaves the form open, so it is removed before the next round opens a
        // new one.
        h.app.pop();
    }
    FeatForm* f = open_features(h);
    f->values["pan"] = "";
    h.keys("^a");
    EXPECT_EQ(h.app.status_line.text, "Features saved");
    (void)f;
}

TEST(FeaturesForm, AcceptIsAllOrNothing)
{
    MenusHost h;
    h.open_new_company();
    Books& b = h.app.books;
    const int64_t ledgers = b.db.scalar_int("SELECT COUNT(*) FROM ledgers");
    // The fallback "missing" tells an absent key from a stored value, so the later comparison also
    // notices a key that the failed accept left behind.
    const std::string labour = b.meta_get("inv_labour", "missing");
    FeatForm* f = open_features(h);
    f->values["inv_labour"] = "Yes";   // needs a new ledger
    f->values["billwise"] = "No";
    f->values["cin"] = "U12345";
    // The ledger insert fails after the record and the switches were written.
    sql_exec(b.db, "CREATE TEMP TRIGGER stop BEFORE INSERT ON ledgers BEGIN SELECT RAISE(ABORT,'no room'); END");
    h.keys("^a");
    EXPECT_NE(f->error_text.find("no room"), std::string::npos) << f->error_text;
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(b.meta_get("f_billwise", "missing"), "1");
    EXPECT_EQ(b.meta_get("inv_labour", "missing"), labour);
    EXPECT_EQ(b.meta_get("cin", ""), "");
    // The company details and ledgers held in memory must be unchanged too, not just the database
    // rows.
    EXPECT_EQ(b.info.cin, "");
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM ledgers"), ledgers);
    EXPECT_EQ(b.ledgers.size(), size_t(ledgers));

    // The same form still holds the edited values, so accepting again retries them without
    // retyping.
    sql_exec(b.db, "DROP TRIGGER stop");
    h.keys("^a");
    EXPECT_EQ(h.app.status_line.text, "Features saved");
    EXPECT_EQ(b.meta_get("inv_labour", ""), "1");
    EXPECT_EQ(b.meta_get("cin", ""), "U12345");
    EXPECT_NE(b.ledger_by_name("Labour Charges"), nullptr);
}

}
