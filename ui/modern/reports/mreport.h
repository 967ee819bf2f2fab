// The Modern report screen: one report request run through the report
// engine, its table drawn as cards side by side (one per section) with a
// header band and a scrolled list of lines; above it the period (a named
// period or two typed dates), a search box, the Detailed/Condensed switch
// with its depth buttons, Export and Print. A line's drill key opens a
// voucher, a party or item form, or a further report in a new MReport.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/report_job.h"
#include "reports/report.h"
#include "reports/run.h"
#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

class MReport : public MScreen {
public:
    // One line as shown: the row, its role (0 lead, 1 body, 2 total, 3
    // closing) and its section.
    struct Line {
        const RRow* row = nullptr;
        int role = 0;
        int section = 0;
    };

    MReport(App& app, const RQuery& q);

    bool key(const Key& k) override;
    void reload() override { loaded = false; }
    bool wheel(int delta) override;
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    // Runs the report: a failure leaves an empty table titled "Report" and
    // the engine's message in the toast. A long Day Book or Ledger Vouchers is
    // built a page at a time until the whole is needed. False, with nothing
    // read, while the books cannot be read now (a wait shows or was begun).
    bool run();
    // Builds the whole of a report loaded a page at a time: before lines past
    // the page are shown, searched, exported or printed. False when it is not
    // loaded (see run).
    bool load_rest();
    // The search box changed: a long Day Book is searched on a worker that keeps only the
    // lines holding the text (a page of them when they are many); any other report, or a
    // table that already holds every line the text can show, is searched as it is.
    void search_changed(const std::string& value);
    // Export or print the whole report: at once, or when its worker has built it.
    void export_or_print(bool print);
    std::vector<Line> visible_rows(int section) const;
    // Opens what a drill key names.
    void open_line(const std::string& drill);
    // The deepest level among the body rows of all sections.
    int max_level() const;

    RQuery query;
    RTable table;
    bool loaded = false;
    int cursor = -1;
    int top = 0;
    int level = 99; // Detailed mode shows rows below it; 99 shows all
    // Lines a report built a page at a time lists (builds_pages); 0 once the whole was
    // needed: later runs build it whole.
    int32_t page = kReportFirstPage;

private:
    ReportJob job; // a slow report's worker and the table it built
    // The screen before a search whose build runs behind the wait screen: Esc there stops
    // the build and puts it back, the search box's text too.
    struct Before {
        RQuery query;
        int32_t page = 0;
        RTable table;
        bool has_table = false;
        std::string text;
        int cursor = -1;
        int top = 0;
    };
    std::optional<Before> before;
    std::string searched; // the search box's text the table was last asked with
    bool placeholder = true; // the table only stands in while a worker builds (or before a run)
    void build_stopped();
    // What Export or Print asked of a whole report being built behind the wait screen.
    enum class Then { Nothing, Export, Print } then = Then::Nothing;
    void built();
    void period_changed(const Field& f);
    void date_changed(const Field& f, bool from);
    void toggle_detailed();
    void draw_section(Painter& p, const Rect& a, int s, int y0, int ha, int cw, int fit_top);
    int lines_fit(int y0, int ha, int hy) const;
    void fit_widths(Painter& p, const RSection& sec, const std::vector<Line>& lines, int from, int fit,
                    std::vector<int>& widths) const;
    // Builds a longer page when line `at` comes near the end of the page built.
    void near_line(int at);
};

// The banner over a table with GST corrections to make; empty when none.
std::string corrections_banner(const RTable& table);

// A report screen over a copy of the request, for the caller to push.
std::unique_ptr<MReport> make_mreport(App& app, const RQuery& q);

}
