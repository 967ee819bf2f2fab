// Editor: the base of every Classic keyboard form. A subclass lays its form
// out as a flat list of cells; the Editor keeps one focused, holds the text
// being typed into it, interprets every key, checks and stores typed text
// through the cell's setter, shows the cell's pick list and paints it all.
// Cells are named by text ids that survive every rebuild; focus, commits and
// callbacks always refer to a cell by id, never by position.
//
// Files: editor.cpp (focus, moving, rebuilds, creation from a list),
// editor_keys.cpp (the key table, copy and paste), commit.cpp (field commit),
// editor_list.cpp (pick-list rows and drawing), editor_paint.cpp (painting).
#pragma once
#include "app/calculator.h"
#include "app/screen.h"
#include "ui/classic/framework/picklist.h"

#include <functional>
#include <string>
#include <vector>

class App;
class Painter;

// Cell kinds (also the kinds of form fields and grid columns).
enum CellKind : uint32_t {
    CELL_TEXT = 0,
    CELL_NUMBER = 1,
    CELL_AMOUNT = 2,
    CELL_DATE = 3,
    CELL_YESNO = 4,
    CELL_LIST = 5,       // list only
    CELL_LIST_FREE = 6,  // list or free text
    CELL_DISPLAY = 7,    // display only
};

// One laid-out cell of an Editor.
struct Cell {
    std::string id;
    uint32_t kind = CELL_TEXT;
    std::string label;
    int label_x = 0;
    int value_x = 0;
    int y = 0;  // before scrolling
    int width = 0;
    char align = 'l';
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;  // may throw a message
    std::function<std::vector<Opt>()> list;
    std::string list_title;
    std::string create_kind;  // master kind Alt+C creates; empty = none
    uint8_t font = 0;
    bool focusable = true;
    bool masked = false;
    bool fixed = false;  // drawn in the footer area, not scrolled
    std::string group;
    bool end_of_list = false;
    bool chooser = false;  // Enter on the empty cell takes the highlighted row
    bool past_dates = false;  // a date cell whose two-digit years lie in the past (births)
    std::function<void()> after_commit;
    bool caps = false;

    // Takes part in moving the focus.
    bool takes_focus() const { return focusable && kind != CELL_DISPLAY; }
};

class Editor : public Screen, public CalcTarget {
public:
    // --- Screen ---
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    void reload() override;
    void resume() override;
    bool editing() const override { return true; }
    bool masked_input() const override;
    std::string error_line() const override { return error_text; }
    // A click on a row of the shown pick list chooses it as Enter would; the
    // second press of a double click there (or on a field, see click_cell)
    // adds nothing.
    bool click(int x, int y) override;
    bool double_click(int x, int y) override;
    // The centre of the shown pick-list row with this label.
    bool labelled_point(const std::string& label, int& x, int& y) const override;

    // --- what a subclass supplies ---
    // Appends the cells, in focus order, to the empty list; cheap and free of side effects.
    virtual void layout(std::vector<Cell>& cells) = 0;
    virtual void paint_body(Painter&, const Rect&) {}
    // Finishes the form: Ctrl+A (accepting set) and moving forward past the last cell.
    virtual void accept() = 0;
    // Leaves the form: asks "Quit without saving?" when a value was changed.
    virtual void escape();
    // Sees every key first; true stops the Editor's own handling.
    virtual bool extra_key(const Key&) { return false; }
    // Draws the fixed footer area (only while footer_height is not 0).
    virtual void paint_extra(Painter&, const Rect&) {}

    // --- operations for subclasses and the shell ---
    void relayout();
    int find_cell(std::string_view id) const;
    Cell* focused_cell();
    bool focused_pick();
    void focus(const std::string& id);
    void first_field();
    void move(int step);
    // Checks and stores the edit text of the focused cell; false when a check
    // failed (message in error_text) or a creation form was opened instead.
    bool commit(bool advance);
    std::vector<Opt> list_rows();
    void paint_list(Painter& p, const Rect& r);
    // Where the focused cell's pick list is drawn in the body r: a column at
    // the right, clear of the cell being typed in (and of the columns that do
    // not fit). Call after list_rows(), which reads the list's columns.
    Rect list_panel(const Rect& r);
    void paint_cell(Painter& p, const Cell& c, int y);
    // Pushes the creation form of a master of `kind`, pre-filled with the typed text.
    void create_master(const std::string& kind, std::function<void(const std::string&)> done);
    // The calculator's answer for cell `id`: put in as typed text and committed
    // with advance; false when no cell bears the id.
    bool take_calc_result(const std::string& id, const std::string& text) override;

    // --- state (read and set by subclasses, the calculator and tests) ---
    std::string focused_id;
    std::u16string edit;        // what the user sees and types in the focused cell
    bool fresh = true;          // edit still holds the stored value; typing replaces it
    int caret = -1;             // insertion point; -1 = at the end
    int list_highlight = 0;     // index into list_rows()
    int list_top = 0;           // first list row shown
    std::vector<std::string> list_titles;
    std::vector<int> list_widths;
    size_t list_columns_shown = 0;  // of list_widths, set by list_panel
    int list_left_limit = -100000;  // the pick list's columns give way before it reaches left of this x
    bool list_moved = false;    // the highlight was last moved by Up/Down/PgUp/PgDn
    bool list_below_rows = false;  // the pick list keeps clear of the rows above the cell where room allows
    // The least height of such a list: its title, column heads and five two-line
    // rows (the Create and End of List rows and three names).
    static constexpr int kListLeast = 28 + 20 + 5 * 36 + 2;
    int scroll = 0;
    bool changed = false;       // a stored value changed since the screen opened
    bool accepting = false;     // true only while accept() runs for Ctrl+A
    std::string error_text;     // drawn in the error strip until the next commit
    std::vector<Cell> cells;
    Rect body{};
    int footer_height = 0;
    bool advance_on_return = false;

protected:
    bool m_press_taken = false;  // the last press was on the pick list, a field or a button

    // Where the cell was last painted (its row's top); false when it was not.
    bool cell_shown(const Cell& c, int& top) const;
    // A click on a field's box (or its caption) focuses the field, what was
    // typed into the field left kept as moving on would keep it; a click on
    // the focused Yes/No field flips it. False when no field was hit.
    bool click_cell(int x, int y);

    // A paint that draws the pick list itself tells where: the panel, where
    // its rows start below the panel's top, how many it showed from list_top
    // and how high each is.
    void list_drawn_at(const Rect& panel, int start, int shown, int row_h);

private:
    Rect m_list_at{};
    int m_list_start = 0;
    int m_list_shown = 0;
    int m_list_row_h = 20;
    bool m_list_drawn = false;

    void focus_first();
    void type_text(const std::u16string& text);
    void highlight_first_plain();
    void highlight_step(int step);
    bool copy();
    // Pastes the clipboard's first line, at most kPasteLimit characters of it.
    bool paste();
    static constexpr size_t kPasteLimit = 4096;
    bool check_value(Cell& c, std::string& value);
    bool check_list(Cell& c, std::string& value);
    void end_group(const std::string& group);
    void created_from_key(const std::string& id, const std::string& name);
    void created_from_row(const std::string& id, const std::string& name);
};

// Puts the text on the clipboard; failures are silent.
void copy_to_clipboard(const std::string& text);

// The field expression of number and amount cells: when the value holds "*",
// "/" or "+" after its first character, it is worked out strictly left to
// right and written back ("1200*3" gives "3600", "10/4" gives "2.5").
// False when the value holds a division by zero. Values without an
// expression come back unchanged.
[[nodiscard]] bool eval_field_expression(const std::string& value, std::string& out);
