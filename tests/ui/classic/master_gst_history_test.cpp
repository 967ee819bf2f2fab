// The GST details history of ledgers and stock items: the entry in force on a
// date, a dated change merged in, the "applies from" question and the
// history editor of an item's alteration form.
#include <gtest/gtest.h>

#include "core/save_masters.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/master_form.h"

namespace {

using test::MenusHost;

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "|" : "") + v[i];
    return s;
}

TEST(GstHistory, EntryInForceOnADate)
{
    struct Case {
        const char* text;
        int32_t date;
        const char* fields;
    };
    const Case cases[] = {
        {"0|12;20260401|18", 20260331, "12"},
        {"0|12;20260401|18", 20260401, "18"},
        {"20260401|18", 20250101, "18"},              // before the first entry, the first applies
        {"20260401|18|9983;0|12|9983", 20260101, "12|9983"}, // read in date order
        {"", 20260401, ""},
        {"20260101;20260401|18", 20260201, "18"},     // an entry without fields gives way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(joined(hist_at(c.text, c.date)), c.fields);
    }
}

TEST(GstHistory, MergingADatedChange)
{
    struct Case {
        const char* text;
        int32_t from, to;
        const char* before;
        const char* after;
        const char* result;
    };
    const Case cases[] = {
        {"", 20260401, 0, "12|9983", "18|9983", "0|12|9983;20260401|18|9983"},
        {"", 20260401, 20260630, "12|9983", "18|9983", "0|12|9983;20260401|18|9983;20260701|12|9983"},
        // onwards: a later entry is overtaken
        {"0|12|9983;20260501|5|9983", 20260401, 0, "", "18|9983", "0|12|9983;20260401|18|9983"},
        // up to 15 Apr: the 1 May entry stays, the details of 16 Apr come back
        {"0|12|9983;20260501|5|9983", 20260401, 20260415, "", "18|9983",
         "0|12|9983;20260401|18|9983;20260416|12|9983;20260501|5|9983"},
        // an entry already on the day after is kept as it is
        {"0|12;20260416|5", 20260401, 20260415, "", "18", "0|12;20260401|18;20260416|5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        EXPECT_EQ(merge_hist(c.text, c.from, c.to, c.before, c.after), c.result);
    }
}

struct ItemHost : MenusHost {
    int64_t item = 0;
    ItemHost()
    {
        open_new_company();
        Item it;
        it.name = "Consulting";
        it.kind = "Services";
        it.hsn = "9983";
        it.gst_rate = 12;
        it.gst_hist = "0|12|9983;20260401|18|9983";
        item = save_item(app.books, it);
    }
    FormEditor* alter()
    {
        app.push(make_master_form(app, "item", item, nullptr, ""));
        return top_as<FormEditor>();
    }
};

TEST(GstHistory, ApplicableQuestionChecksItsDates)
{
    ItemHost h;
    int32_t got_from = -1, got_to = -1;
    ask_applicable(h.app, "GST rate", [&](int32_t f, int32_t t) {
        got_from = f;
        got_to = t;
    });
    auto* q = h.top_as<FormEditor>();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->title(), "Applicable");
    q->relayout();
    EXPECT_EQ(q->cells.at(0).label, "New GST rate applies from");
    EXPECT_EQ(q->cells.at(1).label, "up to (blank = onwards)");

    struct Case {
        const char* d;
        const char* t;
        const char* error;
    };
    const Case refused[] = {
        {"", "", "Enter a valid date"},
        {"1-4-26", "31-3-26", "Up to must be on or after the From date"},
        {"1-4-26", "soon", "Up to must be on or after the From date"},
    };
    for (const Case& c : refused) {
        q->values["d"] = c.d;
        q->values["t"] = c.t;
        try {
            q->on_accept(*q);
            ADD_FAILURE() << "accepted " << c.d << " / " << c.t;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    EXPECT_EQ(got_from, -1);
    q->values["d"] = "1-4-26";
    q->values["t"] = "30-6-26";
    q->on_accept(*q);
    EXPECT_EQ(got_from, 20260401);
    EXPECT_EQ(got_to, 20260630);
    EXPECT_NE(h.app.top(), q);
}

TEST(GstHistory, EditorRowsAndResult)
{
    ItemHost h;
    FormEditor* f = h.alter();
    ASSERT_NE(f, nullptr);
    h.key(test::vk('W', false, true));
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "GST details history (each line applies from its date)");
    ASSERT_EQ(g->rows.size(), 2u);
    EXPECT_EQ(g->rows[0]["from"], "(beginning)");
    EXPECT_EQ(g->rows[0]["rate"], "12");
    EXPECT_EQ(g->rows[1]["from"], "1-Apr-2026");  // the whole year
    EXPECT_EQ(g->rows[1]["hsn"], "9983");

    // A row that is no date keeps the grid open.
    g->rows.push_back(GridRow{{"from", "someday"}, {"rate", "5"}});
    g->accept();
    EXPECT_EQ(g->error_text, "Not a date: someday");
    EXPECT_EQ(h.app.top(), g);

    // Rows are sorted by date; the result waits in the form until the item is saved.
    for (GridRow& r : g->rows)
        if (r["from"] == "someday") r["from"] = " 1-Oct-26 ";
    std::erase_if(g->rows, [](const GridRow& r) { return r.at("from").empty(); });
    g->rows[1]["rate"] = " 18 ";
    std::swap(g->rows[0], g->rows[2]);
    g->accept();
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->values["__hist"], "0|12|9983;20260401|18|9983;20261001|5|");
    EXPECT_TRUE(f->changed);
    EXPECT_EQ(h.app.status_line.text, "History changed - saved with the master (Ctrl+A)");
    EXPECT_EQ(h.app.books.item_by_id(h.item)->gst_hist, "0|12|9983;20260401|18|9983");

    // Every row deleted: "-", and the saved item has no history left.
    h.key(test::vk('W', false, true));
    g = h.top_as<GridPopup>();
    ASSERT_EQ(g->rows.size(), 3u);  // the edited text, not the stored one
    g->rows.clear();
    g->accept();
    EXPECT_EQ(f->values["__hist"], "-");
    h.key(test::vk('W', false, true));
    EXPECT_TRUE(h.top_as<GridPopup>()->rows.empty());
    h.top_as<GridPopup>()->accept();
    f->on_accept(*f);
    EXPECT_EQ(h.app.books.item_by_id(h.item)->gst_hist, "");
}

TEST(GstHistory, EditorDatesKeepTheirCentury)
{
    ItemHost h;
    const std::string hist = "0|12|9983;19990401|18|9983;20990101|28|9983";
    sql_exec(h.app.books.db, "UPDATE items SET gst_hist='" + hist + "'");
    h.app.books.load_masters();
    FormEditor* f = h.alter();
    h.key(test::vk('W', false, true));
    auto* g = h.top_as<GridPopup>();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->rows.size(), 3u);
    EXPECT_EQ(g->rows[1]["from"], "1-Apr-1999");
    EXPECT_EQ(g->rows[2]["from"], "1-Jan-2099");
    g->accept();  // accepted as shown: every date reads back as it was
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->values["__hist"], hist);
}

}
