// A headless App with a GST company holding stock, for the Generate Sales screens: rice
// (5%), fans (18%) and books (0%) bought on 1-Apr-26, a working date of 31-May-26 and
// settings for April; plans are made through the planner itself, in-process.
#pragma once
#include <memory>
#include <string>

#include "core/books.h"
#include "gensales/planner.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/run_tool.h"
#include "tests/ui/classic/menus_host.h"

namespace test {

class GenHost {
public:
    GenHost()
    {
        path = h.new_company(kit::gst_company_info());
        app.open_company(path);
        app.from = 20260401;
        app.to = 20270331;
        g = std::make_unique<kit::GstCompany>(app.books);
        buy(g->rice, 200, 5000);
        buy(g->fan, 50, 100000);
        buy(g->book, 300, 10000);
        app.books.today = 20260531;
    }

    MenusHost h;
    App& app = h.app;
    std::string path;
    std::unique_ptr<kit::GstCompany> g;

    // A purchase on 1-Apr-26 of qty at the rate (paise per unit).
    void buy(int64_t item, double qty, int64_t rate)
    {
        g->post({.type = "Purchase", .date = 20260401, .party = g->supplier,
                 .items = {{item, static_cast<int64_t>(qty * static_cast<double>(rate)), qty}}});
    }

    // April, to the walk-in customer, `count` invoices sharing `total` paise.
    gensales::GenSettings settings(int32_t count, int64_t total) const
    {
        gensales::GenSettings s;
        s.from = 20260401;
        s.to = 20260430;
        s.vtype = app.books.vtype_by_name("Sales")->id;
        s.party = g->walkin;
        s.sales = g->sales;
        s.cgst = g->cgst;
        s.sgst = g->sgst;
        s.igst = g->igst;
        s.roundl = app.books.ledger_by_name("Round Off")->id;
        s.total = total;
        s.count = count;
        s.seed = 7;
        return s;
    }

    // Plans every slot of the settings.
    std::shared_ptr<gensales::SalesPlanner> plan(const gensales::GenSettings& s)
    {
        auto p = gensales::plan_generated_sales(app.books, s);
        while (p->step(50)) {
        }
        return p;
    }

    int64_t count(const std::string& sql) { return app.books.db.scalar_int(sql, 0, false); }
    std::string dump()
    {
        std::string out;
        if (kit::run_tool("sqlite3 '" + path + "' .dump", &out) != 0) throw std::runtime_error("sqlite3 .dump failed");
        return out;
    }
    const std::string& status() const { return app.status_line.text; }
};

}
