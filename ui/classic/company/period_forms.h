// Two small pop-up forms that ask for a value without "Accept?": one text
// or date (make_input), and a period with defaults from the company's
// financial year (make_period). The caller pushes them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class App;
class FormEditor;

// One field: a date when the label contains "Date" (exact case), else text.
// done receives the text as typed, after the form has closed.
std::unique_ptr<FormEditor> make_input(App& app, const std::string& title, const std::string& label,
                                       const std::string& start, std::function<void(const std::string&)> done);
// "Change Period": on a valid accept both dates are written through the
// pointers, the form closes and done (may be empty) runs.
std::unique_ptr<FormEditor> make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done);

// The period the form settles on for what was typed, or false when it is no
// valid period. cur_from and cur_to are the current period.
bool resolve_period(const std::string& typed_from, const std::string& typed_to, int32_t cur_from, int32_t cur_to,
                    int32_t fy_from, int32_t books_from, int32_t today, int32_t& out_from, int32_t& out_to);
