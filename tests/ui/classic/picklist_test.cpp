// Pick lists: the order of rows for a typed text (exact, prefix, substring),
// headers, the column-heads row, and the Create and End of List rows that the
// Editor adds.
#include "editor_host.h"

#include <gtest/gtest.h>

// Table rows name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using test::Host;

namespace {

Opt row(const std::string& label, const std::string& alias = {}, const std::string& search = {}) {
    Opt o;
    o.label = label;
    o.alias = alias;
    o.search = search;
    return o;
}

Opt header(const std::string& label) {
    Opt o;
    o.label = label;
    o.header = true;
    return o;
}

std::string labels(const std::vector<Opt>& rows) {
    std::string out;
    for (const auto& r : rows) out += (out.empty() ? "" : "|") + r.label;
    return out;
}

TEST(PickList, OrderForATypedText) {
    const std::vector<Opt> source = {
        header("Ledgers"),
        row("Sunrise Traders"),
        row("Asun Foods"),
        row("Sun"),
        row("Moon Agencies", "", "sundry creditors party customer supplier"),
        row("Star", "SUN"),
        row("Sunil"),
        row("Parsun", "sunflower"),
        row("Other"),
    };
    const struct {
        const char* id;
        const char* key;
        const char* expected;
    } cases[] = {
        // exact matches (label or alias) first, the last found first; then prefix
        // matches in source order; then substring matches on label, alias or search words
        {"1.1", "sun", "Star|Sun|Sunrise Traders|Sunil|Parsun|Asun Foods|Moon Agencies"},
        {"1.2", "SUNI", "Sunil"},
        {"1.3", "creditors", "Moon Agencies"},
        {"1.4", "zzz", ""},
        // no key: every row in order, headers included
        {"2.1", "", "Ledgers|Sunrise Traders|Asun Foods|Sun|Moon Agencies|Star|Sunil|Parsun|Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::string> titles;
        std::vector<int> widths;
        EXPECT_EQ(labels(filter_choices(source, c.key, titles, widths)), c.expected);
    }
}

TEST(PickList, TwoExactMatchesInReverseOrder) {
    std::vector<Opt> source = {row("Cash"), row("Cashier"), row("CASH")};
    source[2].tag = "second";
    std::vector<std::string> titles;
    std::vector<int> widths;
    auto rows = filter_choices(source, "cash", titles, widths);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].tag, "second");
    EXPECT_EQ(rows[1].label, "Cash");
    EXPECT_EQ(rows[2].label, "Cashier");
}

TEST(PickList, ColumnHeads) {
    Opt heads;
    heads.tag = COLUMN_HEADS_TAG;
    heads.columns = {"GSTIN|150", "Closing Balance|125", "Note"};
    std::vector<Opt> source = {heads, row("Cash")};
    std::vector<std::string> titles;
    std::vector<int> widths;
    auto rows = filter_choices(source, "", titles, widths);
    EXPECT_EQ(labels(rows), "Cash");  // the heads row is never shown
    EXPECT_EQ(titles, (std::vector<std::string>{"GSTIN", "Closing Balance", "Note"}));
    EXPECT_EQ(widths, (std::vector<int>{150, 125, 80}));
}

TEST(PickList, ChoiceList) {
    auto rows = choice_list({"Yes", "No"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Yes");
    EXPECT_TRUE(rows[0].value.empty());
    EXPECT_FALSE(rows[1].header);
}

TEST(PickList, CreateAndEndOfListRows) {
    const std::vector<Opt> source = {header("Groups"), row("Cash"), row("Bank")};
    const struct {
        const char* id;
        std::string create_kind;
        bool end_of_list;
        std::string script;
        const char* expected;
    } cases[] = {
        {"1.1", "", false, "", "Groups|Cash|Bank"},
        {"1.2", "ledger", false, "", "Create|Groups|Cash|Bank"},
        {"1.3", "ledger", true, "", "Create|End of List|Groups|Cash|Bank"},
        {"1.4", "", true, "", "End of List|Groups|Cash|Bank"},
        {"2.1", "ledger", true, "b", "Create|Bank"},  // End of List only while nothing is typed
        {"2.2", "ledger", false, "zz", "Create"},
        {"2.3", "", false, "zz", ""},
        {"2.4", "", true, "b{BS}", "End of List|Groups|Cash|Bank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Host h({{.id = "l", .kind = CELL_LIST, .list = source, .create_kind = c.create_kind,
                 .end_of_list = c.end_of_list}});
        h.keys(c.script);
        auto rows = h.ed->list_rows();
        EXPECT_EQ(labels(rows), c.expected);
        for (const auto& r : rows) {
            if (r.label == "Create") {
                EXPECT_TRUE(is_create_row(r));
            }
            if (r.label == "End of List") {
                EXPECT_TRUE(is_end_row(r));
            }
        }
    }
}

TEST(PickList, HighlightAfterFocusTypingAndBackspace) {
    const std::vector<Opt> source = {row("Cash"), row("Bank")};
    Host h({{.id = "l", .kind = CELL_LIST, .list = source, .create_kind = "ledger"}}, {{"l", "Bank"}});
    EXPECT_EQ(h.ed->list_highlight, 2);  // the stored row
    h.keys("c");
    EXPECT_EQ(h.ed->list_highlight, 1);  // first listed row, not Create
    h.keys("a{BS}");
    EXPECT_EQ(h.ed->list_highlight, 0);  // Backspace leaves it on the Create row
    h.keys("a");
    EXPECT_EQ(h.ed->list_highlight, 1);
}

TEST(PickList, ListIsReadAfreshEachTime) {
    std::vector<Opt> source = {row("Cash")};
    Host h({{.id = "l", .kind = CELL_LIST, .list = source}});
    int before = h.ed->list_calls;
    h.ed->fields[0].list.push_back(row("Bank"));  // the books changed underneath
    EXPECT_EQ(labels(h.ed->list_rows()), "Cash|Bank");
    EXPECT_GT(h.ed->list_calls, before);
}

}  // namespace
