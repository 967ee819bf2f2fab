// The profit amount solve: finds the one profit percentage at which the run's invoices earn
// about the profit asked for, by planning the run again at trial percentages (secant steps,
// at most eight plans); and the run without a screen, which plans and saves a whole run.
#include "gensales/planner.h"

#include "core/books.h"
#include "util/money.h"

#include <cmath>
#include <stdexcept>

namespace gensales {

double estimate_profit(const GenSettings& s, Books& books, double p, int64_t* taxable,
                       std::shared_ptr<const RunMoves> moves)
{
    GenSettings copy = s;
    copy.ppct = p;
    copy.pamt = 0;
    auto planner = plan_generated_sales(books, copy, std::move(moves));
    planner->margin_on_sale = false; // the run it estimates prices as a mark-up on cost
    while (planner->step(2000)) {
    }
    int64_t sale = 0, cost = 0;
    for (const PlannedSale& ps : planner->list) {
        sale += ps.taxable;
        cost += ps.cost;
    }
    if (taxable) *taxable = sale;
    return static_cast<double>(sale - cost);
}

void solve_profit(SalesPlanner& p)
{
    const GenSettings& s = p.settings;
    const auto moves = p.shared_moves();
    const double target = static_cast<double>(s.pamt);
    int64_t sale = 0;
    const double at10 = estimate_profit(s, p.books, 10.0, &sale, moves);
    if (s.pamt >= sale)
        throw std::runtime_error("The profit (" + fmt_amount(s.pamt, true) + ") must be less than the sale value without tax (" +
                                 fmt_amount(sale, true) + ")");
    double pct = 100.0 * target / (static_cast<double>(sale) - target);
    if (!(pct > 0)) pct = 0;
    double got = estimate_profit(s, p.books, pct, nullptr, moves);
    double prev = 10.0, prev_got = at10;
    // Plans are not smooth in the percentage: the closest of the tries is kept.
    double best = pct, best_miss = std::fabs(got - target);
    if (std::fabs(at10 - target) < best_miss) {
        best = 10.0;
        best_miss = std::fabs(at10 - target);
    }
    for (int i = 0; i < 6; ++i) {
        if (std::fabs(got - target) <= 0.005 * target) break;
        const double d = got - prev_got;
        double next;
        if (std::fabs(d) >= 1.0)
            next = pct + (target - got) * (pct - prev) / d;
        else if (got > 1.0)
            next = target * pct / got;
        else
            next = target * pct;
        if (next >= 1000) next = 1000;
        if (next <= 0 || std::isnan(next)) next = 0;
        prev = pct;
        prev_got = got;
        pct = next;
        got = estimate_profit(s, p.books, next, nullptr, moves);
        if (std::fabs(got - target) < best_miss) {
            best = next;
            best_miss = std::fabs(got - target);
        }
    }
    for (auto& [id, st] : p.stock) st.profit = best;
    p.profit_pct = best;
}

int32_t run_generate_sales(Books& books, const GenSettings& settings, std::string& notes)
{
    auto planner = plan_generated_sales(books, settings);
    while (planner->step(500)) {
    }
    notes = planner->notes;
    // Sales invoices: the role is asked before anything is written.
    books.check_perm("enter_vouchers");
    books.check_perm("sales");
    SalesSaver saver(books, planner->list);
    while (saver.step(500)) {
    }
    return static_cast<int32_t>(saver.next);
}

}
