// The Stock Summary (whole company or one stock group, plain or with movement columns),
// an item's vouchers between its opening and closing balances, and the Godown Summary.
#include "core/stock.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"
#include "tests/kit/vouchers.h"
#include "tests/reports/rtable_text.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Stationery holds Pens (Pen Blue) and its own Open Box and Stapler; Mixed holds Rice in
// Kg and Soap in Nos; Idle holds an item that never moved; Loose Pin has no group.
class StockReports : public ::testing::Test {
protected:
    // The members below are built in the order they stand, and their initialisers already call co,
    // b and the two helpers. The company and its books must therefore come first, and a parent
    // group before its child.
    kit::Company co;
    Books& b = co.books();
    int64_t stationery = stock_group("Stationery", 0);
    int64_t pens = stock_group("Pens", stationery);
    int64_t mixed = stock_group("Mixed", 0);
    int64_t idle = stock_group("Idle", 0);
    int64_t pen = item("Pen Blue", "Nos", pens);
    int64_t box = item("Open Box", "Nos", stationery);
    int64_t stapler = item("Stapler", "Nos", stationery);
    int64_t rice = item("Rice", "Kg", mixed);
    int64_t soap = item("Soap", "Nos", mixed);
    int64_t unused = item("Unused", "Nos", idle);
    // Without a unit the quantity prints as a bare number, and group 0 puts the item on the first
    // level of the summary, after the groups.
    int64_t pin = item("Loose Pin", "", 0);
    int64_t store = kit::godown(co, "Store Room");
    int64_t shop = kit::godown(co, "Shop");
    int64_t empty = kit::godown(co, "Empty Shed");

    // The row goes in by SQL and its id is then read from the books by name. The lookup is
    // dereferenced at once, so the new group must be visible there, and names must not repeat.
    int64_t stock_group(const std::string& name, int64_t parent) {
        co.exec("INSERT INTO stock_groups(name,parent) VALUES('" + name + "'," + std::to_string(parent) + ")");
        return b.stock_group_by_name(name)->id;
    }
    int64_t item(const std::string& name, const std::string& unit, int64_t group) {
        const int64_t id = co.item(name, unit);
        co.exec("UPDATE items SET grp=" + std::to_string(group) + " WHERE id=" + std::to_string(id));
        return id;
    }

    void SetUp() override {
        // The two items with a GST rate of 18: 60.00 of pens shows as 70.80 with tax, and 100.00
        // of Open Box as 118.00.
        co.exec("UPDATE items SET gst_rate=18, hsn='9608' WHERE id IN (" + std::to_string(pen) + "," +
                std::to_string(box) + ")");
        // A cess below 0 adds nothing: 125.00 of rice at 5% shows as 131.25.
        co.exec("UPDATE items SET gst_rate=5, cess_rate=-1 WHERE id=" + std::to_string(rice));
        // Soap has cess but no GST, so 60.00 becomes 61.20 while its GST column reads 0%.
        co.exec("UPDATE items SET cess_rate=2 WHERE id=" + std::to_string(soap));
        // 10 pens at 5 come to 50.00, written as 5000 because amounts are kept in hundredths.
        co.exec("INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(" + std::to_string(pen) + "," +
                std::to_string(store) + ",'',10,5,5000)");
        // Dated before the 10 April on which the tests' usual period starts, so it counts as
        // opening stock: 10 + 5 = 15 pens worth 50.00 + 25.00 = 75.00.
        kit::stock_voucher(b, "Purchase", 20260405, {{.item = pen, .qty = 5, .amount = 2500, .godown = store}});
        // 3 pens leave for 30.00, the selling price. The 12 that remain are still valued at their
        // cost of 5.00 each, 60.00.
        kit::stock_voucher(b, "Sales", 20260412, {{.item = pen, .qty = 3, .amount = 3000, .godown = store}});
        kit::stock_voucher(b, "Purchase", 20260411,
                           {{.item = box, .qty = 2, .amount = 10000, .godown = shop, .batch = "B12"},
                            {.item = stapler, .qty = 4, .amount = 3200, .godown = shop}});
        kit::stock_voucher(b, "Purchase", 20260415,
                           {{.item = rice, .qty = 2.5, .amount = 12500, .godown = shop},
                            {.item = soap, .qty = 3, .amount = 6000, .godown = shop}});
        kit::stock_voucher(b, "Purchase", 20260416, {{.item = pin, .qty = 1, .amount = 1000, .godown = shop}});
        // Counted away again: the shed ends empty.
        kit::stock_voucher(b, "Purchase", 20260417, {{.item = soap, .qty = 1, .amount = 2000, .godown = empty}});
        // The sale brings the shed back to zero, but both vouchers still count in the movement
        // columns for soap: 4 in for 80.00 and 1 out for 25.00.
        kit::stock_voucher(b, "Sales", 20260418, {{.item = soap, .qty = 1, .amount = 2500, .godown = empty}});
    }

    RQuery query(const std::string& kind) {
        RQuery q;
        q.kind = kind;
        q.from = 20260410;
        q.to = 20260430;
        return q;
    }
};

// Rows as text without their drill keys.
Lines plain_rows(const RSection& s)
{
    Lines out;
    for (const RRow& r : s.rows) {
        const std::string line = rtext::row(r);
        // When there is no drill key, find returns npos and substr keeps the whole line. The cut
        // runs to the end of the line, so colours printed after a drill key go as well.
        out.push_back(line.substr(0, line.find(" -> ")));
    }
    return out;
}

TEST_F(StockReports, Summary) {
    // The value is 125.00 of rice and 60.00 of soap, with tax 131.25 + 61.20. Kg and Nos cannot be
    // added, so quantity and rate stay blank.
    const std::string mixed_row = "0B Mixed|||||185.00|192.45";
    // All in Nos, so they add up: 12 + 2 + 4 = 18 pieces worth 60 + 100 + 32 = 192.00, an average
    // rate of 192 / 18 = 10.67.
    const std::string stationery_row = "0B Stationery|||18 Nos|10.67|192.00|220.80";
    const std::string pin_row = "0 Loose Pin||0%|1|10.00|10.00|10.00";
    // Value 185.00 + 192.00 + 10.00 and with tax 192.45 + 220.80 + 10.00. The figures stay the
    // same in case 3, so a filter hides item lines without changing the totals.
    const std::string grand = "0B Grand Total|||||387.00|423.25";
    struct Case {
        const char* id;
        int64_t group;
        bool detailed;
        // Matched inside the name without regard to case: "pen" keeps Pen Blue and also Open Box.
        std::string filter;
        std::string title;
        std::string company;
        Lines rows;
        std::string total;
    } cases[] = {
        {"1 the first level only", 0, false, "", "Stock Summary", "Test Traders  10-Apr-26 to 30-Apr-26",
         {mixed_row, stationery_row, pin_row}, grand},
        {"2 the whole tree; mixed units show no quantity, cess below 0 counts nothing",
         0,
         true,
         "",
         "Stock Summary",
         "Test Traders  10-Apr-26 to 30-Apr-26",
         {mixed_row, "1   Rice||5%|2.5 Kg|50.00|125.00|131.25", "1   Soap||0%|3 Nos|20.00|60.00|61.20", stationery_row,
          "1B   Pens|||12 Nos|5.00|60.00|70.80", "2     Pen Blue|9608|18%|12 Nos|5.00|60.00|70.80",
          "1   Open Box|9608|18%|2 Nos|50.00|100.00|118.00", "1   Stapler||0%|4 Nos|8.00|32.00|32.00", pin_row},
         grand},
        {"3 the filter keeps matching items and every group line",
         0,
         true,
         "pen",
         "Stock Summary",
         "Test Traders  10-Apr-26 to 30-Apr-26",
         {mixed_row, stationery_row, "1B   Pens|||12 Nos|5.00|60.00|70.80",
          "2     Pen Blue|9608|18%|12 Nos|5.00|60.00|70.80", "1   Open Box|9608|18%|2 Nos|50.00|100.00|118.00"},
         grand},
        {"4 one stock group", stationery, false, "", "Stock Group Summary", "Stationery   10-Apr-26 to 30-Apr-26",
         {"0B Pens|||12 Nos|5.00|60.00|70.80", "0 Open Box|9608|18%|2 Nos|50.00|100.00|118.00",
          "0 Stapler||0%|4 Nos|8.00|32.00|32.00"},
         "0B Grand Total|||||192.00|220.80"},
        {"5 a group of items that never moved", idle, true, "", "Stock Group Summary", "Idle   10-Apr-26 to 30-Apr-26", {},
         "0B Grand Total||||||"},
        {"6 no such group", 987654, true, "", "Stock Summary", "Test Traders  10-Apr-26 to 30-Apr-26", {},
         "0B Grand Total||||||"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query("stock");
        // 0 asks for the whole company. An id that matches no group gives an empty table under the
        // company's own heading and not an error.
        q.id = k.group;
        q.detailed = k.detailed;
        q.filter = k.filter;
        const RTable t = run_report(b, q);
        EXPECT_EQ(t.title, k.title);
        EXPECT_EQ(t.company, k.company);
        EXPECT_EQ(plain_rows(t.sections[0]), k.rows);
        EXPECT_EQ(rtext::row(t.sections[0].total), k.total);
    }
    RQuery q = query("stock");
    q.detailed = true;
    // Copied out, since the table returned by run_report is gone at the end of this statement.
    const RSection s = run_report(b, q).sections[0];
    EXPECT_EQ(rtext::section(s).substr(0, rtext::section(s).find('\n')),
              "[Particulars 6l|HSN/SAC 2c|GST % 1c|Quantity 2r|Rate 2r|Taxable Value 2r|Value with Tax 2r]");
    // The drill keys cut off by plain_rows are checked here: a group line opens the summary of
    // that group, an item line the vouchers of the item.
    EXPECT_EQ(s.rows[0].drill, "stock:" + std::to_string(mixed));
    EXPECT_EQ(s.rows[1].drill, "item:" + std::to_string(rice));
}

TEST_F(StockReports, SummaryWithMovements) {
    RQuery q = query("stock");
    q.detailed = true;
    // Replaces the HSN and GST columns with opening, inwards and outwards.
    q.c_trans = true;
    const RTable t = run_report(b, q);
    const std::string text = rtext::section(t.sections[0]);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "[Particulars 4l|Opening Qty 2r|Value 2r|Inwards Qty 2r|Value 2r|Outwards Qty 2r|Value 2r|Closing Qty 2r|"
              "Rate 2r|Taxable Value 2r|Value with Tax 2r]");
    // The values do not add up across a row, because outwards shows the selling price and closing
    // the cost: for Pen Blue 75.00 less 30.00 is not the 60.00 shown. The quantities do: 15 - 3 =
    // 12.
    EXPECT_EQ(plain_rows(t.sections[0]),
              (Lines{"0B Mixed||||205.00||25.00|||185.00|192.45",
                     "1   Rice|||2.5 Kg|125.00|||2.5 Kg|50.00|125.00|131.25",
                     "1   Soap|||4 Nos|80.00|1 Nos|25.00|3 Nos|20.00|60.00|61.20",
                     "0B Stationery|15 Nos|75.00|6 Nos|132.00|3 Nos|30.00|18 Nos||192.00|220.80",
                     "1B   Pens|15 Nos|75.00|||3 Nos|30.00|12 Nos||60.00|70.80",
                     "2     Pen Blue|15 Nos|75.00|||3 Nos|30.00|12 Nos|5.00|60.00|70.80",
                     "1   Open Box|||2 Nos|100.00|||2 Nos|50.00|100.00|118.00",
                     "1   Stapler|||4 Nos|32.00|||4 Nos|8.00|32.00|32.00",
                     "0 Loose Pin|||1|10.00|||1|10.00|10.00|10.00"}));
    // Inwards is 205.00 + 132.00 + 10.00 = 347.00 and outwards 25.00 + 30.00 = 55.00. The total
    // gives no quantities, as the units differ.
    EXPECT_EQ(rtext::row(t.sections[0].total), "0B Grand Total||75.00||347.00||55.00|||387.00|423.25");
}

TEST_F(StockReports, ItemVouchers) {
    const int64_t supplier = co.ledger("Paper Mart", "Sundry Creditors");
    // Picks the voucher by its date; the purchase of Open Box and Stapler is the only one of 11
    // April. With a party the Particulars column shows its name, while the pen sale, which has
    // none, shows the godown.
    co.exec("UPDATE vouchers SET party=" + std::to_string(supplier) + " WHERE date=20260411");
    struct Case {
        const char* id;
        int64_t item;
        // The start decides what is opening and what is a row. From 10 April the pens open at 15
        // with the sale listed; from 13 April that sale is already inside an opening of 12 and no
        // row is left.
        int32_t from;
        std::string text;
    } cases[] = {
        {"1 opening 10 and a purchase before the period, a sale in it", pen, 20260410,
         "Stock Item Vouchers\n"
         "Stock Item: Pen Blue   10-Apr-26 to 30-Apr-26\n"
         "[Date 2l|Particulars 4l|Vch Type 2l|Vch No. 2l|Inwards 2r|Value 2r|Outwards 2r|Value 2r|Closing 2r]\n"
         "lead 0B |Opening Balance|||||||15 Nos\n"
         "row 0 12-Apr-26|Store Room|Sales||||3 Nos|30.00|12 Nos\n"
         "total 0B |Totals|||||3 Nos|30.00|\n"
         "closing 0B |Closing Balance|||||||12 Nos\n"},
        {"2 nothing moved in the period", pen, 20260413,
         "Stock Item Vouchers\n"
         "Stock Item: Pen Blue   13-Apr-26 to 30-Apr-26\n"
         "[Date 2l|Particulars 4l|Vch Type 2l|Vch No. 2l|Inwards 2r|Value 2r|Outwards 2r|Value 2r|Closing 2r]\n"
         "lead 0B |Opening Balance|||||||12 Nos\n"
         "total 0B |Totals|||||||\n"
         "closing 0B |Closing Balance|||||||12 Nos\n"},
        {"3 a party and a batch", box, 20260401,
         "Stock Item Vouchers\n"
         "Stock Item: Open Box   1-Apr-26 to 30-Apr-26\n"
         "[Date 2l|Particulars 4l|Vch Type 2l|Vch No. 2l|Inwards 2r|Value 2r|Outwards 2r|Value 2r|Closing 2r]\n"
         "lead 0B |Opening Balance|||||||\n"
         "row 0 11-Apr-26|Paper Mart  [B12]|Purchase||2 Nos|100.00|||2 Nos\n"
         "total 0B |Totals|||2 Nos|100.00|||\n"
         "closing 0B |Closing Balance|||||||2 Nos\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query("item");
        q.id = k.item;
        q.from = k.from;
        const RTable t = run_report(b, q);
        std::string body = rtext::section(t.sections[0]);
        // Drill keys name vouchers by id: compare without them.
        for (size_t at; (at = body.find(" -> ")) != std::string::npos;) body.erase(at, body.find('\n', at) - at);
        EXPECT_EQ(t.title + "\n" + t.company + "\n" + body, k.text);
    }
}

TEST_F(StockReports, GodownSummary) {
    struct Case {
        const char* id;
        // 0 asks for all godowns. The shed's soap came and went, so it has no heading in case 1
        // and gives a section without rows in case 3.
        int64_t godown;
        Lines rows;
    } cases[] = {
        {"1 every godown holding something, items in item order, each batch",
         0,
         {"0B Shop", "1   Loose Pin||1", "1   Open Box|B12|2 Nos", "1   Rice||2.5 Kg", "1   Soap||3 Nos",
          "1   Stapler||4 Nos", "0B Store Room", "1   Pen Blue||12 Nos"}},
        {"2 one godown", store, {"0B Store Room", "1   Pen Blue||12 Nos"}},
        {"3 a godown holding nothing has no heading", empty, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RQuery q = query("godown");
        q.id = k.godown;
        const RTable t = run_report(b, q);
        EXPECT_EQ(t.company, "Test Traders  as at 30-Apr-26");
        EXPECT_EQ(plain_rows(t.sections[0]), k.rows);
        EXPECT_FALSE(t.sections[0].has_total);
    }
    RQuery q = query("godown");
    q.id = store;
    // Row 0 is the heading of the godown, so the first item is row 1.
    EXPECT_EQ(run_report(b, q).sections[0].rows[1].drill, "item:" + std::to_string(pen));
}


// The places the Godown Summary reads are those of the valuations, whichever way the steps
// are read: each item's kept steps one by one, the steps held once a report valued them, and
// the rows of an item a change marked.
TEST_F(StockReports, GodownPlacesAreThoseOfTheValuations) {
    auto check = [this](const char* when) {
        SCOPED_TRACE(when);
        // Asks the company for its books at each check and does not use the fixture's b, because
        // the company is reopened in between.
        Books& books = co.books();
        // The sale added later is dated 14 April, so the first date must not show it and the other
        // two must.
        for (int32_t to : {20260410, 20260416, 20260430}) {
            // The places are read before the valuation of the same date, as the valuation leaves
            // its steps held in memory. On the first date after a reopening they therefore come
            // from the kept steps, and on the later dates from the held ones.
            const std::vector<StockPlaces> places = all_stock_places(books, to);
            const std::vector<StockValue> values = all_stock_valuations(books, books.info.books_from, to);
            // The loop uses one index for both lists and for the items, so their sizes must agree
            // first. A failure here leaves only this check, and the test goes on.
            ASSERT_EQ(places.size(), values.size());
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(places[i], values[i].by_place) << books.items[i].name << " as at " << to;
        }
    };
    all_stock_valuations(b, b.info.books_from, 20260430); // keeps every item's steps
    co.reopen();
    check("kept steps");
    // Dated a day before the rice was bought, so it goes in among steps already worked out. From
    // 15 April the shop holds 2.5 - 1 = 1.5 Kg.
    kit::stock_voucher(co.books(), "Sales", 20260414, {{.item = rice, .qty = 1, .amount = 6000, .godown = shop}});
    check("after a sale");
    co.reopen();
    check("an item marked");
}

}
