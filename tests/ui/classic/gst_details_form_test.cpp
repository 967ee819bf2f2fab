// GST details: the check character of the GSTIN, upper-casing, the state by
// the GSTIN's code, the show-if rules, the summary and history lines, and
// the storing steps with the registration history.
#include <gtest/gtest.h>

#include "tests/kit/errors.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/company/gst_details_form.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/gst/gstin_fetch.h"

namespace {

using test::MenusHost;

// Follows GST details from the form to the company record. The form edits its own values and
// copies them to a map shared with its caller once accepting has passed the checks; until then the
// map stays as it was. store_gst_details then turns the map's text into fields of a CompanyInfo
// and extends the registration history, and the books change when alter_company is called with
// that record. The tests take these stages one at a time, together with the helpers that word the
// summary and history lines.
std::shared_ptr<GstMap> sample_map()
{
    // Everything is text, dates and the rate included; parsing is left to the storing step.
    return std::make_shared<GstMap>(GstMap{{"state", "Rajasthan"}, {"reg", "Regular"}, {"gstin", ""},
                                           {"from", "1-Apr-26"}, {"period", "Monthly"}, {"regfrom", "15-Apr-26"},
                                           {"comp", "1"}, {"hist_text", ""}});
}

std::vector<std::string> visible(FormEditor& f)
{
    std::vector<std::string> keys;
    // place_fields applies the show-if rules, so the result holds the keys of the fields on show
    // at this moment, in display order.
    for (const PlacedField& p : f.place_fields(nullptr)) keys.push_back(p.field->key);
    return keys;
}

TEST(GstDetails, StatesSummaryAndHistoryLines)
{
    const std::vector<Opt> states = state_choices();
    ASSERT_EQ(states.size(), 36u);
    EXPECT_EQ(states.front().label, "Andaman & Nicobar Islands");
    EXPECT_EQ(states.back().label, "West Bengal");
    EXPECT_EQ(gstin_prefix_state("27"), "Maharashtra");
    // A code that stands for no state in the list gives an empty text, not an error.
    EXPECT_EQ(gstin_prefix_state("25"), "");
    EXPECT_EQ(gstin_prefix_state("97"), "");

    GstMap m{{"reg", "Regular"}, {"gstin", ""}, {"state", "Goa"}};
    EXPECT_EQ(gst_summary(&m), "Regular  (no GSTIN)  Goa");
    m["gstin"] = "30AAPFU0939F1ZV";
    EXPECT_EQ(gst_summary(&m), "Regular  30AAPFU0939F1ZV  Goa");

    // Entries are date|type, parted by semicolons, with 0 for "from the start". A type ends the
    // day before the next begins, so 20260401 gives "till 31-Mar-26".
    EXPECT_EQ(gst_hist_line("0|Regular;20260401|Composition"), "Regular till 31-Mar-26, Composition from 1-Apr-26");
    EXPECT_EQ(gst_hist_line(""), "");
    // The entries are out of order on purpose: the line sorts them by date, so Composition runs
    // from 1-Apr-26 to the day before 20270101.
    EXPECT_EQ(gst_hist_line("20270101|Regular;0|Regular;20260401|Composition"),
              "Regular till 31-Mar-26, Composition from 1-Apr-26 till 31-Dec-26, Regular from 1-Jan-27");
}

TEST(GstDetails, PopupChecksTheGstinAndWritesOnlyTheMap)
{
    MenusHost h;
    h.open_new_company();
    auto map = sample_map();
    h.app.push(gst_details_form(h.app, map));
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Company GST Details");
    EXPECT_TRUE(f->confirm_text.empty());
    // regfrom and comp are hidden for a Regular registration, and hist because its text is empty.
    EXPECT_EQ(visible(*f), (std::vector<std::string>{"state", "reg", "gstin", "from", "period"}));

    // In turn: a wrong last character, one character too few, one too many, a hyphen and a space.
    // They share one message.
    const char* refused[] = {"27AAPFU0939F1ZW", "27AAPFU0939F1Z", "27AAPFU0939F1ZVV", "27AAPFU-939F1ZV", "27 APFU0939F1ZV"};
    for (const char* g : refused) {
        f->values["gstin"] = g;
        h.keys("^a");
        EXPECT_EQ(f->error_text, "GSTIN is invalid (check digit mismatch)") << g;
        EXPECT_EQ(h.app.top(), f);
        // A refused accept must leave the caller's map untouched.
        EXPECT_EQ((*map)["gstin"], "");
    }
    // A sound GSTIN of another state than the one chosen.
    f->values["state"] = "Goa";
    f->values["gstin"] = "27AAPFU0939F1ZV";
    h.keys("^a");
    EXPECT_EQ(f->error_text,
              "GSTIN 27... is of Maharashtra, but the state is Goa - check the GSTIN or change the state first");
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ((*map)["gstin"], "");
    f->values["gstin"] = "";
    // Typed in small letters: stored in capitals, the state follows the code.
    f->relayout();
    f->focus("gstin");
    // Enter leaves the field, which is when the capitals are made and code 27 sets the state,
    // replacing Goa.
    h.keys("27aapfu0939f1zv{ENTER}");
    EXPECT_EQ(f->values["gstin"], "27AAPFU0939F1ZV");
    EXPECT_EQ(f->values["state"], "Maharashtra");
    h.keys("^a");
    EXPECT_NE(h.app.top(), f);
    EXPECT_EQ((*map)["gstin"], "27AAPFU0939F1ZV");
    EXPECT_EQ((*map)["state"], "Maharashtra");
    EXPECT_EQ(h.app.books.info.gstin, "");  // the books are untouched

    // An empty GSTIN is accepted.
    h.app.push(gst_details_form(h.app, map));
    // The earlier form has closed, so the pointer is fetched again for the new one.
    f = h.top_as<FormEditor>();
    f->values["gstin"] = "";
    h.keys("^a");
    EXPECT_EQ((*map)["gstin"], "");
}

TEST(GstDetails, ShowIfRulesAndFill)
{
    MenusHost h;
    h.open_new_company();
    auto map = sample_map();
    (*map)["hist_text"] = "Regular till 31-Mar-26";
    h.app.push(gst_details_form(h.app, map));
    auto* f = h.top_as<FormEditor>();
    EXPECT_EQ(visible(*f), (std::vector<std::string>{"state", "reg", "gstin", "from", "period", "hist"}));
    f->values["reg"] = "Composition";
    // The rules are worked out at each call, so changing the value is enough to bring in regfrom
    // and comp.
    EXPECT_EQ(visible(*f), (std::vector<std::string>{"state", "reg", "regfrom", "comp", "gstin", "from", "period", "hist"}));
    f->values["reg"] = "Regular";
    EXPECT_EQ(visible(*f), (std::vector<std::string>{"state", "reg", "gstin", "from", "period", "hist"}));

    GstinDetails d;
    d.gstin = "29ABCDE1234F1ZW";
    d.state = "Karnataka";
    d.taxpayer_type = "Composition";
    // Stands for the result of a portal lookup: it sets type and state, puts the focus on the
    // GSTIN and marks the form as changed.
    gst_details_fill(*f, d);
    EXPECT_EQ(f->values["reg"], "Composition");
    EXPECT_EQ(f->values["state"], "Karnataka");
    EXPECT_EQ(f->focused_id, "gstin");
    EXPECT_TRUE(f->changed);
    d.taxpayer_type = "Regular";
    gst_details_fill(*f, d);
    EXPECT_EQ(f->values["reg"], "Regular");
}

TEST(GstDetails, StoringStepsKeepTheHistory)
{
    MenusHost h;
    h.open_new_company();
    Books& b = h.app.books;
    // A fixed current date, so that "1-4" further down falls in 2026 whenever the test runs.
    b.today = 20260415;
    auto map = sample_map();
    // A copy: storing fills this record, and the books keep their own until alter_company.
    CompanyInfo rec = b.info;

    store_gst_details(b, rec, *map);  // type unchanged: no history
    EXPECT_EQ(rec.gst_reg_hist, "");
    EXPECT_EQ(rec.gst_from, 20260401);

    (*map)["reg"] = "Composition";
    (*map)["regfrom"] = "";
    // A changed type without a starting date is refused, since the history entry could not be
    // dated.
    EXPECT_EQ(kit::error_of([&] { store_gst_details(b, rec, *map); }),
              "Enter the date the new registration type applies from");
    (*map)["regfrom"] = "1-7-26";
    (*map)["comp"] = "-2";
    (*map)["from"] = "";
    store_gst_details(b, rec, *map);
    // The first change writes two entries: the former type from the start, then the new one from
    // 1-7-26.
    EXPECT_EQ(rec.gst_reg_hist, "0|Regular;20260701|Composition");
    EXPECT_EQ(rec.gst_reg_type, "Composition");
    // The rate "-2" is not taken over; the record holds 1.0 instead.
    EXPECT_EQ(rec.gst_comp_rate, 1.0);
    // An empty date is stored as 0.
    EXPECT_EQ(rec.gst_from, 0);

    // Saved, so the next change starts from a company already under Composition.
    b.alter_company(rec);
    (*map)["reg"] = "Regular";
    (*map)["regfrom"] = "1-4";  // the year comes from the current date
    (*map)["comp"] = "0.5 per cent";
    store_gst_details(b, rec, *map);
    // The new entry goes at the end even though its date is earlier than the one before it;
    // gst_hist_line does the sorting for display.
    EXPECT_EQ(rec.gst_reg_hist, "0|Regular;20260701|Composition;20260401|Regular");
    // The number at the front is read and the words after it are ignored.
    EXPECT_EQ(rec.gst_comp_rate, 0.5);
}

}
