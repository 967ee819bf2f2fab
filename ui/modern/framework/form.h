// The interaction state inside every Modern screen: its fields in Tab order,
// the focused field and its open choice list, the click areas registered by
// the last paint, the error toast and the read-only view mode. The screen base
// (mscreen.h) owns one and routes keys, clicks and paints through it; the
// drawing calls (input, button, link ...) live in kit.cpp.
#pragma once
#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/key.h"
#include "app/palette.h"
#include "ui/modern/framework/field.h"

class App;
class Painter;

namespace mui {

// One clickable rectangle of the current paint (right and bottom excluded);
// `label` names it for key scripts ("{CLICK Save}").
struct ClickArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::function<void()> action;
    std::string label;

    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

// A rectangle of the current paint where the wheel scrolls a part of the form
// (a table's rows) instead of the page; the action gets the wheel's delta.
struct WheelArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::function<void(int)> action;

    bool contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
};

// Button styles of Form::button.
enum ButtonStyle : int { kPrimary = 0, kAccentOutline = 1, kRed = 2, kNeutral = 3, kGreen = 4, kRedOutline = 5 };

class Form {
public:
    // Where a row's texts lie, in ASCII lower case, in the buffer the filter
    // searches (made once per fetch).
    struct RowKey {
        uint32_t text = 0, text_len = 0, side = 0, side_len = 0, words = 0, words_len = 0;
    };

    App* app = nullptr;
    std::vector<Field> fields;
    int focused = -1;
    bool replace_on_type = true;
    // The focused field was clicked since it took the focus: the field the
    // user means, which Backspace edits and never steps out of.
    bool clicked = false;
    bool list_open = false;
    int list_row = 0;
    int list_scroll = 0;
    // The highlighted row the last paint brought into view: a paint follows
    // the highlight only when it has moved since, so the wheel's scroll holds.
    int list_shown_row = -1;
    std::string search;
    // The rows of the open list after filtering: rows of the fetched list,
    // valid while the list stays open.
    std::vector<const Choice*> list_choices;
    Rect list_rect{};
    // Where a drop-down list must stay (its pop-up), set before each drawing of
    // the list; empty: the window.
    Rect list_bounds{};
    int list_header = 4;
    int row_height = 30;
    std::vector<ClickArea> areas;
    std::vector<WheelArea> wheel_areas;
    int mouse_x = -1, mouse_y = -1;
    // Counts the keys and the moves of the focus: a table that shows a part
    // of its rows brings the focused row into view once after each.
    unsigned moves = 0;
    std::function<void()> on_end;
    bool relayout = false;
    std::string toast;
    bool view_mode = false;
    std::function<void()> edit_action;
    std::string focused_button;
    std::vector<std::string> painted_keys; // the fields as the last paint laid them out
    std::string refused_key; // the field whose typed number was refused and emptied
    // Where typing, Backspace and Delete act in the focused field: a byte offset
    // into its value on a character's edge. A value changed by other means than
    // the editing keys puts it at the end.
    size_t caret = 0;
    // The caret's places in the focused field as the last paint drew it: the x
    // of each character edge with its byte offset, for a click to land on.
    std::vector<std::pair<int, size_t>> caret_stops;
    int caret_shift = 0; // a focused text wider than its box is drawn this far left

    // ---- fields (form_edit.cpp) ----
    Field* find(const std::string& key);
    const std::string& value(const std::string& key) const;
    int index_of(const std::string& key) const;
    Field* focused_field() { return focused >= 0 && focused < static_cast<int>(fields.size()) ? &fields[focused] : nullptr; }
    void focus(int index);
    void focus_key(const std::string& key);
    void commit();
    void next_field(int step);
    void pick(const Choice& c);
    // The field editing keys and, while a list is open, the list keys.
    bool key(const Key& k);
    // Whether `typed` fits into the field after what it holds (the list search
    // for a list field; nothing when typing replaces the text).
    bool room_for(const Field& f, const std::string& typed) const;
    // The clipboard's text put into the focused field as Ctrl+V does it.
    void paste(const std::string& utf8);
    // The caret of the focused field, made valid for its value.
    size_t caret_in(const Field& f);
    // A new paint begins: click areas dropped, drawn flags cleared.
    void begin_paint();
    // A paint ended: the fields it laid out are noted.
    void end_paint();
    // Fields came or went, or a pick asked for a new layout, since the last
    // paint: the drawn flags do not tell yet which fields can be reached.
    bool layout_stale() const;

    // ---- the choice list (form_list.cpp) ----
    int list_extra_rows() const;
    bool list_has_end_row() const;
    std::vector<const Choice*> filtered_choices();
    void open_list();
    void close_list();
    void draw_list(Painter& p);
    // True when the list took the click; a click outside closes it (false).
    bool list_click(int x, int y);
    // The click routing inside the form: the list, the fields, the areas.
    bool click(int x, int y);
    // The second press of a double click, after `click` took the first: on a
    // field the whole text is selected (typing replaces it); on a list row or
    // an area the first press did all there is to do.
    bool double_click(int x, int y);
    // Whether the pointer's move asks for a repaint.
    bool hover(int x, int y);

    // ---- drawing (kit.cpp) ----
    void input(Painter& p, const std::string& key, int x, int y, int w, int h);
    void labelled(Painter& p, const std::string& key, int x, int y, int w, int h);
    // The focused field's text being edited, with its caret; notes the caret's places.
    void draw_editing(Painter& p, const Field& f, int ax, int y, int aw, int h, bool selected_all);
    void button(Painter& p, int x, int y, int w, int h, const std::string& label, int style,
                std::function<void()> action, char16_t glyph = 0);
    void link(Painter& p, int x, int y, int w, int h, const std::string& text, std::function<void()> action,
              char align = 'l');
    void add_click(int x, int y, int w, int h, std::function<void()> action, std::string label = {});
    // The field lies in a row scrolled out of its table's view: it is not
    // painted, but Tab and Enter come to it, and the table then shows it.
    void out_of_view(const std::string& key);
    void add_wheel(int x, int y, int w, int h, std::function<void(int)> action);
    // Runs the wheel area under the pointer; false when there is none.
    bool wheel(int delta);

    // Whether a press on the delete mark drawn at (x, y) may act: not within
    // the double-click time of the last one that removed a line from the same
    // place, for the mark there by then is the next line's.
    bool remove_press_allowed(int x, int y);

    // The centre of the last registered area with this label, else of the
    // input box of the drawn field with this key; false when neither is.
    bool area_centre(const std::string& label, int& x, int& y) const;

private:
    // The typed rows of the focused list field: fetched when its list opens
    // (and again after a create), filtered in memory at every keystroke.
    ChoiceList m_rows;
    std::vector<RowKey> m_low;
    std::string m_low_text;
    // The rows the last non-empty search matched, and that search.
    std::vector<uint32_t> m_hits;
    std::string m_hits_q;
    bool m_rows_fetched = false;
    // What the last click reached: the open list, a field (m_press_field), an
    // area, or nothing.
    enum class Press { none, list, field, area };
    Press m_press = Press::none;
    int m_press_field = -1;
    int64_t m_removed_at = -1; // tick of the last press that removed a line; -1 none
    int m_removed_x = 0, m_removed_y = 0; // where its mark was drawn
    char16_t m_high_surrogate = 0;
    std::string m_caret_text; // the value the caret was placed in

    void fetch_rows();
    void refilter();
    void type_text(const std::string& utf8, bool filtered);
    bool backspace();
    bool caret_key(Field& f, const Key& k);
    void place_caret(const Field& f, size_t at);
    bool go_back();
    void choose_highlighted();
    void run_create();
    bool list_key(const Key& k);
};

// The rows a table shows when it has more than fit: the position of the first
// one shown, kept between paints. After a key or a move of the focus the
// focused row is brought into view, moving the window as little as needed;
// between them the wheel moves it freely.
struct RowWindow {
    int first = 0;
    int visible = 1;
    int count = 0;
    unsigned followed = 0;

    // Places the window over `count` rows of which `visible` fit; `focus` is
    // the position of the focused row, -1 when the focus is not in the table.
    void place(const Form& form, int focus, int visible, int count);
    bool shows(int position) const { return position >= first && position < first + visible; }
    // With more rows than fit, the rectangle scrolls the rows under the wheel.
    void wheel_area(Form& form, int x, int y, int w, int h);
    // One turn of the wheel (delta above 0: up).
    void turn(int delta);
};

}
