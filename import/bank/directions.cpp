// Amounts, directions and the balance check. The running balance decides
// whether money came in or went out; a Cr or Dr mark decides next; last the
// amount's column, compared with where settled deposits and withdrawals stand.
// What cannot be settled is taken as money in and marked on the row, for the
// user to choose.
#include <cmath>

#include "import/bank/reading.h"
#include "util/money.h"
#include "util/text.h"

namespace bank {

namespace {

int64_t magnitude(int64_t v)
{
    return v < 0 ? -v : v;
}

double mid_x(const Cell& c)
{
    return (c.x + c.x_right) / 2;
}

double mean(const std::vector<double>& xs)
{
    if (xs.empty()) return -1e9;
    double sum = 0;
    for (double x : xs) sum += x;
    return sum / static_cast<double>(xs.size());
}

}

bool is_opening_text(const std::string& narration)
{
    const std::string l = lower(narration);
    for (const char* w : {"b/f", "opening balance", "brought forward", "balance forward"})
        if (l.find(w) != std::string::npos) return true;
    return false;
}

void settle_directions(Statement& st, const std::vector<Txn>& txns)
{
    std::vector<Row>& rows = st.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (txns[i].amounts.size() != 1 || !is_opening_text(rows[i].narration)) continue;
        const Cell& c = txns[i].amounts[0];
        rows[i].has_balance = true;
        rows[i].balance = c.side == -1 ? -magnitude(c.amount) : magnitude(c.amount);
        rows[i].amount = 0;
        rows[i].note = "opening";
    }

    std::vector<int> side(rows.size(), 0);
    std::vector<double> money_in, money_out;
    // An opening balance printed in the statement's head comes before every row.
    int64_t previous = st.opening_found ? st.opening : 0;
    bool known = st.opening_found;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const std::vector<Cell>& cells = txns[i].amounts;
        if (row.note == "opening") {
            previous = row.balance;
            known = true;
            if (!st.opening_found) {
                st.opening = row.balance;
                st.opening_found = true;
            }
            continue;
        }
        int64_t a = magnitude(row.amount);
        double xm = 0;
        if (cells.size() == 1) {
            xm = mid_x(cells[0]);
        } else {
            for (std::size_t c = 0; c + 1 < cells.size(); ++c)
                if (magnitude(cells[c].amount) == a) {
                    xm = mid_x(cells[c]);
                    break;
                }
        }
        int s = 0;
        if (row.has_balance && known && a != 0) {
            const int64_t delta = row.balance - previous;
            if (magnitude(delta) == a) {
                s = delta > 0 ? 1 : -1;
                ++st.balance_settled;
                (s > 0 ? money_in : money_out).push_back(xm);
            } else {
                bool found = false;
                for (std::size_t c = 0; c + 1 < cells.size() && !found; ++c)
                    found = cells[c].amount != 0 && magnitude(cells[c].amount) == magnitude(delta);
                if (found) {
                    s = delta > 0 ? 1 : -1;
                    ++st.balance_settled;
                    a = magnitude(delta);
                } else {
                    row.note = "the balance does not follow from the amount (" + fmt_amount(magnitude(delta), true) +
                               " expected)";
                    ++st.balance_mismatches;
                }
            }
        }
        // The amount's own Cr or Dr mark (or minus sign, or brackets) decides
        // where the balance cannot: the first row, a row after a mismatch.
        if (s == 0)
            for (std::size_t c = 0; c < cells.size() && s == 0; ++c)
                if ((cells.size() == 1 || c + 1 < cells.size()) && magnitude(cells[c].amount) == a) s = cells[c].side;
        row.amount = a;
        side[i] = s;
        if (row.has_balance) {
            previous = row.balance;
            known = true;
        }
    }

    const double cm = mean(money_in), dm = mean(money_out);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        if (row.note == "opening") continue;
        int s = side[i];
        if (s == 0) {
            const Cell* cell = nullptr;
            for (const Cell& c : txns[i].amounts)
                if (magnitude(c.amount) == magnitude(row.amount)) {
                    cell = &c;
                    break;
                }
            // Positions tell only where deposits and withdrawals stand in columns
            // of their own, well apart; one column of both tells nothing.
            const double x = cell ? mid_x(*cell) : 0;
            const double apart = 2.5 * (cell ? cell->size : 0);
            if (cm > -1e8 && dm > -1e8 && cell && std::abs(cm - dm) >= apart) {
                s = std::abs(x - dm) > std::abs(x - cm) ? 1 : -1;
            } else {
                s = 1;
                row.undecided = true;
                if (row.note.empty()) row.note = "money in or out could not be read - check it";
            }
        }
        row.amount *= s;
    }
}

}
