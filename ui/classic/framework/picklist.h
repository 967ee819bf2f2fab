// Pick-list choices: the `Opt` record every list cell offers, the special
// rows (Create, End of List, column heads) and the fixed-list builder.
// The filtering and drawing of a cell's list live with the Editor
// (Editor::list_rows, Editor::paint_list); the ordering rule is here so that
// it can be read and tested on its own.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// One choice of a pick list.
struct Opt {
    std::string label;                 // shown, and matched by typing
    std::string tag;                   // side note at the right; special tags below
    std::string note;                  // free for the list's producer; the Editor ignores it
    bool header = false;               // caption row: never chosen, hidden while typing
    std::string value;                 // stored when chosen; empty means the label
    std::vector<std::string> columns;  // right-aligned column texts
    std::string alias;                 // second name: matched, drawn in brackets
    std::string search;                // further words matched by typing
};

// Tags that no typed text can equal: each begins with a control byte.
inline const std::string CREATE_TAG = "\x1c" "reate";
inline const std::string END_OF_LIST_TAG = "\x1e" "nd";
inline const std::string COLUMN_HEADS_TAG = "\x01" "heads";

inline bool is_create_row(const Opt& o) { return o.tag == CREATE_TAG; }
inline bool is_end_row(const Opt& o) { return o.tag == END_OF_LIST_TAG; }
// A row the user may take as a value: not a header, not Create, not End of List.
inline bool is_plain_row(const Opt& o) { return !o.header && !is_create_row(o) && !is_end_row(o); }
// What choosing the row stores.
inline const std::string& opt_stored(const Opt& o) { return o.value.empty() ? o.label : o.value; }

// One Opt per caption, label only, in order.
std::vector<Opt> choice_list(const std::vector<std::string>& captions);

// The rows a list shows for `key` (the typed text; empty while the text is
// fresh). With a key: exact matches on label or alias first (the last found
// first), then prefix matches in source order, then substring matches on
// label, alias or search words; headers are dropped. Without a key: every row
// in order. A column-heads row is consumed into `titles` and `widths`
// ("GSTIN|150"; 80 without "|"). The Create and End of List rows are the
// caller's to add. The rows are moved out of `source`.
std::vector<Opt> filter_choices(std::vector<Opt> source, std::string_view key,
                                std::vector<std::string>& titles, std::vector<int>& widths);
