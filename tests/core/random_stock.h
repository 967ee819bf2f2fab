// Random stock books for tests: items of every valuation method with openings in several
// godowns and batches, and vouchers of every base that moves stock (notes and the
// invoices that follow them, journals, counts), some optional or cancelled, dated on both
// sides of a financial year end.
#pragma once
#include "core/books.h"
#include "core/save_masters.h"
#include "core/stock.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kit {

inline int64_t milli(double q) { return std::llround(q * 1000); }

// A valuation as one line after `head`: its figures in thousandths and paise, then its places.
inline std::string stock_line(const std::string& head, const StockValue& v)
{
    std::string line = head;
    for (int64_t n : {milli(v.open_qty), v.open_value, milli(v.in_qty), v.in_value, milli(v.out_qty), v.out_value,
                      milli(v.close_qty), v.close_value})
        line += " " + std::to_string(n);
    for (const auto& [place, qty] : v.by_place)
        line += " [" + std::to_string(place.first) + "/" + place.second + " " + std::to_string(milli(qty)) + "]";
    return line;
}

struct RandomStock {
    kit::Company co;
    Books& b = co.books();
    std::mt19937 rng;
    std::vector<int64_t> items, godowns;

    // far_ids: half the items numbered millions after the rest.
    explicit RandomStock(unsigned seed, bool far_ids = false, int item_count = 12) : rng(seed)
    {
        godowns.push_back(b.godown_by_name("Main Location")->id);
        for (const char* name : {"Shop", "Yard"}) {
            Godown g;
            g.name = name;
            godowns.push_back(save_godown(b, g));
        }
        const char* methods[] = {"Avg. Cost", "FIFO", "Last Purchase Cost", "Std. Cost"};
        for (int n = 0; n < item_count; ++n) {
            if (far_ids && n == item_count / 2) co.exec("INSERT INTO items(id,name,valuation) VALUES(5000000,'Far Item','FIFO')");
            Item i;
            i.name = "Item " + std::to_string(n);
            i.valuation = methods[n % 4];
            i.std_rate = 3.25 + n;
            std::vector<ItemOpening> open;
            for (int k = pick(0, 2); k > 0; --k)
                open.push_back({.godown = godown(), .batch = batch(), .qty = qty(), .amount = pick(0, 90000)});
            items.push_back(save_item(b, i, &open));
        }
        for (int n = 0; n < 400; ++n) voucher(n);
    }

    int64_t pick(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); }
    int64_t godown() { return godowns[pick(0, 2)]; }
    std::string batch() { return pick(0, 2) == 0 ? "" : "B" + std::to_string(pick(1, 2)); }
    double qty() { return pick(0, 3) == 0 ? pick(1, 40) / 4.0 : static_cast<double>(pick(1, 30)); }
    int32_t date()
    {
        // Mostly inside two financial years, a few before the books begin.
        static const int32_t months[] = {202603, 202604, 202606, 202609, 202612, 202702,
                                         202703, 202704, 202705, 202709, 202803};
        return months[pick(0, 10)] * 100 + static_cast<int32_t>(pick(1, 28));
    }
    StockLine line(int role = 0, std::string tracking = {})
    {
        return {.item = items[pick(0, items.size() - 1)], .qty = qty(), .amount = pick(0, 60000),
                .godown = godown(), .batch = batch(), .role = role, .tracking_no = std::move(tracking)};
    }

    void voucher(int n)
    {
        static const char* bases[] = {"Purchase", "Purchase", "Purchase", "Sales", "Sales", "Credit Note",
                                      "Debit Note", "Physical Stock", "Stock Journal", "Delivery Note",
                                      "Receipt Note", "Rejections Out", "Sales Order"};
        const std::string type = bases[pick(0, 12)];
        const kit::StockVoucherFlags flags{.optional = pick(0, 14) == 0, .cancelled = pick(0, 14) == 0};
        const int32_t d = date();
        std::vector<StockLine> lines;
        if (type == "Stock Journal") {
            lines = {line(1), line(2), line(2)};
        } else if (type == "Delivery Note" || type == "Receipt Note") {
            const std::string no = "T/" + std::to_string(n);
            lines = {line(0, no)};
            stock_voucher(b, type, d, lines, flags);
            // The invoice that follows the note moves nothing of its own.
            stock_voucher(b, type == "Delivery Note" ? "Sales" : "Purchase", d + (d % 100 < 28 ? 1 : 0), lines);
            return;
        } else {
            for (int k = static_cast<int>(pick(1, 3)); k > 0; --k) lines.push_back(line());
        }
        stock_voucher(b, type, d, lines, flags);
    }
};

}
