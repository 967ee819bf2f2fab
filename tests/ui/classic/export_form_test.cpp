// The report export form: its fields and choices by report kind, the rule
// that keeps the format fitting the choice of report or return, and the
// action writing real files (CSV with its byte order mark, identical .xls
// and .xml, FORM GSTR-3B as PDF checked by qpdf), remembering the folder,
// refusing what it cannot write and never replacing an earlier export of
// the same proposed name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "gst/gstr3b.h"
#include "reports/run.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/gst/export_form.h"

namespace {

using test::MenusHost;

// Collects the field keys in the order the form places them, so callers can check both which
// fields show and which comes first. A field that exists in `f.fields` but is not placed is
// missing from the result.
std::vector<std::string> visible(FormEditor& f)
{
    std::vector<std::string> keys;
    for (const PlacedField& p : f.place_fields(nullptr)) keys.push_back(p.field->key);
    return keys;
}

// Searches all of `f.fields`, not just the placed ones, and calls the field's list function at
// that moment, so the answer follows the form's current values. An unknown key gives an empty
// vector, the same as a field with no choices.
std::vector<std::string> choices(FormEditor& f, const std::string& key)
{
    for (const FormField& field : f.fields)
        if (field.key == key) return test::labels(field.list());
    return {};
}

struct ExportHost : MenusHost {
    kit::TempDir out;

    ExportHost()
    {
        open_new_company("Acme Traders");
        // Only the path is set here; the folder is not created. Tests that keep the proposed
        // folder therefore also rely on the export creating it.
        app.exports_dir = out.path() + "/Exports";
    }

    // Runs the report directly on the company's books, with no report screen opened. Dates are
    // whole numbers in year, month, day order, so the defaults cover 1 April to 30 June 2026, a
    // full quarter.
    RTable report(const std::string& kind, int from = 20260401, int to = 20260630)
    {
        RQuery q;
        q.kind = kind;
        q.from = from;
        q.to = to;
        return run_report(app.books, q);
    }

    // Opens the form of the table, sets the values and accepts with Ctrl+A.
    FormEditor* export_with(const RTable& t, const std::map<std::string, std::string>& set)
    {
        export_report(app, t);
        FormEditor* f = top_as<FormEditor>();
        if (!f) return nullptr;
        // Writes straight into the values without calling `on_change`, so setting one field does
        // not adjust another. Keys left out of the map keep what the form proposed.
        for (const auto& [k, v] : set) f->values[k] = v;
        f->resume();  // the focused cell takes the values set
        key(test::vk('A', true));
        // After a successful export this form is no longer on top, so callers expecting success
        // should only compare the pointer. Reading fields through it is for the cases where the
        // form is expected to refuse and stay open.
        return f;
    }
};

TEST(ExportForm, AnyReportStartsWithExcel)
{
    ExportHost h;
    RTable tb = h.report("tb");
    export_report(h.app, tb);
    FormEditor* f = h.top_as<FormEditor>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title_text, "Export: Trial Balance");
    EXPECT_TRUE(f->popup);
    EXPECT_EQ(f->panel_width, 820);
    EXPECT_EQ(f->label_width, 220);
    EXPECT_EQ(f->confirm_text, "");
    // The "as" field is not placed for a plain report, yet it still holds "As report", as the next
    // check shows.
    EXPECT_EQ(visible(*f), (std::vector<std::string>{"fmt", "dir", "name", "open"}));
    EXPECT_EQ(f->values["as"], "As report");
    EXPECT_EQ(f->values["fmt"], "Excel (.xls)");
    EXPECT_EQ(f->values["dir"], h.out.path() + "/Exports");
    EXPECT_EQ(f->values["open"], "Yes");
    const std::string& name = f->values["name"];
    // Compares only the length with a sample stamp, 14 characters of prefix plus 15 of date and
    // time, so the test does not depend on the actual clock value. The space in the title has
    // become an underscore.
    ASSERT_EQ(name.size(), std::string("Trial_Balance-20260415-120000").size()) << name;
    EXPECT_EQ(name.rfind("Trial_Balance-", 0), 0u) << name;
    EXPECT_EQ(choices(*f, "fmt"), (std::vector<std::string>{"Excel (.xls)", "XML (Excel 2003)", "PDF", "HTML",
                                                             "CSV (comma separated)"}));
    // These kinds get no choice between report and return. "gstr1sec" begins with "gstr1", so
    // matching the kind by prefix instead of in full would fail here. A title and a kind are
    // enough to open the form; the tables have no rows.
    for (const char* kind : {"gstr1sec", "cmp08"}) {
        SCOPED_TRACE(kind);
        RTable t;
        t.title = "Some report";
        t.kind = kind;
        export_report(h.app, t);
        FormEditor* g = h.top_as<FormEditor>();
        EXPECT_EQ(visible(*g).front(), "fmt");
        EXPECT_EQ(g->values["fmt"], "Excel (.xls)");
    }
}

TEST(ExportForm, GstReturnsOfferTheirFormats)
{
    ExportHost h;
    RTable g1;
    g1.title = "GSTR-1";
    g1.kind = "gstr1";
    export_report(h.app, g1);
    FormEditor* f = h.top_as<FormEditor>();
    ASSERT_TRUE(f);
    EXPECT_EQ(visible(*f).front(), "as");
    EXPECT_EQ(f->values["as"], "As GST return (to file on the portal)");
    EXPECT_EQ(f->values["fmt"], "Spreadsheet - GST offline tool (.xlsx)");
    EXPECT_EQ(choices(*f, "as"), (std::vector<std::string>{"As GST return (to file on the portal)", "As report"}));
    EXPECT_EQ(choices(*f, "fmt"), (std::vector<std::string>{"Spreadsheet - GST offline tool (.xlsx)",
                                                             "JSON - upload on the portal", "PDF - GSTR-1 tables"}));

    // Switching to the report takes a report format; back to the return empties it.
    f->values["as"] = "As report";
    // Assigning to `values` triggers nothing by itself, so the test calls the change handler as
    // the form would after an edit.
    f->on_change(*f, "as");
    EXPECT_EQ(f->values["fmt"], "Excel (.xls)");
    EXPECT_EQ(choices(*f, "fmt").size(), 5u);
    f->values["as"] = "As GST return (to file on the portal)";
    f->on_change(*f, "as");
    // "Excel (.xls)" is not among the return formats, so it cannot stay. The handler does not go
    // back to the spreadsheet the form first proposed, and accepting is refused until a format is
    // picked.
    EXPECT_EQ(f->values["fmt"], "");
    h.key(test::vk('A', true));
    EXPECT_EQ(h.top_as<FormEditor>(), f);
    EXPECT_EQ(f->error_text, "Choose the file format");

    RTable g3;
    g3.title = "GSTR-3B";
    g3.kind = "gstr3b";
    export_report(h.app, g3);
    FormEditor* f3 = h.top_as<FormEditor>();
    EXPECT_EQ(f3->values["fmt"], "PDF - FORM GSTR-3B");
    EXPECT_EQ(choices(*f3, "fmt"), (std::vector<std::string>{"PDF - FORM GSTR-3B"}));
}

TEST(ExportForm, BlankNameWritesCsvIntoANewFolder)
{
    ExportHost h;
    const std::string dir = h.out.path() + "/new/sub";
    // The name is only spaces, so the file is named after the title, without the time stamp of the
    // proposed name. The folder has a space at each end that must be trimmed, and neither "new"
    // nor "sub" exists yet.
    FormEditor* f =
        h.export_with(h.report("tb"), {{"fmt", "CSV (comma separated)"}, {"name", "  "}, {"dir", " " + dir + " "},
                                       {"open", "No"}});
    ASSERT_TRUE(f);
    const std::string path = dir + "/Trial_Balance.csv";
    const std::string bytes = kit::read_file(path);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // The first line is the quoted title: 13 letters and space, two quotes and a newline make the
    // 16 bytes compared, starting after the three-byte mark.
    EXPECT_EQ(bytes.substr(3, 16), "\"Trial Balance\"\n");
    EXPECT_EQ(h.app.status_line.text, "Exported: " + path);
    EXPECT_EQ(h.app.exports_dir, dir);
    EXPECT_NE(h.top_as<FormEditor>(), f);

    // The next form proposes the folder just used.
    export_report(h.app, h.report("tb"));
    EXPECT_EQ(h.top_as<FormEditor>()->values["dir"], dir);
}

TEST(ExportForm, ExcelAndXmlAreTheSameText)
{
    ExportHost h;
    const std::string dir = h.out.path();
    RTable tb = h.report("tb");
    h.export_with(tb, {{"fmt", "Excel (.xls)"}, {"name", "tb"}, {"dir", dir}, {"open", "No"}});
    h.export_with(tb, {{"fmt", "XML (Excel 2003)"}, {"name", "tb"}, {"dir", dir}, {"open", "No"}});
    h.export_with(tb, {{"fmt", "HTML"}, {"name", "tb"}, {"dir", dir}, {"open", "No"}});
    // A typed extension is kept as part of the name and the format's own is still added, which
    // gives "list.csv.csv".
    h.export_with(tb, {{"fmt", "CSV (comma separated)"}, {"name", "list.csv"}, {"dir", dir}, {"open", "No"}});
    const std::string xls = kit::read_file(dir + "/tb.xls");
    // Without this check, two empty strings would compare equal below and the test would pass with
    // nothing written.
    ASSERT_FALSE(xls.empty());
    EXPECT_EQ(xls, kit::read_file(dir + "/tb.xml"));
    EXPECT_EQ(xls.rfind("<?xml version=\"1.0\"?>\n", 0), 0u);
    EXPECT_EQ(kit::read_file(dir + "/tb.html").rfind("<!doctype html>", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir + "/list.csv.csv"));
}

TEST(ExportForm, SameProposedNameTwiceKeepsBoth)
{
    ExportHost h;
    RTable tb = h.report("tb");
    // Both forms propose the same time-stamped name (the clock stands still here).
    h.export_with(tb, {{"fmt", "HTML"}, {"open", "No"}});
    h.export_with(tb, {{"fmt", "HTML"}, {"open", "No"}});
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(h.out.path() + "/Exports"))
        files.push_back(e.path().filename().string());
    // Directory order is unspecified. The second file's name is two characters longer because of
    // "-2", so sorting by length puts the first export first.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    ASSERT_EQ(files.size(), 2u);
    // Cuts the five characters of ".html" and puts the number before the extension, so the stamped
    // name is otherwise unchanged.
    EXPECT_EQ(files[1], files[0].substr(0, files[0].size() - 5) + "-2.html");
    EXPECT_EQ(h.app.status_line.text, "Exported: " + h.out.path() + "/Exports/" + files[1]);
}

TEST(ExportForm, WhatCannotBeWrittenLeavesTheFormOpen)
{
    ExportHost h;
    // A regular file stands where the folder should be, so neither the folder nor a file inside it
    // can be created, whatever permissions the test runs with.
    const std::string blocked = h.out.path() + "/a-file";
    ASSERT_TRUE(kit::write_file(blocked, "x"));
    const std::string before = h.app.exports_dir;
    FormEditor* f = h.export_with(h.report("tb"), {{"fmt", "HTML"}, {"name", "tb"}, {"dir", blocked}, {"open", "No"}});
    EXPECT_EQ(h.top_as<FormEditor>(), f);
    EXPECT_EQ(f->error_text, "Cannot write " + blocked + "/tb.html (is it open in another program?)");
    // The folder is remembered only after a successful write, so a failed attempt must not change
    // the next proposal.
    EXPECT_EQ(h.app.exports_dir, before);
    EXPECT_EQ(f->values["name"], "tb");
}

TEST(ExportForm, FormGstr3bAsPdf)
{
    ExportHost h;
    kit::GstCompany g(h.app.books);
    g.post({.date = 20260410, .party = g.mumbai, .items = {{g.fan, 100000}}});
    RTable r = h.report("gstr3b");
    ASSERT_EQ(r.kind, "gstr3b");
    const std::string dir = h.out.path() + "/gst";
    // No format is passed because the GSTR-3B form already has its single PDF format selected.
    h.export_with(r, {{"name", "3b"}, {"dir", dir}, {"open", "No"}});
    const std::string path = dir + "/3b.pdf";
    ASSERT_TRUE(std::filesystem::exists(path)) << h.app.status_line.text;
    EXPECT_EQ(kit::read_file(path).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(std::system(("qpdf --check '" + path + "' > /dev/null").c_str()), 0);
    EXPECT_EQ(h.app.status_line.text, "Exported: " + path);
}

TEST(ExportForm, Gstr1JsonNamedG1)
{
    ExportHost h;
    kit::GstCompany g(h.app.books);
    g.post({.date = 20260410, .party = g.jaipur, .items = {{g.fan, 100000}}});
    // Asks for April alone, since the helper's default quarter would be refused as a GSTR-1 file
    // for a monthly filer.
    RTable r = h.report("gstr1", 20260401, 20260430);
    const std::string dir = h.out.path() + "/json";
    h.export_with(r, {{"fmt", "JSON - upload on the portal"}, {"name", "g1"}, {"dir", dir}, {"open", "No"}});
    EXPECT_EQ(h.app.status_line.text, "Exported: " + dir + "/g1.json");
    const std::string json = kit::read_file(dir + "/g1.json");
    EXPECT_EQ(json.substr(0, 1), "{");
    EXPECT_NE(json.find("\"version\":\"GST3.2.1\""), std::string::npos);
    // With `-e`, jq exits non-zero when the result is null or false, so this fails if the "b2b"
    // section is absent as well as when the JSON does not parse.
    EXPECT_EQ(std::system(("jq -e .b2b '" + dir + "/g1.json' > /dev/null").c_str()), 0);
}

// The GSTR-1 files are of one return period: a month, or a quarter for a
// quarterly filer; any other period is refused and no file is written.
TEST(ExportForm, Gstr1FilesOfOneReturnPeriodOnly)
{
    struct Case {
        const char* id;
        const char* filer;
        int from, to;
        const char* format;
        std::string refusal;  // empty: written
        std::string fp;       // the JSON's return period
    };
    const char* json = "JSON - upload on the portal";
    const char* xlsx = "Spreadsheet - GST offline tool (.xlsx)";
    const std::string month = "Choose one month (F2) for the GSTR-1 file";
    const std::string quarter = "Choose one quarter (F2) for the GSTR-1 file";
    // The filer decides both the accepted length and the message. Length alone is not enough:
    // November to January is three months but is refused because it is not a calendar quarter. A
    // quarter's return period is its last month, so October to December 2026 gives "122026", the
    // same as December alone.
    const Case cases[] = {
        {"1 year as JSON", "Monthly", 20260401, 20270331, json, month, ""},
        {"2 year as workbook", "Monthly", 20260401, 20270331, xlsx, month, ""},
        {"3 December as JSON", "Monthly", 20261201, 20261231, json, "", "122026"},
        {"4 December as workbook", "Monthly", 20261201, 20261231, xlsx, "", ""},
        {"5 part of a month", "Monthly", 20261201, 20261215, json, month, ""},
        {"6 two months", "Monthly", 20261101, 20261231, json, month, ""},
        {"7 quarter, monthly filer", "Monthly", 20261001, 20261231, json, month, ""},
        {"8 quarter, quarterly filer", "Quarterly", 20261001, 20261231, json, "", "122026"},
        {"9 January to March", "Quarterly", 20270101, 20270331, xlsx, "", ""},
        {"10 month, quarterly filer", "Quarterly", 20261201, 20261231, json, quarter, ""},
        {"11 quarter out of step", "Quarterly", 20261101, 20270131, json, quarter, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case gets a new company and temporary folder, so a file written by one case cannot
        // affect the existence check of another.
        ExportHost h;
        kit::GstCompany g(h.app.books);
        // Sets the filing period both in the stored setting and in the copy already loaded in
        // `info`, so the two agree.
        h.app.books.meta_set("gst_period", c.filer);
        h.app.books.info.gst_period = c.filer;
        // The voucher falls inside every case's period except January to March 2027, which shows
        // that a period without vouchers is still written.
        g.post({.date = 20261210, .party = g.jaipur, .items = {{g.fan, 100000}}});
        const std::string dir = h.out.path() + "/g1";
        FormEditor* f = h.export_with(h.report("gstr1", c.from, c.to),
                                      {{"fmt", c.format}, {"name", "g1"}, {"dir", dir}, {"open", "No"}});
        ASSERT_TRUE(f);
        const std::string ext = std::string(c.format) == json ? ".json" : ".xlsx";
        if (!c.refusal.empty()) {
            EXPECT_EQ(h.top_as<FormEditor>(), f);
            EXPECT_EQ(f->error_text, c.refusal);
            EXPECT_FALSE(std::filesystem::exists(dir + "/g1" + ext));
            continue;
        }
        EXPECT_EQ(h.app.status_line.text, "Exported: " + dir + "/g1" + ext);
        // The workbook cases leave `fp` empty because there is no JSON file to search.
        if (!c.fp.empty()) {
            EXPECT_NE(kit::read_file(dir + "/g1.json").find("\"fp\":\"" + c.fp + "\""), std::string::npos);
        }
    }
}

}
