// The dated GST details of ledgers and stock items, as the master forms keep
// them: the history text ("0|12|9983;20260401|18|9983": each entry a date and
// its fields), the entry in force on a date, a change merged in for a stretch
// of dates, the "applies from" question and the history editor (Alt+W).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/gst.h"
#include "core/masters.h"

class App;
class FormEditor;

// The entries of a history text, sorted by date (equal dates keep their order).
std::vector<HistEntry> parse_hist(const std::string& text);
// The fields in force on the date: the last entry dated on or before it, or the
// first entry with fields before that; none for an empty history.
std::vector<std::string> hist_at(const std::string& text, int32_t date);
// The history with `after` ("|"-separated fields) in force from `from` up to
// `to` (0 = onwards); an empty history starts with `before` from the beginning,
// and after `to` the details in force the day after come back.
std::string merge_hist(const std::string& text, int32_t from, int32_t to, const std::string& before,
                       const std::string& after);

// An item's GST rate or HSN/SAC changed from `before`: the change goes into
// its history from `from` up to `to` (0 = onwards), and the rate and code in
// force on `today` become the item's own. The item form and the grid of many
// items both save a change this way.
void enter_item_gst_change(Item& it, const Item& before, int32_t from, int32_t to, int32_t today);

// Whether the item's rate or HSN/SAC differs from `before` as the forms show
// them; "GST rate" or "HSN/SAC" names what changed (the rate first), else "".
std::string item_gst_change(const Item& it, const Item& before);

// Asks from when (and up to when) the new `what` applies; answer(from, to)
// runs after the question has left the stack. Leaving it answers nothing.
void ask_applicable(App& app, const std::string& what, std::function<void(int32_t from, int32_t to)> answer);

// The history editor over `form`'s history: columns are (field key, title)
// in field order; `stored` gives the master's stored history. Its result is
// left in the form's "__hist" value ("-" for no entries), saved with the master.
void edit_history(App& app, FormEditor& form, const std::vector<std::pair<std::string, std::string>>& columns,
                  std::function<std::string()> stored);

// Stores the answer and runs the form's accept action again, when the form is
// still open; a refusal goes to its error line.
void rerun_accept(App& app, FormEditor& form);
