/*
 * Keeps the service jobs of a period in jobs and paints them as a table under four figures. draw
 * drives the work: it calls load when loaded is false and can_load allows it, reads the figures on
 * their own, and takes its rows from shown. Those rows are pointers into jobs, so they hold only
 * until the next load. Refreshing means clearing loaded; the reading itself waits for the next
 * paint.
 */
#include "ui/modern/service/service_list.h"

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/painter.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/lists/periods.h"
#include "ui/modern/service/job_form.h"
#include "util/dates.h"
#include "util/text.h"

namespace mui {

namespace {

constexpr int kRowH = 36;

bool closed_done(const std::string& s) { return s == "Done" || s == "Delivered"; }

}

// A status other than the four named ones counts as working, while a cancelled job counts nowhere.
// Open with 100, Done with 500, Delivered with 300 and Cancelled with 200 give open 1, done 2,
// working 0 and charges 800.
JobFigures job_figures(const std::vector<quick::Job>& all)
{
    JobFigures f;
    for (const quick::Job& j : all) {
        if (j.status == "Open") ++f.open;
        else if (closed_done(j.status)) {
            ++f.done;
            f.charges += j.charges;
        } else if (j.status != "Cancelled") ++f.working;
    }
    return f;
}

// Only the job's side is put in lower case here, so the needle must arrive in lower case, as shown
// passes it. The parts are joined by spaces, so a needle with a space can match across two
// neighbouring parts.
bool job_matches(const quick::Job& j, const std::string& needle)
{
    if (needle.empty()) return true;
    return lower(j.customer + " " + j.phone + " " + j.product + " " + j.serial + " " + j.no).find(needle) !=
           std::string::npos;
}

void ServiceList::load()
{
    int32_t from = 0, to = 0;
    period_range(*app, form.value("period"), &from, &to);
    const std::string status = form.value("status");
    // "All" is passed on as an empty status, which stands for no status filter.
    jobs = quick::job_list(app->books, from, to, status == "All" ? std::string() : status);
    loaded = true;
}

std::vector<const quick::Job*> ServiceList::shown() const
{
    const std::string needle = lower(trim(form.value("q")));
    std::vector<const quick::Job*> out;
    for (const quick::Job& j : jobs)
        if (job_matches(j, needle)) out.push_back(&j);
    return out;
}

void ServiceList::new_job() { app->push(std::make_unique<JobForm>(*app, 0)); }

void ServiceList::draw(Painter& p, const Rect& a)
{
    const bool fresh = can_load();
    if (!loaded && fresh) load();
    const int L = a.left, T = a.top, W = a.width(), B = a.bottom;
    form.labelled(p, "period", L + 20, T + 16, 200, 34);
    form.labelled(p, "status", L + 234, T + 16, 180, 34);
    // A narrow window shortens the search so that it stays clear of the button.
    form.labelled(p, "q", L + 428, T + 16, std::clamp(W - 220 - 16 - 428, 120, 320), 34);
    form.button(p, L + W - 220, T + 32, 200, 40, "+ New Service Job", kPrimary, [this] { new_job(); });

    JobFigures f;
    // A separate read without the status, because jobs may hold only one status. While loading is
    // not possible the figures stay at zero.
    if (fresh) {
        int32_t from = 0, to = 0;
        period_range(*app, form.value("period"), &from, &to);
        f = job_figures(quick::job_list(app->books, from, to, ""));
    }
    const char* captions[] = {"Open", "In progress / waiting", "Done / delivered", "Charges (done)"};
    const std::string values[] = {std::to_string(f.open), std::to_string(f.working), std::to_string(f.done),
                                  money(f.charges, false)};
    const Colour inks[] = {red(), accent_text(), green(), accent_text()};
    for (int i = 0; i < 4; ++i) {
        const int x = L + 20 + i * 236;
        card(p, x, T + 90, 220, 74);
        p.text(x + 14, T + 98, 192, 22, captions[i], text2(), kFontBody, 'l');
        p.text(x + 14, T + 122, 192, 32, values[i], inks[i], kFontTitle, 'l');
    }

    const int H = B - (T + 180);
    card(p, L + 20, T + 180, W - 40, std::max(H - 16, 40));
    std::vector<Col> cols = {{"No.", 70, 'l'},      {"Date", 100, 'l'},    {"Customer", 0, 'l'},
                             {"Phone", 120, 'l'},   {"Product", 170, 'l'}, {"Problem", 200, 'l'},
                             {"Given to", 120, 'l'}, {"Status", 130, 'l'}};
    fit_columns(cols, W - 60);
    table_head(p, L + 30, T + 188, cols);
    p.hline(L + 30, L + W - 30, T + 220, border());

    const std::vector<const quick::Job*> list = shown();
    const int count = static_cast<int>(list.size());
    // 72 is kept for the heading and the edges: H = 432 gives 360 / 36 = 10 rows. A low window
    // still gets one row, so fit is never zero or negative.
    const int fit = H > 143 ? (H - 72) / kRowH : 1;
    max_scroll = std::max(0, (count - fit) * kRowH);
    // The list may have become shorter since the last paint, for instance through the search, so
    // an old position is pulled back into range. With 25 jobs and 10 rows the limit is 15 * 36 =
    // 540.
    scroll = std::clamp(scroll, 0, max_scroll);
    if (count == 0) {
        p.text(L + 40, T + 232, W - 80, 30, "No service jobs here - + New Service Job", muted(), kFontItalic, 'l');
        return;
    }
    const int mx = form.mouse_x, my = form.mouse_y;
    // The table moves by whole rows: a scroll of 100 starts at row 2, and that row is still drawn
    // at the top edge.
    const int first = scroll / kRowH;
    int top = T + 226;
    for (int r = first; r < count && r < first + fit; ++r, top += kRowH) {
        const quick::Job& j = *list[static_cast<size_t>(r)];
        if (my >= top && my < top + 34 && mx >= L + 28 && mx < L + W - 28)
            p.round_rect(L + 28, top, W - 56, 34, 5, mui::hover());
        const std::string cells[] = {j.no,     fmt_date(static_cast<Date>(j.date)),
                                     j.customer, j.phone,
                                     j.serial.empty() ? j.product : j.product + " / " + j.serial,
                                     j.problem,  j.assigned};
        int x = L + 30;
        // Seven cells for eight columns: after the loop x stands at the Status column, which is
        // drawn as a coloured pill.
        for (size_t c = 0; c < 7; ++c) {
            p.text(x + 10, top, cols[c].width - 20, 34, cells[c], text(), c == 2 ? kFontBodyBold : kFontBody,
                   cols[c].align);
            x += cols[c].width;
        }
        if (closed_done(j.status)) pill(p, x + 10, top + 7, j.status, Tone::green);
        else if (j.status == "Cancelled") pill(p, x + 10, top + 7, j.status, text2(), tone_fill(Tone::amber));
        else pill(p, x + 10, top + 7, j.status, Tone::amber);
        p.hline(L + 34, L + W - 34, top + 35, grid_line());
        // The click handler keeps the id and not the job, because a later load replaces the jobs
        // that j refers to.
        const int64_t id = j.id;
        form.add_click(L + 28, top, W - 56, 34, [this, id] { app->push(std::make_unique<JobForm>(*app, id)); }, j.no);
    }
}

bool ServiceList::on_key(const Key& k)
{
    if (k.ch != 0) return false;
    if ((k.vk == 'N' && k.alt && !k.ctrl) || (k.vk == VK_INSERT && !k.alt && !k.ctrl)) {
        new_job();
        return true;
    }
    if (k.vk == VK_F5 && k.alt && !k.ctrl) {
        loaded = false;
        return true;
    }
    return false;
}

}
