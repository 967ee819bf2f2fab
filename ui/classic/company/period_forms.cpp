// The input form and the Change Period form.
#include "ui/classic/company/period_forms.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "ui/classic/framework/form_editor.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

// The financial year holding d, for a year starting on month-day md.
void year_around(int32_t d, int32_t md, int32_t& start, int32_t& end)
{
    // Dates are numbers in the form yyyymmdd. For d 20260215 and md 401 the first guess 20260401
    // lies after d, so the start becomes 20250401 and the end 20260331. Stepping back one day from
    // the next start spares any reckoning of month lengths.
    start = (d / 10000) * 10000 + md;
    if (start > d) start -= 10000;
    end = add_days(start + 10000, -1);
}

}

std::unique_ptr<FormEditor> make_input(App& app, const std::string& title, const std::string& label,
                                       const std::string& start, std::function<void(const std::string&)> done)
{
    auto f = std::make_unique<FormEditor>();
    const bool date = label.find("Date") != std::string::npos;
    f->title_text = title;
    f->popup = true;
    f->confirm_text.clear();
    f->values["x"] = start;
    FormField& x = f->add("x", label, date ? CELL_DATE : CELL_TEXT, 0);
    x.width = date ? 150 : 260;
    f->panel_width = date ? 300 : 520;
    if (date) f->label_width = 70;
    App* a = &app;
    // The text is copied out and the form popped before done runs, so done can push a screen of
    // its own without this pop-up on top.
    f->on_accept = [a, done](FormEditor& form) {
        const std::string text = form.values["x"];
        a->pop();
        if (done) done(text);
    };
    return f;
}

// The outputs are written only on success; on false they keep what they held.
bool resolve_period(const std::string& typed_from, const std::string& typed_to, int32_t cur_from, int32_t cur_to,
                    int32_t fy_from, int32_t books_from, int32_t today, int32_t& out_from, int32_t& out_to)
{
    int32_t md = fy_from % 10000;
    // 2023 is not a leap year, so a year start of 29 February falls back to 1 April too, as does a
    // fy_from of 0.
    if (!is_valid_date(2023 * 10000 + md)) md = 401; // a damaged year start counts as April
    const std::string tf = trim(typed_from), tt = trim(typed_to);

    // ref picks the financial year that fills blank fields: the typed To, else the current To,
    // else today. An unreadable To also falls through here, but is still refused below because to
    // stays 0.
    int32_t ref = parse_typed_date(typed_to, cur_to);
    if (ref == 0) ref = cur_to;
    if (ref == 0) ref = today;
    int32_t fy_start = 0, fy_end = 0;
    if (ref != 0) year_around(ref, md, fy_start, fy_end);

    int32_t from = 0, to = 0;
    if (tf.empty())
        from = fy_start == 0 ? 0 : std::max(books_from, fy_start);
    else
        from = parse_typed_date(typed_from, cur_from);

    if (!tt.empty()) {
        to = parse_typed_date(typed_to, cur_to);
    } else if (tf.empty()) {
        // With both fields blank the period is the whole of ref's year, subject to books_from.
        to = fy_end;
    } else if (from != 0) {
        int32_t s = 0;
        // With only From typed, To closes the year holding From: 20240610 gives 20250331.
        year_around(from, md, s, to);
    }
    if (from == 0 || to == 0 || from > to) return false;
    out_from = from;
    out_to = to;
    return true;
}

// The two pointers are kept and read again on accept, so what they point to must outlive the form.
// The fields start blank, and the current period appears only in the note.
std::unique_ptr<FormEditor> make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Change Period";
    f->popup = true;
    f->confirm_text.clear();
    f->panel_width = 340;
    f->label_width = 70;
    f->values["from"] = "";
    f->values["to"] = "";
    f->add("from", "From", CELL_DATE, 0).width = 150;
    f->add("to", "To", CELL_DATE, 0).width = 150;
    f->notes = {"Now: " + fmt_date(*from) + " to " + fmt_date(*to)};
    f->show_notes = true;
    App* a = &app;
    f->on_accept = [a, from, to, done](FormEditor& form) {
        const Books& b = a->books;
        int32_t nf = 0, nt = 0;
        if (!resolve_period(form.values["from"], form.values["to"], *from, *to, b.info.fy_from, b.info.books_from,
                            b.today, nf, nt))
            throw std::runtime_error("Enter a valid period");
        *from = nf;
        *to = nt;
        a->pop();
        if (done) done();
    };
    return f;
}
