// FIXME: see report_screen.h.
#include "ui/classic/reports/report_screen.h"

#include "app/app.h"
#include "reports/catalogue.h"
#include "ui/classic/framework/placeholder.h"
#include "util/dates.h"

namespace {

std::string request_line(const RQuery& q)
{
    std::string line = fmt_date(q.from) + " to " + fmt_date(q.to);
    if (!q.vtype.empty()) line += "   " + q.vtype;
    if (q.id != 0) line += "   (record " + std::to_string(q.id) + ")";
    return line + "   - this report is not built yet";
}

class ReportScreen : public PlaceholderScreen {
public:
    explicit ReportScreen(RQuery query) : PlaceholderScreen(report_title(query.kind), request_line(query)), q(std::move(query)) {}
    RQuery q;
};

}

std::unique_ptr<Screen> make_report_screen(App& app, const RQuery& q)
{
    RQuery full = q;
    if (full.from == 0 || full.to == 0) {
        full.from = app.from;
        full.to = app.to;
    }
    return std::make_unique<ReportScreen>(full);
}

void open_register(App& app, const std::string& vtype)
{
    RQuery q;
    q.kind = "register";
    q.vtype = vtype;
    q.from = app.from;
    q.to = app.to;
    app.push(make_report_screen(app, q));
}

const RQuery* report_query(const Screen* s)
{
    auto* r = dynamic_cast<const ReportScreen*>(s);
    return r ? &r->q : nullptr;
}
