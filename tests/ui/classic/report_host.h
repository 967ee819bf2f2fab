// A headless App with one company for the report screen tests: ledgers to post
// to, vouchers saved through the books, and report screens pushed and read
// back as ReportScreen.
#pragma once
#include <cstdint>
#include <string>

#include "core/voucher_io.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/reports/report_view.h"

namespace test {

class ReportHost {
public:
    // A company whose books and financial year begin on `fy`; the current period is that year.
    explicit ReportHost(int32_t fy = 20260401)
    {
        CompanyInfo info;
        info.name = "Test Traders";
        info.fy_from = fy;
        info.books_from = fy;
        app.open_company(h.new_company(info));
        app.from = fy;
        app.to = add_days(fy + 10000, -1);
        cash = app.books.ledger_by_name("Cash")->id;
        sales = app.books.ledger_by_name("Sales")->id;
        rent = ledger("Rent", "Indirect Expenses");
        purchase = ledger("Purchases", "Purchase Accounts");
    }

    MenusHost h;
    App& app = h.app;
    int64_t cash = 0, sales = 0, rent = 0, purchase = 0;

    int64_t ledger(const std::string& name, const std::string& group)
    {
        Ledger l;
        l.name = name;
        l.grp = app.books.group_by_name(group)->id;
        return app.books.save_ledger(l);
    }
    int64_t post(const std::string& type, int32_t date, int64_t dr, int64_t cr, int64_t amount)
    {
        Voucher v = kit::voucher(app.books, type, date, {kit::line_of(dr, amount), kit::line_of(cr, -amount)});
        save_voucher(app.books, v);
        return v.id;
    }
    int64_t pay(int32_t date, int64_t amount) { return post("Payment", date, rent, cash, amount); }
    int64_t sale(int32_t date, int64_t amount) { return post("Sales", date, cash, sales, amount); }
    int64_t buy(int32_t date, int64_t amount) { return post("Purchase", date, purchase, cash, amount); }

    // Pushes a report screen and loads it.
    ReportScreen* open(const std::string& kind, int32_t from = 0, int32_t to = 0, const std::string& vtype = {})
    {
        RQuery q;
        q.kind = kind;
        q.from = from;
        q.to = to;
        q.vtype = vtype;
        app.push(make_report_screen(app, q));
        if (ReportScreen* rs = top()) rs->title();  // the first use loads
        return top();
    }
    ReportScreen* top() const { return dynamic_cast<ReportScreen*>(app.top()); }
    int64_t count(const std::string& sql) { return app.books.db.scalar_int(sql, 0, false); }
    void keys(const std::string& script) { h.keys(script); }
    const std::string& status() const { return app.status_line.text; }
};

}
