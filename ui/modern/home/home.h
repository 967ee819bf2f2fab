// The Modern dashboard, the screen of section "home": quick buttons for new
// entries, five figure cards for the month, a bar chart of the last six
// months' sales, cash, bank and stock with the low-stock warning, and the
// eight newest transactions. Every figure and row leads to its section or
// entry. It reads the books on its first draw and again after a reload (an
// entry opened from it closing, a sync, an import) or Alt+F5, then only what a
// change touched; painting uses only the copies it holds.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quick/home_figures.h"
#include "quick/lists.h"
#include "quick/open_bills.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

class Home : public MScreen {
public:
    Home() = default;

    quick::Summary figures;
    // The chart's six months, oldest first: label and net sales (paise).
    std::vector<std::pair<std::string, int64_t>> months;
    // At most eight, newest first.
    std::vector<quick::Txn> recent;
    bool loaded = false;

    void reload() override { loaded = false; }
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    void load();
    // "Hello, " and the login user, or the company's name without one.
    std::string greeting() const;
    // The height of a month's bar: its share of 176 units of the largest month
    // (at least 1 paisa); 0 for a month of no or negative sales.
    static int bar_height(int64_t value, int64_t largest);
    // The label over a bar: whole rupees, the paise dropped ("(-)" below 0).
    static std::string bar_label(int64_t value);
    // The low-stock warning, empty when no goods are low.
    std::string low_stock_text() const;

private:
    // What the figures were read from, so a reload reads again only what changed.
    quick::HomeKeep m_keep;
};

}
