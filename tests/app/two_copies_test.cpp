// Two real programs on one company, as on two computers whose settings name one shared data
// folder: both enter Modern sales and purchases back-dated into one month at the same time.
// Every save waits its turn for the other copy's and none is refused; the numbers given do
// not repeat; and the kept stock figures the two left in the file equal a fresh working-out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/stock.h"
#include "core/stock_kept.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/modern_company.h"
#include "tests/kit/program.h"
#include "tests/kit/stock_rows.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Saves of each copy. The sanitized build runs every save a few times slower; the count stays.
constexpr int kSavesEach = 100;

// A program of its own folder and settings, with the shared data folder.
struct Copy {
    Copy(const std::string& root, const std::string& name, const std::string& data)
        : folder(made(root + "/" + name)), program(folder)
    {
        program.write_settings("Mode=Modern\r\nData=" + data + "\r\n");
        program.set_today("2026-07-20 10:00:00");
    }
    static std::string made(const std::string& path)
    {
        fs::create_directories(path);
        return path;
    }
    std::string status() const { return kit::read_file(folder + "/test-status.txt"); }

    std::string folder;
    kit::ProgramFolder program;
};

// A sale to P One or a purchase from S One of `qty` Widgets, dated the day of May 2026.
std::string entry(bool sale, int day, int qty)
{
    const std::string date = std::to_string(day) + "-5-26";
    if (sale) return "{F8}{WAIT}P One{ENTER}" + date + "{ENTER}Widget{ENTER}" + std::to_string(qty) + "{TAB}150{TAB}^s{WAIT}";
    // A purchase asks for the supplier's bill number after the date: none here.
    return "{F9}{WAIT}S One{ENTER}" + date + "{ENTER}{ENTER}Widget{ENTER}" + std::to_string(qty) + "{TAB}90{TAB}^s{WAIT}";
}

// The script of one copy: its saves alternate sales and purchases over the days of May,
// each copy on days of its own order, so the two back-date into each other's days.
std::string script(int copy, int saves)
{
    std::string s = "test{ENTER}{WAIT}{WAIT}";
    for (int i = 0; i < saves; ++i) {
        const int day = copy == 0 ? 1 + (i * 7) % 31 : 31 - (i * 11) % 31;
        s += entry((i + copy) % 2 == 0, day, 1 + i % 5);
    }
    return s + "{WAIT}^{F11}";
}

// Stock figures of every item at the ends of months and over periods around May, once as the
// reports read them (the figures the two programs kept in the file) and once worked out from
// the item's lines alone.
std::vector<std::string> kept_figures(Books& b, const std::vector<int32_t>& dates)
{
    std::vector<std::string> out;
    const std::vector<int64_t> closing = closing_stock_values(b, dates);
    for (size_t k = 0; k < dates.size(); ++k) out.push_back(std::to_string(dates[k]) + " " + std::to_string(closing[k]));
    for (const StockValue& v : all_stock_figures(b, 20260501, 20260531))
        out.push_back(std::to_string(v.in_qty) + " in, " + std::to_string(v.out_qty) + " out, " +
                      std::to_string(v.close_value) + " closing");
    return out;
}

std::vector<std::string> fresh_figures(Books& b, const std::vector<int32_t>& dates)
{
    std::vector<std::string> out;
    for (int32_t d : dates) {
        int64_t sum = 0;
        for (const Item& item : b.items) sum += stock_valuation(b, item.id, b.info.books_from, d).close_value;
        out.push_back(std::to_string(d) + " " + std::to_string(sum));
    }
    for (const Item& item : b.items) {
        const StockValue v = stock_valuation(b, item.id, 20260501, 20260531);
        out.push_back(std::to_string(v.in_qty) + " in, " + std::to_string(v.out_qty) + " out, " +
                      std::to_string(v.close_value) + " closing");
    }
    return out;
}

}

TEST(TwoCopies, SavingInOneCompanyAtOnceEveryCopysSaveGoesIn)
{
    kit::TempDir dir;
    // The data folder of the first copy's folder, named by the settings of both.
    const std::string data = dir.path() + "/a/Data";
    Copy a(dir.path(), "a", data), b(dir.path(), "b", data);
    std::string db;
    {
        // The company, with a supplier, stock bought before May and a sale after it, so the
        // back-dated saves move kept figures of later months too.
        db = kit::create_modern_traders(a.program);
        Books books;
        books.open(db);
        kit::add_party(books, "S One", "Sundry Creditors", false);
        const int64_t widget = books.item_by_name("Widget")->id;
        kit::stock_voucher(books, "Purchase", 20260410, {{.item = widget, .qty = 500, .amount = 4000000}});
        kit::stock_voucher(books, "Sales", 20260615, {{.item = widget, .qty = 20, .amount = 300000}});
    }
    ASSERT_EQ(fs::path(db).parent_path().parent_path(), fs::path(data));

    const auto started = std::chrono::steady_clock::now();
    auto in_b = std::async(std::launch::async, [&] { return b.program.play_with_hooks(script(1, kSavesEach), 300000); });
    const kit::ProgramRun ran_a = a.program.play_with_hooks(script(0, kSavesEach), 300000);
    const kit::ProgramRun ran_b = in_b.get();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(ran_a.done) << ran_a.progress;
    ASSERT_TRUE(ran_b.done) << ran_b.progress;
    for (const Copy* c : {&a, &b}) {
        EXPECT_FALSE(fs::exists(c->folder + "/crash.log")) << kit::read_file(c->folder + "/crash.log");
        EXPECT_NE(c->status().find(" saved"), std::string::npos) << c->status();
    }
    RecordProperty("seconds", std::to_string(seconds));

    kit::BooksReader r(db);
    // The two vouchers of the set-up, then every save of both copies.
    EXPECT_EQ(r.text("SELECT COUNT(*) FROM vouchers"), std::to_string(2 + 2 * kSavesEach));
    EXPECT_EQ(r.text("SELECT COUNT(*) FROM vouchers WHERE date BETWEEN 20260501 AND 20260531"),
              std::to_string(2 * kSavesEach));
    // No number given twice within a type.
    EXPECT_EQ(r.text("SELECT COUNT(*) FROM (SELECT vtype, number FROM vouchers GROUP BY vtype, number HAVING COUNT(*) > 1)"),
              "0");
    EXPECT_EQ(r.text("SELECT COUNT(*) FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE v.date BETWEEN 20260501 AND 20260531"),
              std::to_string(2 * kSavesEach));

    Books fresh;
    fresh.open(db);
    const std::vector<int32_t> dates{20260430, 20260510, 20260520, 20260531, 20260610, 20260630, 20260720};
    EXPECT_EQ(kept_figures(fresh, dates), fresh_figures(fresh, dates));
}
