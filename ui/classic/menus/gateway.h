// Gateway: the Classic home screen of an open company. A boxed menu of the
// main entries (masters, transactions, reports, quit) on the right and, on
// the left, a card with the current period and the company's dates. Going
// home stops here; menus opened above it take its look.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/framework/menu_screen.h"

class App;
class Painter;

class Gateway : public Screen, public MenuAnchor {
public:
    std::vector<MenuItem> items;
    int32_t selected = 0;
    int32_t box_x = 0, box_y = 0;

    // Fills the rows; keeps the selection of an earlier build.
    void build();

    std::string title() const override { return "Home"; }
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    void reload() override { build(); }
    bool click(int x, int y) override;
    bool is_home() const override { return true; }
    bool modern_frame() const override { return true; }
    // The company card.
    void paint_side_panel(Painter& p, int x, int w, int y) override;

private:
    void run(int index);
    void move_selection(int step);
    void change_date();
};

// A new Gateway for the App, its rows built, not yet pushed.
std::unique_ptr<Gateway> make_gateway(App& app);

// The company card's four values, as shown.
struct GatewayInfo {
    std::string period;      // "1-Apr-26 to 31-Mar-27"
    std::string current;     // "Wednesday, 15-Apr-26"
    std::string books_from;
    std::string last_entry;  // a date, or "No Vouchers Entered"
};
GatewayInfo gateway_info(App& app);

// The company card: current period, current date, books beginning, last entry.
void gateway_info_panel(Painter& p, App& app, int x, int w, int y);

// "Monday" ... "Sunday" for a date; empty for 0.
std::string weekday_name(int date);
