// MenuScreen: the Classic list of choices. A titled box of rows, one selected;
// Enter, a row's hotkey letter or a click runs the row's own action. Rows may
// be section captions, spacers, multi-column rows under a column heading row,
// a search row and a data-folder row (the company list uses those). A menu
// opened over the Gateway (or over a menu that is) takes the Gateway's look
// and shows the whole path in its title; any other menu is drawn as a box.
// The painters of the Gateway-style rows live here too: the Gateway uses them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/palette.h"
#include "app/screen.h"

class App;
class Painter;

// Colours that no theme changes.
constexpr Colour kPopupShadow = rgb(5, 10, 20);        // shadow behind pop-up panels
constexpr Colour kAmberText = rgb(180, 95, 6);          // amber table rows

// Hotkey codes that mark the special header rows.
constexpr char kSearchRow = 3;
constexpr char kDataFolderRow = 2;

struct MenuItem {
    std::string label;               // a search row: the text typed; a data-folder row: the folder
    std::function<void()> action;    // may be empty
    char hotkey = 0;                 // letter that runs the row at once; 0 = none
    bool header = false;             // not selectable
    std::vector<std::string> cols;   // column texts of a multi-column row
    char style = 'l';                // 'l' plain, 'r' emphasised
};

// A click area of one row, rebuilt at every paint of the boxed layout.
struct MenuZone {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int row = 0;
};

// A screen that menus chain onto (the Gateway): a menu opened over it, or over
// a menu chained to it, takes the full-page look with this screen's side panel.
class MenuAnchor {
public:
    virtual ~MenuAnchor() = default;
    // The panel left of the chained menus, at x, w wide, from y down.
    virtual void paint_side_panel(Painter& p, int x, int w, int y) = 0;
};

class MenuScreen : public Screen {
public:
    std::string name;
    std::vector<MenuItem> shown;
    int32_t selected = 0;
    bool popup = false;
    int32_t width = 360;
    std::vector<int32_t> weights;
    std::vector<std::string> notes;
    int32_t pinned = 0;
    int32_t top = 0;
    int32_t list_x = -1, list_y = 0;
    std::vector<MenuZone> zones;
    bool searchable = false;
    std::string search;
    std::vector<MenuItem> items;

    std::string title() const override;
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    bool click(int x, int y) override;
    // The centre of the painted row with this label (boxed menus).
    bool labelled_point(const std::string& label, int& x, int& y) const override;
    std::vector<KeyButton> key_bar() const override;
    bool is_popup() const override { return popup; }
    bool modern_frame() const override { return true; }

    // Runs a copy of the row's action, so the action may pop or replace the menu.
    void run_item(int index);
    // Rebuilds `shown` from `items` and `search`: the search row, then the matching rows.
    void filter();
    // Not a pop-up, and the screen right below is a menu anchor or a chained menu.
    bool chained() const;
    // The anchor this menu is chained to; null when not chained.
    MenuAnchor* anchor() const;

private:
    void paint_gateway_style(Painter& p, const Rect& r);
    void paint_boxed(Painter& p, const Rect& r);
    bool move_selection(int step);
    // A pop-up over the Modern mode closes by a click outside its box or on its
    // Close button: both as last painted (empty when not).
    bool closes_by_mouse() const;
    Rect m_box{};
    Rect m_close{};
    char16_t m_high = 0; // first half of a character typed as two UTF-16 units
    std::vector<int> m_lines; // the lines of each shown row's label in the Gateway-style layout, as last painted
};

// The titled box of the Gateway-style layout (height h plus 8).
void paint_title_box(Painter& p, int x, int y, int w, int h, const std::string& text);
// A section caption with a rule after it.
void paint_section_rule(Painter& p, int x, int y, int w, const std::string& text);
// One Gateway-style row, 26 high (18 more for each further line of a wrapped
// label), with its hotkey letter drawn bold.
void menu_row_paint(Painter& p, int x, int y, int w, const MenuItem& item, char hotkey, bool selected, int lines = 1);
