// The report screen: construction, the load pipeline and the line model shared
// by the keys and the painter.
#include "ui/classic/reports/report_screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <exception>

#include "app/app.h"
#include "app/jobs.h"
#include "core/voucher_delete.h"
#include "print/line_totals.h"
#include "reports/catalogue.h"
#include "reports/day_figures.h"
#include "reports/run.h"
#include "ui/classic/reports/report_view.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

bool has_nonzero_digit(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= '1' && c <= '9'; });
}

bool any_amount_after_first(const RRow& r)
{
    for (size_t i = 1; i < r.cells.size(); ++i)
        if (has_nonzero_digit(r.cells[i])) return true;
    return false;
}

// A cell read as rupees (its magnitude); 0 when it holds no amount.
double cell_rupees(const std::string& cell)
{
    bool ok = false;
    const Paise p = parse_amount(trim(cell), &ok);
    if (!ok) return 0;
    return std::fabs(static_cast<double>(p)) / 100.0;
}

std::string percent_text(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return std::string(buf, res.ptr) + "%";
}

// A row built with room for the cell takes it in place; any other has its cells moved
// once into a vector one longer, not shifted along in place.
void prepend_cell(RRow& r, std::string cell)
{
    if (!r.colours.empty()) r.colours.insert(r.colours.begin(), ' ');
    if (r.cells.capacity() > r.cells.size()) {
        r.cells.insert(r.cells.begin(), std::move(cell));
        return;
    }
    std::vector<std::string> cells;
    cells.reserve(r.cells.size() + 1);
    cells.push_back(std::move(cell));
    for (std::string& c : r.cells) cells.push_back(std::move(c));
    r.cells = std::move(cells);
}

bool no_sr_kind(const std::string& kind) { return kind == "bs" || kind == "pl" || kind == "dashboard"; }

// The date of a Day Book line as fmt_date wrote it ("5-Apr-26"), its year within the period's
// years; 0 when the text is no such date.
int32_t date_of_cell(const std::string& cell, int32_t from, int32_t to)
{
    const size_t dash = cell.find('-'), last = cell.rfind('-');
    if (dash == std::string::npos || last <= dash) return 0;
    int day = 0, yy = 0;
    if (std::from_chars(cell.data(), cell.data() + dash, day).ec != std::errc() ||
        std::from_chars(cell.data() + last + 1, cell.data() + cell.size(), yy).ec != std::errc())
        return 0;
    const std::string_view mon(cell.data() + dash + 1, last - dash - 1);
    int month = 0;
    for (int m = 1; m <= 12 && month == 0; ++m)
        if (month_abbr(m) == mon) month = m;
    if (month == 0) return 0;
    for (int32_t y = from / 10000; y <= to / 10000; ++y)
        if (y % 100 == yy) return y * 10000 + month * 100 + day;
    return 0;
}

bool voucher_line(const RRow& r) { return r.drill.rfind("voucher:", 0) == 0; }

}

// The bills outstanding page as the cursor moves, as the Modern screen does; so does a Day
// Book too long to build whole at a key.
bool ReportScreen::pages_as_cursor_moves() const
{
    return query.kind == "receivable" || query.kind == "payable" || long_book;
}

ReportScreen::ReportScreen(App& app, RQuery q) : app_ref(app), query(std::move(q)) {}

ReportScreen::~ReportScreen() = default;

std::string ReportScreen::title() const
{
    if (!loaded) const_cast<ReportScreen*>(this)->load();
    return table.title.empty() ? report_title(query.kind) : table.title;
}

bool ReportScreen::editing() const { return batch && batch->open(); }

bool ReportScreen::opt_flag(const std::string& key, bool dflt) const
{
    return app_ref.screen_flag(options_prefix(), key, dflt);
}

void ReportScreen::apply_options()
{
    const std::string prefix = options_prefix();
    query.c_open = app_ref.screen_flag(prefix, "c_open", false);
    query.c_trans = app_ref.screen_flag(prefix, "c_trans", false);
    query.c_net = app_ref.screen_flag(prefix, "c_net", false);
    query.c_close = app_ref.screen_flag(prefix, "c_close", true);
    const std::string names = app_ref.screen_option(prefix, "names", "Name Only");
    query.names = names == "Alias Only" ? 1 : names == "Name (Alias)" ? 2 : 0;
    query.running = app_ref.screen_flag(prefix, "running", query.kind == "register");
    query.narr = app_ref.screen_flag(prefix, "narr", false);
    query.invdet = app_ref.screen_flag(prefix, "invdet", false);
    const std::string det = app_ref.screen_option(prefix, "det", "Ledgers and inventory");
    query.det = det.compare(0, 12, "Ledgers only") == 0 ? 1 : det == "Inventory only" ? 2 : 0;
    query.det_hsn = app_ref.screen_flag(prefix, "det_hsn", false);
}

int32_t ReportScreen::asked_page() const
{
    if (whole) return 0;
    // A search of a Day Book read whole at once lists all it finds, as it always did.
    const bool search = query.kind == "daybook" && !query.filter.empty();
    if (!pages_as_cursor_moves()) return search ? 0 : kReportFirstPage;
    // That of a long one keeps a long page of what it finds, counting the rest.
    const int32_t lines = page != 0 && search ? std::max(page, kSearchPage) : page;
    return from_end ? -lines : lines;
}

void ReportScreen::load() { load_page(asked_page()); }

void ReportScreen::mark_place()
{
    if (before_build) return;
    Place p;
    p.query = query;
    p.selected = selected;
    p.picks = picks;
    p.section = section;
    p.cursor = cursor;
    p.top = top;
    p.flat_cursor = flat_cursor;
    p.whole = whole;
    p.page = page;
    p.from_end = from_end;
    p.long_book = long_book;
    p.sr_added = sr_added;
    p.loaded = loaded && !building;
    p.error = error;
    before_build = std::move(p);
}

void ReportScreen::load_rest()
{
    if (!loaded || table.unlisted == 0) return;
    keep_place_from_end();
    whole = true;
    from_end = false;
    load_page(0);
}

void ReportScreen::keep_place_from_end()
{
    if (!from_end || table.sections.size() != 1 || cursor_from_end >= 0) return;
    cursor_from_end = int(table.sections[0].rows.size()) - cursor_index();
}

void ReportScreen::load_end()
{
    if (!pages_as_cursor_moves() || whole || (!from_end && table.unlisted == 0)) return;
    if (!from_end) page = kReportFirstPage;
    from_end = true;
    cursor_from_end = 1;
    load();
}

void ReportScreen::load_start()
{
    if (!from_end) return;
    from_end = false;
    page = kReportFirstPage;
    load();
}

bool ReportScreen::needs_whole(const Key& k) const
{
    const bool plain = !k.ctrl && !k.alt;
    if (!pages_as_cursor_moves()) return !(plain && k.vk == VK_ESCAPE && selected.empty());
    if (k.ch != 0) return false;
    const bool one = k.ctrl != k.alt;
    // A long Day Book selects and hides by voucher: selecting all or to the end, hiding, and
    // export, print and deletion of what is selected read it afresh instead.
    if (by_voucher()) return false;
    // Export and print read a long report afresh, a piece at a time.
    const bool read_afresh = (k.vk == 'E' || k.vk == 'P') && long_report();
    return (!k.alt && (k.ctrl || k.shift) && k.vk == VK_END) ||
           (one && (k.vk == 'E' || k.vk == 'P' || k.vk == 'R') && !read_afresh) ||
           (k.alt && !k.ctrl && k.vk == 'D') || (k.ctrl && !k.alt && k.vk == VK_SPACE);
}

void ReportScreen::page_on()
{
    // Farther from the page's end than any screen shows lines.
    constexpr int kLinesAhead = 60;
    if (!loaded || whole || !pages_as_cursor_moves() || table.unlisted == 0 || table.sections.size() != 1)
        return;
    // From the end: a longer page as the cursor nears the top of the one built.
    if (from_end ? cursor_index() >= kLinesAhead
                 : cursor_index() + kLinesAhead < int(table.sections[0].rows.size()))
        return;
    mark_place();
    keep_place_from_end();
    const int32_t now = std::abs(asked_page());
    page = now < (1 << 28) ? now * 4 : 0;
    whole = page == 0;
    from_end = from_end && !whole;
    load();
}

void ReportScreen::load_page(int32_t page)
{
    // Nothing is read while a wait shows. Kept figures (day totals, parties' nets, stock
    // states) a bulk change left stale are worked out behind the wait screen first; its end
    // loads this screen again.
    if (app_ref.waiting() || app_ref.keep_figures_first(nullptr)) return;
    bool show_zero = true, show_sr = true, show_pct = false;
    sr_added.clear();
    building = false;
    try {
        apply_options();
        show_zero = opt_flag("zero", !(query.kind == "tb" || query.kind == "group"));
        shows_zero = show_zero;
        show_sr = opt_flag("sr", true);
        show_pct = opt_flag("pct", false);
        // Lines dropped or hidden after the build would leave a page short of a screen.
        RQuery asked = query;
        if (builds_pages(query.kind) && show_zero && hidden.empty()) asked.page = page;
        RTable fresh;
        building = !job.table(app_ref, asked, fresh, [this] { built(); });
        if (building) {
            // The table shown before goes back should Esc stop the build.
            mark_place();
            if (!before_build->has_table) {
                before_build->table = std::move(table);
                before_build->has_table = true;
            }
            // Built behind the wait screen; the screen loads again when it ends.
            fresh = RTable{};
            fresh.title = report_title(query.kind);
            show_sr = false;
        }
        // The first page of a long Day Book counts the rest: past a key's build, it pages.
        if (query.kind == "daybook" && fresh.unlisted > 0)
            long_book = long_book || fresh.unlisted + int64_t(kReportFirstPage) > kLongDayBook;
        table = std::move(fresh);
        error.clear();
        if (!show_zero) drop_zero_lines();
        if (hidden.empty()) {
            apply_hidden();
        } else {  // the totals shown are those of the lines left
            const RTable all = table;
            apply_hidden();
            table = with_totals_of_lines(all, std::move(table));
        }
        if (!hidden_picks.empty() && !building && by_voucher()) hide_vouchers();
        if (show_sr) add_serial_column();
        if (show_pct) add_percentages();
    } catch (const std::exception& e) {
        error = e.what();
        table = RTable{};
        table.title = report_title(query.kind);
    } catch (const KeptWorkLeft&) {
        throw; // the paint shows the wait screen that works them out
    } catch (...) {
        error = "Unexpected error";
        table = RTable{};
        table.title = report_title(query.kind);
    }
    sr_added.resize(table.sections.size(), false);
    if (!building && cursor_from_end >= 0 && table.sections.size() == 1) {
        cursor[0] = int(table.sections[0].rows.size()) - cursor_from_end;
        cursor_from_end = -1;
    }
    settle_cursor();
    // The selection by voucher shows on the page; a report built whole takes it as its lines.
    if (by_voucher() || !picks.empty()) {
        key_page();
        show_picks();
        if (!by_voucher() && !building) picks = VoucherPicks{};
    } else {
        page_keys.clear();
    }
    loaded = true;
    if (!building) before_build.reset();
}

bool ReportScreen::by_voucher() const
{
    // A search shown from its end does not tell how many vouchers it finds.
    return long_book && !whole && query.kind == "daybook" && !(from_end && !query.filter.empty()) && shows_zero;
}

int64_t ReportScreen::selected_count() const
{
    return by_voucher() && !picks.empty() ? picks.count() : int64_t(selected.size());
}

void ReportScreen::clear_selection()
{
    selected.clear();
    picks = VoucherPicks{};
}

void ReportScreen::key_page()
{
    page_keys.clear();
    if (table.sections.size() != 1) return;
    const size_t date_at = !sr_added.empty() && sr_added[0] ? 1 : 0;
    VoucherKey now;
    page_keys.reserve(table.sections[0].rows.size());
    for (const RRow& r : table.sections[0].rows) {
        if (voucher_line(r)) {
            now.id = std::strtoll(r.drill.c_str() + 8, nullptr, 10);
            now.date = date_at < r.cells.size() ? date_of_cell(r.cells[date_at], query.from, query.to) : 0;
        }
        page_keys.push_back(now);
    }
}

void ReportScreen::show_picks()
{
    selected.clear();
    for (size_t i = 0; i < page_keys.size(); ++i)
        if (page_keys[i].id != 0 && picks.has(page_keys[i])) selected.emplace_hint(selected.end(), 0, int(i));
}

int64_t ReportScreen::vouchers_from(int from) const
{
    if (table.sections.size() != 1) return 0;
    const auto& rows = table.sections[0].rows;
    int64_t n = 0;
    for (size_t i = size_t(std::max(0, from)); i < rows.size(); ++i) n += voucher_line(rows[i]);
    return n + (!from_end && table.unlisted > 0 ? table.unlisted : 0);
}

void ReportScreen::hide_vouchers()
{
    if (table.sections.size() != 1) return;
    RSection& s = table.sections[0];
    // Before the Sr column: the date is the first cell.
    std::vector<RRow> left;
    left.reserve(s.rows.size());
    VoucherKey now;
    bool hide = false;
    for (RRow& r : s.rows) {
        if (voucher_line(r)) {
            now.id = std::strtoll(r.drill.c_str() + 8, nullptr, 10);
            now.date = r.cells.empty() ? 0 : date_of_cell(r.cells[0], query.from, query.to);
            hide = hidden_picks.has(now);
        }
        if (!hide) left.push_back(std::move(r));
    }
    s.rows = std::move(left);

    RQuery q = query;
    q.page = 0;
    const BooksStamp stamp = books_stamp(app_ref.books);
    HiddenSums& h = *hidden_sums;
    if (h.ready && h.query == q && h.stamp == stamp && h.hides == hide_count) {
        if (s.has_total && h.shown.rows() != h.all.rows()) {
            const RRow whole_total = s.total;
            total_of_lines(h.all, whole_total, h.shown, s.total);
        }
        return;
    }
    if (h.running) return;
    h.running = true;
    h.ready = false;
    ReportPieces pieces;
    pieces.query = q;
    pieces.hidden = std::make_shared<const VoucherPicks>(hidden_picks);
    auto sums = std::make_shared<std::pair<LineSums, LineSums>>();
    auto progress = std::make_shared<WaitProgress>();
    progress->what = report_piece_unit(q);
    auto stopped = std::make_shared<bool>(false);
    std::weak_ptr<HiddenSums> weak = hidden_sums;
    App* a = &app_ref;
    ReportScreen* self = this;
    const size_t hides = hide_count;
    app_ref.wait_job(
        "Hiding the lines", "Adding up the lines left - this can take a while on big books",
        [a, path = app_ref.books.path, today = app_ref.books.today, pieces, sums, progress, stopped] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today;
                *stopped = !report_line_sums(own, pieces, sums->first, sums->second, a->counts_into(progress));
            });
        },
        [weak, self, a, q, hides, sums, stopped](const std::string& failure) {
            const std::shared_ptr<HiddenSums> kept = weak.lock();
            if (!kept) return; // the screen is gone
            kept->running = false;
            if (!failure.empty()) {
                a->status(failure, true);
            } else if (*stopped) {
                // Esc: the lines of the last hide show again.
                self->unhide_vouchers(false);
                a->status("Stopped - the report is as it was", true);
            } else {
                kept->query = q;
                kept->hides = hides;
                kept->all = std::move(sums->first);
                kept->shown = std::move(sums->second);
                kept->ready = true;
                try {
                    kept->stamp = books_stamp(a->books);
                } catch (const std::exception&) {
                    kept->ready = false;
                }
                self->load();
            }
            a->repaint();
        },
        progress);
}

void ReportScreen::unhide_vouchers(bool all)
{
    if (all) hidden_steps.clear();
    else if (!hidden_steps.empty()) hidden_steps.pop_back();
    hidden_picks = VoucherPicks{};
    for (const VoucherPicks& step : hidden_steps) hidden_picks.add(step);
    ++hide_count;
    load();
}

int64_t ReportScreen::vouchers_in_all() const
{
    if (table.sections.size() != 1) return -1;
    if (!from_end && table.unlisted >= 0) return vouchers_from(0);
    if (!query.filter.empty()) return -1;
    // The book's count, from a first page of one voucher over the totals kept per date.
    RQuery q = query;
    q.page = 1;
    q.today = app_ref.books.today;
    const RTable first = run_report(app_ref.books, q);
    if (first.unlisted > 0) return first.unlisted + 1;
    int64_t n = 0;
    for (const RSection& sec : first.sections)
        for (const RRow& r : sec.rows) n += voucher_line(r);
    return n;
}

void ReportScreen::built()
{
    if (job.stopped()) {
        build_stopped();
        return;
    }
    load();
    if (building || !after_whole) return;
    const Key k = *after_whole;
    after_whole.reset();
    if (error.empty()) key(k);
}

void ReportScreen::build_stopped()
{
    App& app = app_ref;
    building = false;
    after_whole.reset();
    std::optional<Place> p = std::move(before_build);
    before_build.reset();
    if (!p || !p->loaded || !p->has_table) {
        // Nothing was shown before the build: the screen it would have filled goes.
        app.remove_screen(this);
        app.status("Stopped", true);
        return;
    }
    query = std::move(p->query);
    table = std::move(p->table);
    selected = std::move(p->selected);
    picks = std::move(p->picks);
    section = p->section;
    cursor = std::move(p->cursor);
    top = std::move(p->top);
    flat_cursor = p->flat_cursor;
    whole = p->whole;
    page = p->page;
    from_end = p->from_end;
    long_book = p->long_book;
    sr_added = std::move(p->sr_added);
    error = std::move(p->error);
    cursor_from_end = -1;
    loaded = true;
    app.status("Stopped - the report is as it was", true);
}

void ReportScreen::drop_zero_lines()
{
    for (auto& s : table.sections)
        std::erase_if(s.rows, [](const RRow& r) { return !r.drill.empty() && r.cells.size() > 1 && !any_amount_after_first(r); });
}

HiddenLine line_identity(const ReportScreen& rs, int section, int row)
{
    const RRow& r = rs.table.sections[size_t(section)].rows[size_t(row)];
    const bool sr = size_t(section) < rs.sr_added.size() && rs.sr_added[size_t(section)];
    const size_t first = sr ? 1 : 0;
    return {section, r.drill, first < r.cells.size() ? r.cells[first] : std::string()};
}

// Each hidden line removes the first row that is that line. A line this load does not
// list (another period, a filter) stays hidden for as long as the screen is open.
void ReportScreen::apply_hidden()
{
    for (const HiddenLine& h : hidden) {
        if (h.section < 0 || size_t(h.section) >= table.sections.size()) continue;
        auto& rows = table.sections[size_t(h.section)].rows;
        auto it = std::find_if(rows.begin(), rows.end(), [&h](const RRow& r) {
            return r.drill == h.drill && (r.cells.empty() ? std::string() : r.cells[0]) == h.first;
        });
        if (it != rows.end()) rows.erase(it);
    }
}

void ReportScreen::add_serial_column()
{
    if (table.sections.empty() || no_sr_kind(query.kind) || side_by_side()) return;
    sr_added.assign(table.sections.size(), false);
    for (size_t si = 0; si < table.sections.size(); ++si) {
        RSection& s = table.sections[si];
        if (s.headers.empty() || s.headers[0] == "Sr") continue;
        s.headers.insert(s.headers.begin(), "Sr");
        s.widths.insert(s.widths.begin(), 1);
        s.align.insert(s.align.begin(), 'c');
        const bool any_drill = std::any_of(s.rows.begin(), s.rows.end(), [](const RRow& r) { return !r.drill.empty(); });
        // The last lines of a list whose earlier ones were not counted: no number is known.
        const bool unnumbered = from_end && table.unlisted != 0;
        int n = 0;
        for (RRow& r : s.rows) {
            bool numbered;
            if (any_drill)
                numbered = !r.drill.empty() && r.level == 0;
            else
                numbered = r.level == 0 && (s.rows.size() != 1 || any_amount_after_first(r));
            prepend_cell(r, numbered && !unnumbered ? std::to_string(++n) : std::string());
        }
        for (RRow& r : s.lead) prepend_cell(r, "");
        for (RRow& r : s.closing) prepend_cell(r, "");
        if (s.has_total) prepend_cell(s.total, "");
        sr_added[si] = true;
    }
}

void ReportScreen::add_percentages()
{
    if (query.kind != "bs" && query.kind != "pl") return;
    double base = 0;
    if (query.kind == "pl")
        for (const auto& s : table.sections)
            for (const auto& r : s.rows)
                if (!r.cells.empty() && r.cells[0] == "Sales Accounts" && r.cells.size() > 1)
                    base = cell_rupees(r.cells.back());
    for (RSection& s : table.sections) {
        double b = base;
        if (b <= 0) {
            if (!s.has_total || s.total.cells.size() < 2) continue;
            b = cell_rupees(s.total.cells.back());
            if (b <= 0) continue;
        }
        s.headers.push_back("%");
        s.widths.push_back(1);
        // Letters for every column before the new one, so it is right-aligned.
        if (s.align.size() < s.headers.size() - 1) s.align.resize(s.headers.size() - 1, 'l');
        s.align.push_back('r');
        auto pct = [b](RRow& r) {
            std::string cell;
            if (r.cells.size() > 1) {
                const double v = cell_rupees(r.cells.back());
                if (v != 0) cell = percent_text(v * 100.0 / b);
            }
            r.cells.push_back(cell);
            if (!r.colours.empty()) r.colours.push_back(' ');
        };
        for (RRow& r : s.rows) pct(r);
        if (s.has_total) pct(s.total);
    }
}

void ReportScreen::settle_cursor()
{
    const size_t n = std::max<size_t>(1, table.sections.size());
    cursor.resize(n, 0);
    top.resize(n, 0);
    for (size_t i = 0; i < table.sections.size(); ++i) {
        const int rows = int(table.sections[i].rows.size());
        cursor[i] = std::clamp(cursor[i], 0, std::max(0, rows - 1));
    }
    if (section < 0 || size_t(section) >= table.sections.size()) section = 0;
    std::erase_if(selected, [this](const LineRef& l) {
        return l.first < 0 || size_t(l.first) >= table.sections.size() || l.second < 0 ||
               size_t(l.second) >= table.sections[size_t(l.first)].rows.size();
    });
}

bool ReportScreen::side_by_side() const
{
    if (table.sections.size() != 2) return false;
    const std::string& k = query.kind;
    if (k == "bs" || k == "pl") return !opt_flag("vertical", false);
    return k == "cashflow" || k == "ratio" || k == "payslip";
}

bool ReportScreen::per_section() const { return table.sections.size() <= 1 || side_by_side(); }

std::vector<LineRef> ReportScreen::all_lines() const
{
    std::vector<LineRef> out;
    for (size_t s = 0; s < table.sections.size(); ++s)
        for (size_t r = 0; r < table.sections[s].rows.size(); ++r) out.emplace_back(int(s), int(r));
    return out;
}

int ReportScreen::cursor_index() const
{
    if (per_section()) return table.sections.empty() ? 0 : cursor[size_t(section)];
    return flat_cursor;
}

void ReportScreen::move_cursor(int delta)
{
    if (table.sections.empty()) return;
    if (per_section()) {
        const int rows = int(table.sections[size_t(section)].rows.size());
        cursor[size_t(section)] = std::clamp(cursor[size_t(section)] + delta, 0, std::max(0, rows - 1));
    } else {
        const int n = int(all_lines().size());
        flat_cursor = std::clamp(flat_cursor + delta, 0, std::max(0, n - 1));
    }
    page_on();
}

const RRow* ReportScreen::current_row() const
{
    if (table.sections.empty()) return nullptr;
    if (per_section()) {
        const auto& rows = table.sections[size_t(section)].rows;
        const int c = cursor[size_t(section)];
        return c >= 0 && size_t(c) < rows.size() ? &rows[size_t(c)] : nullptr;
    }
    const auto lines = all_lines();
    if (flat_cursor < 0 || size_t(flat_cursor) >= lines.size()) return nullptr;
    const LineRef l = lines[size_t(flat_cursor)];
    return &table.sections[size_t(l.first)].rows[size_t(l.second)];
}

std::vector<LineRef> ReportScreen::target_lines() const
{
    if (!selected.empty()) return {selected.begin(), selected.end()};
    if (!current_row()) return {};
    if (per_section()) return {{section, cursor[size_t(section)]}};
    return {all_lines()[size_t(flat_cursor)]};
}

std::vector<int64_t> ReportScreen::target_vouchers() const
{
    std::vector<int64_t> ids;
    // Vouchers picked one by one; those of a range are not all at hand.
    if (by_voucher() && !picks.empty()) {
        if (!picks.to_end)
            for (const VoucherKey& v : picks.added) ids.push_back(v.id);
        return ids;
    }
    for (const LineRef& l : target_lines()) {
        const std::string& d = table.sections[size_t(l.first)].rows[size_t(l.second)].drill;
        if (d.rfind("voucher:", 0) != 0) continue;
        int64_t id = 0;
        auto res = std::from_chars(d.data() + 8, d.data() + d.size(), id);
        if (res.ec == std::errc()) ids.push_back(id);
    }
    return ids;
}

RTable ReportScreen::selection_table() const
{
    RTable t = table;
    if (selected.empty()) return t;
    for (size_t s = 0; s < t.sections.size(); ++s) {
        std::vector<RRow> keep;
        for (size_t r = 0; r < t.sections[s].rows.size(); ++r)
            if (selected.count({int(s), int(r)})) keep.push_back(std::move(t.sections[s].rows[r]));
        t.sections[s].rows = std::move(keep);
    }
    t.company += "   (" + std::to_string(selected.size()) + " selected lines)";
    return with_totals_of_lines(table, std::move(t));
}

std::unique_ptr<Screen> make_report_screen(App& app, const RQuery& q)
{
    app.require_perm("view_reports");
    RQuery full = q;
    if (full.from == 0) full.from = app.from;
    if (full.to == 0) full.to = app.to;
    full.detailed = false;
    return std::make_unique<ReportScreen>(app, std::move(full));
}

const RQuery* report_query(const Screen* s)
{
    auto* r = dynamic_cast<const ReportScreen*>(s);
    return r ? &r->query : nullptr;
}
