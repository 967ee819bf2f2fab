// ReportScreen: the Classic keyboard viewer of one report. It keeps an RQuery,
// runs it on every load, post-processes the table for display (options, dropped
// zero lines, the Sr column, percentages, hidden lines) and keeps the user's
// place across loads: cursor, scroll, selection and hidden lines.
//
// A line is (section index, body row index) of the table as post-processed.
// Per-section mode (one section, or a side-by-side pair) keeps a cursor per
// section; any other table is in flat mode, one cursor over all lines.
//
// Files: report_screen.cpp (construction, load, navigation), report_keys.cpp,
// report_options.cpp, report_paint.cpp, report_delete.cpp (batch deletion),
// report_openers.cpp, report_drill.cpp, report_print.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/report_job.h"
#include "core/books_stamp.h"
#include "app/screen.h"
#include "reports/report.h"
#include "reports/report_pages.h"
#include "reports/run.h"

class App;
class BulkDelete;
struct ReportPrint;
class Painter;

using LineRef = std::pair<int, int>;  // section, body row

// A line the user hid, known by the line itself so that no other line takes
// its place after the period, the filter or the books change.
struct HiddenLine {
    int section = 0;
    std::string drill;
    std::string first;  // the first cell as the report builds it (before the Sr column)
    bool operator==(const HiddenLine&) const = default;
};

class ReportScreen : public Screen {
public:
    ReportScreen(App& app, RQuery q);
    ~ReportScreen() override;

    // --- Screen ---
    std::string title() const override;
    void paint(Painter& p, const Rect& area) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    void reload() override { load(); }
    void resume() override { load(); }
    std::string options_prefix() const override;
    std::vector<ConfigOpt> options() const override;
    // A batch deletion holding its savepoint counts as unsaved work.
    bool editing() const override;

    // --- load and navigation ---
    // Runs and post-processes the report; never throws. The Day Book and Ledger Vouchers of
    // a long period are built a page at a time: the first load of the screen lists the first
    // vouchers (table.unlisted counts the rest) and any key but Esc first builds the whole.
    // The bills outstanding page instead: a longer page comes as the cursor nears the end of
    // the one built, End shows the last page (a longer one as the cursor nears its top), and
    // only the keys that work on the whole list (Export, Print, selecting all, hiding,
    // deleting) build it whole; a long one behind the wait screen, the key acting after.
    void load();
    void load_rest();
    // The last page of a report that pages as the cursor moves (End), and its first (Home).
    void load_end();
    void load_start();
    // Whether this key, on a report built a page at a time, first builds the whole report.
    bool needs_whole(const Key& k) const;
    bool side_by_side() const;
    bool per_section() const;
    std::vector<LineRef> all_lines() const;
    int cursor_index() const;
    void move_cursor(int delta);
    const RRow* current_row() const;
    std::vector<LineRef> target_lines() const;
    std::vector<int64_t> target_vouchers() const;
    RTable selection_table() const;

    // --- actions ---
    void period_step(int dir);
    void hide_targets();
    void copy_targets();
    void select_all();
    void extend_range(int delta);
    void delete_vouchers();
    void month_wise();
    void change_vtype_menu();
    void alter_master();
    void gst_fix(const std::string& key);
    void add_voucher();
    // What the print form is handed: Ctrl+P asks for the selected lines, Alt+P for the report.
    ReportPrint print_record(bool ctrl) const;
    void print(bool ctrl);
    void open_corrections();
    // A long report shown a page at a time, nothing selected or hidden: its export and print
    // read it afresh a piece at a time rather than build it whole first.
    std::optional<ReportPieces> long_report() const;

    // --- a long Day Book's selection, by voucher ---
    // A Day Book that pages as the cursor moves keeps what is selected as vouchers in its
    // order (`picks`), never as lines of a whole table: a line selects its voucher with the
    // voucher's lines, and `selected` holds the lines of the page that show the picks.
    // Selecting all, selecting to the end, export, print and deletion of the selection then
    // read the book afresh on a worker rather than build it whole.
    bool by_voucher() const;
    bool any_selected() const { return !selected.empty() || !picks.empty(); }
    // Lines selected (by voucher: the vouchers picked).
    int64_t selected_count() const;
    void clear_selection();
    // Selects from the line where a Shift range starts (or the cursor) to the last line.
    void select_to_end();
    // The report read afresh for a file or print of its selected lines.
    std::optional<ReportPieces> picked_report() const;
    // The vouchers of the page's lines (id 0 for a line of none), and `selected` made the
    // page's lines of the vouchers picked.
    void key_page();
    void show_picks();
    // Vouchers listed on and after the page's line `from` (those past the page counted too).
    int64_t vouchers_from(int from) const;
    // Every voucher the book lists; -1 when no page tells.
    int64_t vouchers_in_all() const;
    // Hides the vouchers of the page's lines hidden by voucher, the total made that of the
    // lines left from the sums of the whole book's lines, worked out on a worker behind the
    // wait screen (the screen loads again when they come).
    void hide_vouchers();
    // Shows the vouchers a hide by voucher left out again: the last hide, or all of them.
    void unhide_vouchers(bool all);

    // --- painting ---
    // Visible body rows, row_h high, of a section drawn `h` high.
    static int visible_rows(const RSection& s, int h, int row_h = 22);
    void draw_section(Painter& p, int index, const RSection& s, int x, int y, int w, int h, int cursor_row,
                      int first_row, bool focused, int row_h = 22);

    // --- fields ---
    App& app_ref;
    RQuery query;
    RTable table;
    int section = 0;
    std::vector<int> cursor{0};
    std::vector<int> top{0};
    bool loaded = false;
    std::string error;
    std::set<LineRef> selected;
    std::vector<HiddenLine> hidden;
    std::vector<int> hide_batches;
    int flat_cursor = 0;
    bool banner_focus = false;
    int anchor = -1;
    std::set<LineRef> range_base;
    // The option "zero" as the last load read it.
    bool shows_zero = true;
    VoucherPicks picks;
    VoucherPicks picks_base; // the picks as they were when a Shift range started
    // Vouchers hidden by voucher: each hide's, and all of them.
    std::vector<VoucherPicks> hidden_steps;
    VoucherPicks hidden_picks;
    size_t hide_count = 0; // hides and unhides by voucher so far
    // The sums of the book's lines, all and those the hidden vouchers leave, for the request,
    // the books' stamp and the hides they were worked out for.
    struct HiddenSums {
        RQuery query;
        BooksStamp stamp;
        size_t hides = 0;
        LineSums all, shown;
        bool ready = false;
        bool running = false;
    };
    std::shared_ptr<HiddenSums> hidden_sums = std::make_shared<HiddenSums>();
    std::vector<VoucherKey> page_keys; // the voucher of each line of the page (by_voucher)
    // The whole report has been built once: later loads (a return, a refresh) build it whole.
    bool whole = false;
    // The lines a report that pages as the cursor moves (bills outstanding) is built with,
    // and whether they are its last (End) rather than its first.
    int32_t page = kReportFirstPage;
    bool from_end = false;
    // A Day Book of so many vouchers that it pages as the cursor moves, as the bills do.
    bool long_book = false;
    // Lines from the end the cursor is put on at the next load of a table (-1: none).
    int cursor_from_end = -1;
    // The report is being built behind the wait screen; the key that asked for the whole
    // report acts when it is.
    bool building = false;
    std::optional<Key> after_whole;
    // Sections that got the Sr column at the last load.
    std::vector<bool> sr_added;
    // The batch deletion in progress, while its savepoint is open.
    std::shared_ptr<BulkDelete> batch;
    // A slow report's worker and the table it built.
    ReportJob job;
    // The screen as it was before a key whose build runs behind the wait screen: Esc there
    // stops the build and puts it back.
    struct Place {
        RQuery query;
        RTable table;
        bool has_table = false;
        std::set<LineRef> selected;
        VoucherPicks picks;
        int section = 0;
        std::vector<int> cursor, top;
        int flat_cursor = 0;
        bool whole = false;
        int32_t page = 0;
        bool from_end = false;
        bool long_book = false;
        std::vector<bool> sr_added;
        bool loaded = false;
        std::string error;
    };
    std::optional<Place> before_build;
    // Keeps the screen's place before a key that may build behind the wait screen (the first
    // kept stands until a load ends without a build).
    void mark_place();

private:
    bool opt_flag(const std::string& key, bool dflt) const;
    void apply_options();
    void load_page(int32_t page);
    // Keeps the cursor's place counted from the end for the next load (a page from the end).
    void keep_place_from_end();
    // The end of a build behind the wait screen.
    void built();
    // Esc stopped it: the screen as it was before the key (or gone, when the key opened it).
    void build_stopped();
    // The lines the report is asked for (RQuery::page).
    int32_t asked_page() const;
    void drop_zero_lines();
    void apply_hidden();
    void add_serial_column();
    void add_percentages();
    void settle_cursor();
    void renumber();
    // A longer page when the cursor nears the end of the one built (bills outstanding).
    void page_on();
    bool pages_as_cursor_moves() const;
};

// The line's identity as the report builds it.
HiddenLine line_identity(const ReportScreen& rs, int section, int row);

// What Enter on a line opens for a drill key (vouchers, master forms, further reports).
void drill_report_line(App& app, const RQuery& current, const std::string& key);

// The kind of a drill key (text before the first ":") and its id (0 without one).
std::string drill_kind(const std::string& key);
int64_t drill_id(const std::string& key);

// Leaves the menu (and the report `from` when it is then on top) and opens the
// query `base` for the voucher type `name` ("" for every type).
void switch_register_type(App& app, Screen* from, const RQuery& base, const std::string& name);
