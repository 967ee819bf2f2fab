// FormEditor: the Classic form screen. Its cells are laid out from a list of
// FormField records over a value map (field key -> text) in a left and a right
// column and full-width rows, with hints, show-if rules, extra keys, "Accept?"
// and Alt+D deletion. The form never touches the books: it edits its value
// map and hands it to its accept action. LoginForm is the company login.
#pragma once
#include "ui/classic/framework/editor.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// One field of a form.
struct FormField {
    std::string key;  // value-map key and cell id
    std::string label;
    uint32_t kind = CELL_TEXT;
    std::function<std::vector<Opt>()> list;
    std::function<bool()> show_if;  // empty = always shown
    std::function<bool()> read_only;  // answering true shows the value display only
    uint32_t column = 0;            // 0 left, 1 right, 2 and more full width
    std::string hint;               // strip drawn above the field
    std::string create_kind;
    std::string list_title;
    int width = 260;
    std::function<void()> after_commit;
    bool masked = false;
    std::function<std::string(const std::string&)> check;  // non-empty answer refuses
    bool caps = false;
    bool past_dates = false;  // a date whose two-digit year lies in the past (a birth date)

    bool visible() const { return !show_if || show_if(); }
};

// One extra key of a form, also shown as a side button.
struct FormKey {
    std::string key_label;  // "Alt+L"
    std::string caption;    // "Fetch GSTIN Details"
    int32_t vk = 0;
    bool ctrl = false;
    bool alt = false;
    bool enabled = true;
    std::function<void()> action;
};

// A visible field with the y it is drawn at.
struct PlacedField {
    const FormField* field;
    int y;
};

class FormEditor : public Editor {
public:
    FormEditor();
    ~FormEditor() override;

    std::string title_text;  // the form's title (Screen::title answers it)
    std::vector<FormField> fields;
    std::map<std::string, std::string> values;
    std::function<void(FormEditor&)> on_accept;
    std::function<void(FormEditor&, const std::string&)> on_change;
    bool popup = false;
    int panel_width = 0;  // 0 means 640
    int label_width = 226;
    int right_x = 560;
    int right_label_width = 200;
    std::vector<std::string> notes;
    bool show_notes = false;
    std::string confirm_text = "Accept?";
    std::vector<FormKey> keys;
    int extra_height = 0;
    bool danger = false;
    bool display_only = false;
    std::string opt_prefix;
    std::vector<ConfigOpt> opts;
    std::function<void()> on_delete;

    // Appends a field (width 260, everything else empty) and returns it for further setting.
    FormField& add(const std::string& key, const std::string& label, uint32_t kind, uint32_t column);
    // The value of `key` is exactly "Yes".
    bool is_yes(const std::string& key);
    // The value of `key`; an absent key is added with an empty text.
    std::string& value(const std::string& key) { return values[key]; }

    // Visible fields in drawing order with their y; *bottom gets the y below the last.
    std::vector<PlacedField> place_fields(int* bottom);
    int panel_height();

    // --- Screen ---
    std::string title() const override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    bool is_popup() const override { return popup; }
    std::string options_prefix() const override { return opt_prefix; }
    std::vector<ConfigOpt> options() const override { return opts; }
    bool modern_frame() const override { return true; }
    // A click on a field's label or box focuses the field (a pick field's list
    // shows, as when Enter arrives there); one on the focused Yes/No field
    // flips it. A pop-up's Accept and Cancel buttons act as Ctrl+A and leaving.
    // The second press of a double click on any of them adds nothing.
    bool click(int x, int y) override;
    // Also the pop-up's buttons ("Accept", "Cancel"; "Close" when display-only)
    // and the fields by their labels.
    bool labelled_point(const std::string& label, int& x, int& y) const override;

    // --- Editor ---
    void layout(std::vector<Cell>& cells) override;
    void paint_body(Painter& p, const Rect& r) override;
    void paint_extra(Painter& p, const Rect& r) override;
    void accept() override;
    bool extra_key(const Key& k) override;

protected:
    int panel_w() const { return panel_width != 0 ? panel_width : 640; }
    // The right edge of the area a pop-up is laid out in: the content area,
    // less the room its pick lists take at the right of the screen.
    int area_right() const;
    // A full-screen form too narrow for its right column shows it below the left one.
    bool one_column() const;
    // The width of a pop-up's box painted in the area r.
    int box_w(const Rect& r) const;
    int left_margin() const;
    // The captions' column: a pop-up too narrow for the captions and a box narrows it first.
    int caption_width() const;
    int top_offset();

private:
    // Where the cells were last placed: the pop-up's corner and the one-column switch.
    struct Geometry {
        int x0 = -1, y0 = -1;
        bool single = false;
        bool operator==(const Geometry&) const = default;
    };
    Geometry m_laid_out;
    int m_note_wraps = 0; // lines past their first the notes took in the last paint
    int m_list_room = 0;  // width a pop-up's widest pick list takes at the right; 0 without lists

    // The Modern mode paints no key bar: a form there carries its own Accept
    // and Cancel buttons in a strip at its foot (a pop-up's box, a full-screen
    // form's area), kept in view while its cells scroll under it.
    static constexpr int kButtonStrip = 34;
    static constexpr int kFullStrip = 80;  // the strip a full-screen form keeps at its foot
    Rect m_accept_at{}, m_cancel_at{};
    int m_strip_left = 0, m_strip_width = 0;

    void measure_lists();
    bool mouse_buttons() const;
    void paint_buttons(Painter& p);

    void run_accept();
    bool display_key(const Key& k);
};

// The company login form: Esc and Ctrl+Q close the company instead of asking.
class LoginForm : public FormEditor {
public:
    int failed_attempts = 0;

    void escape() override;
    bool extra_key(const Key& k) override;
};
