// The fields of a Modern screen: one typed input each (text, number, date, or
// a pick from a list), its list rows and what the screen hooks on it. Values
// are texts; a list field also keeps the record id of the row picked. A field
// is found by its key, never by a kept reference: screens insert and remove
// fields in the middle of the list as rows come and go.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"

namespace mui {

// One row of a field's choice list: the text put into the field when picked,
// a side text drawn on the right, the record id and further search words.
struct Choice {
    std::string text;
    std::string side;
    int64_t id = 0;
    std::string words;
};

using ChoiceList = std::vector<Choice>;

// The kind of a field.
enum class FK : int { text = 0, number = 1, date = 2, pick = 3, pick_or_text = 4 };

struct Field {
    std::string key;
    std::string label;
    std::string hint;
    std::string value;
    FK kind = FK::text;
    bool masked = false;
    bool read_only = false;
    bool caps = false;
    bool wrap = false; // a value too long for its box shows on two lines of the small font
    char align = 'l';
    int64_t id = 0;
    std::function<ChoiceList()> choices;
    std::function<void(Field&)> on_change;
    std::string create_label;
    std::string group;
    bool group_start = false;
    bool relayout = false;
    int skip = 0;
    bool side_list = true;
    std::size_t max_len = 0;          // characters that may be typed (make_field sets it by key)
    std::string negative_refusal;     // when set, a negative number is refused with it
    // Asked when a number is committed, holding it: a text refuses it as one past the limit is.
    std::function<std::string(const Field&)> check;
    bool end_row = false;
    bool end_when_empty = false;
    std::string list_title;
    std::function<void(const std::string&)> on_create;
    // A pick field's typed text that names no row, when the focus leaves it:
    // taken into the value (returns "") or refused with the words to show.
    std::function<std::string(Field&, const std::string&)> take_typed;
    Rect rect{-1, -1, -1, -1};
    bool drawn = false;
    // Laid out in the current paint in a row its table scrolled out of view:
    // not painted, yet in the Tab / Enter order as much as a drawn field.
    bool out_of_view = false;

    // Tab, Enter, Shift+Tab and Backspace can come to it.
    bool reachable() const { return (drawn || out_of_view) && !read_only; }
    bool is_list() const { return kind == FK::pick || kind == FK::pick_or_text; }
    bool has_create_row() const { return !create_label.empty() && static_cast<bool>(on_create); }
    bool has_end_row() const { return end_row || side_list; }
};

// A field of the given kind, key and label (the rest as a new field has it);
// its length bound is field_length of its kind and key.
Field make_field(FK kind, std::string key, std::string label = {}, std::string value = {});

// The characters a field may hold, by what its key names (a row's key without
// its row number): the bound the same thing has on every form.
std::size_t field_length(FK kind, const std::string& key);

// The rows of a list in the order the filter keeps them: rows whose text starts
// with the search or whose words do, then rows where it starts a word of the
// text, then rows holding it elsewhere in the text, the side text or the words.
// Comparisons ignore ASCII case; an empty (trimmed) search keeps every row.
ChoiceList filter_choices(const ChoiceList& rows, const std::string& search);

}
