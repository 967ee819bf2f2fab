// The Day Book read a slice of vouchers at a time: the slices' lines one after another are
// the whole book's, running balance, pruned register column and total included, whatever
// the slice's size and the book's options; and the CSV, HTML and workbook texts written
// piece by piece are those of the whole table.
#include "core/party_nets.h"
#include "core/voucher_io.h"
#include "print/report_files.h"
#include "reports/builders.h"
#include "reports/csv.h"
#include "reports/day_figures.h"
#include "reports/report_pages.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

namespace {

class ReportPages : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t pen = co.item("Pen", "Nos");

    void SetUp() override
    {
        for (int day = 1; day <= 9; ++day) {
            const int32_t date = 20260400 + day;
            Voucher s = kit::voucher(b, "Sales", date, {kit::line_of(ram, 1000 * day), kit::line_of(sales, -1000 * day)}, ram);
            s.entries[1].inv = {kit::stock(pen, day, 1000, 1000 * day)};
            s.narration = "Sale " + std::to_string(day);
            save_voucher(b, s);
            Voucher p = kit::voucher(b, "Payment", date, {kit::line_of(rent, 300 + day), kit::line_of(cash, -300 - day)});
            p.optional = day == 4;
            save_voucher(b, p);
        }
        co.exec("UPDATE vouchers SET cancelled=1 WHERE id=(SELECT MAX(id) FROM vouchers WHERE date=20260406)");
    }
};

}

TEST_F(ReportPages, TheSlicesMakeTheWholeDayBook)
{
    struct Case {
        const char* vtype;
        const char* filter;
        bool detailed, running, narr;
    };
    for (const Case& c : {Case{"", "", false, false, false}, Case{"", "", true, true, true},
                          Case{"Payment", "", false, true, false}, Case{"Sales", "", true, true, true},
                          Case{"", "ram", false, true, true}})
        for (size_t size : {1, 2, 5, 100}) {
            SCOPED_TRACE(std::string(c.vtype) + "/" + c.filter + (c.detailed ? " detailed" : "") + " slice " +
                         std::to_string(size));
            RQuery q;
            q.kind = "daybook";
            q.from = 20260401;
            q.to = 20260430;
            q.vtype = c.vtype;
            q.filter = c.filter;
            q.detailed = c.detailed;
            q.running = c.running;
            q.narr = c.narr;
            const RTable whole = run_report(b, q);
            DayBookSlice slice;
            slice.vouchers = size;
            slice.dropped = day_book_dropped_column(b, q);
            std::string csv, html, xml;
            int slices = 0;
            for (bool first = true; slices < 100; first = false) {
                const RTable piece = day_book_slice(b, q, slice);
                ++slices;
                csv_piece(csv, piece, first, slice.last);
                report_html_piece(html, b, piece, first, slice.last);
                report_xml_2003_piece(xml, b, piece, first, slice.last);
                if (slice.last) break;
            }
            EXPECT_GE(slices, size < 18 ? 2 : 1);
            EXPECT_EQ(csv, report_csv(whole));
            EXPECT_EQ(html, report_html(b, whole));
            EXPECT_EQ(xml, report_xml_2003(b, whole));
        }
}

// The reading the export and print use: the Day Book in slices, any other report whole,
// handed on in stretches of lines; the Sr column numbers the voucher lines on from piece to
// piece.
TEST_F(ReportPages, ReadingThemNumbersTheLinesAndStops)
{
    RQuery q;
    q.kind = "daybook";
    q.from = 20260401;
    q.to = 20260430;
    q.narr = true;
    std::string csv;
    SerialNumbers sr;
    ASSERT_TRUE(read_report_pieces(b, q, [&](RTable& piece, bool first, bool last) {
        sr.add(piece);
        csv_piece(csv, piece, first, last);
    }));
    RTable whole = run_report(b, q);
    SerialNumbers{}.add(whole);
    EXPECT_EQ(csv, report_csv(whole));
    EXPECT_NE(csv.find("\n\"18\",\""), std::string::npos) << csv;
    EXPECT_EQ(sr.next, 18);

    int pieces = 0;
    EXPECT_TRUE(read_report_pieces(b, q, [&](RTable&, bool, bool) { ++pieces; }, [](int64_t, int64_t) { return false; }));
    EXPECT_EQ(pieces, 1); // a book of fewer vouchers than a slice is one piece
}

// A report of more lines than a stretch (the bills outstanding) is handed on a stretch at a
// time, each numbered on from the one before: the pieces make the whole list numbered at
// once, every line in its own column.
TEST_F(ReportPages, AListOfManyLinesIsNumberedOnFromStretchToStretch)
{
    kit::bulk_mill_journals(co, 4500);
    ASSERT_TRUE(refresh_party_nets(b.db));
    keep_day_figures(b);

    RQuery q;
    q.kind = "payable";
    q.from = 20260401;
    q.to = 20270331;
    std::string csv;
    SerialNumbers sr;
    int pieces = 0;
    ASSERT_TRUE(read_report_pieces(b, q, [&](RTable& piece, bool first, bool last) {
        ++pieces;
        sr.add(piece);
        csv_piece(csv, piece, first, last);
    }));
    RTable whole = run_report(b, q);
    ASSERT_GT(whole.sections.at(0).rows.size(), 4000u);
    SerialNumbers{}.add(whole);
    EXPECT_GT(pieces, 2);
    EXPECT_EQ(csv, report_csv(whole));
}
