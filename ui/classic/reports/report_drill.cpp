// What Enter and Ctrl+Enter on a report line open: vouchers, master forms,
// further reports, and the actions of the GST corrections list.
#include <charconv>

#include "app/app.h"
#include "core/save_masters.h"
#include "reports/drill.h"
#include "ui/classic/masters/master_form.h"
#include "ui/classic/menus/menu_builders.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/reports/report_view.h"
#include "ui/classic/vouchers/voucher_screen.h"

namespace {

// Reads the number at the start of the text and ignores what follows it, so "45:x" gives 45. Text
// that does not begin with a number, or one too big for int64_t, leaves id at 0.
int64_t read_id(std::string_view text)
{
    int64_t id = 0;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

void open_master(App& app, const std::string& kind, int64_t id)
{
    app.push(make_master_form(app, kind, id, nullptr, ""));
}

void open_voucher(App& app, int64_t id) { app.push(make_voucher_screen(app, "", id)); }

// "gstfix:" voucher ":" ledger ":" item ":" code; fields that cannot be read stay 0 or empty.
struct GstFix {
    int64_t voucher = 0, ledger = 0, item = 0;
    std::string code;
};

// A key "gstfix:12:5:0:nohsn" gives voucher 12, ledger 5, item 0 and code "nohsn". The 7 is the
// length of "gstfix:"; std::min keeps remove_prefix within a shorter key.
GstFix read_gst_fix(const std::string& key)
{
    GstFix f;
    std::string_view rest(key);
    rest.remove_prefix(std::min(rest.size(), size_t(7)));
    int64_t* nums[] = {&f.voucher, &f.ledger, &f.item};
    for (int64_t* n : nums) {
        const size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        auto res = std::from_chars(part.data(), part.data() + part.size(), *n);
        // A part that is not a number to its last character ends the reading with the code still
        // empty, so gst_fix() falls through to its last step, opening the voucher if one was read.
        if (res.ec != std::errc() || res.ptr != part.data() + part.size()) return f;
        if (colon == std::string_view::npos) return f;
        rest.remove_prefix(colon + 1);
    }
    // The code ends at the first white space; without one, end is npos and substr takes the whole
    // rest.
    const size_t end = rest.find_first_of(" \t\r\n");
    f.code = std::string(rest.substr(0, end));
    return f;
}

}

std::string drill_kind(const std::string& key) { return key.substr(0, key.find(':')); }

// "voucher:45" gives 45; a key without a colon gives 0.
int64_t drill_id(const std::string& key)
{
    const size_t colon = key.find(':');
    return colon == std::string::npos ? 0 : read_id(std::string_view(key).substr(colon + 1));
}

// Master kinds ending in "alter" open a form at once. Kinds not named here, such as "ledger" or
// "group", become a further report, which parse_drill_key builds from the current query and the
// key.
void drill_report_line(App& app, const RQuery& current, const std::string& key)
{
    const std::string kind = drill_kind(key);
    const int64_t id = drill_id(key);
    if (kind == "voucher") {
        open_voucher(app, id);
    } else if (kind == "lalter") {
        // The ledger may not be found, hence the test of l; the ledger form is then opened with
        // the id.
        const Ledger* l = app.books.ledger_by_id(id);
        open_master(app, l && !l->payhead_type.empty() ? "payhead" : "ledger", id);
    } else if (kind == "galter") {
        open_master(app, "group", id);
    } else if (kind == "ialter") {
        open_master(app, "item", id);
    } else if (kind == "valter") {
        open_master(app, "vtype", id);
    } else {
        app.push(make_report_screen(app, parse_drill_key(current, key)));
    }
}

// Ctrl+Enter goes to the master itself: a "group:7" line, which Enter opens as a report, opens the
// form of group 7 here. Kinds not listed do nothing.
void ReportScreen::alter_master()
{
    const RRow* row = current_row();
    if (!row || row->drill.empty()) return;
    const std::string kind = drill_kind(row->drill);
    const int64_t id = drill_id(row->drill);
    if (kind == "ledger" || kind == "lalter")
        open_master(app_ref, "ledger", id);
    else if (kind == "group" || kind == "galter")
        open_master(app_ref, "group", id);
    else if (kind == "item" || kind == "ialter")
        open_master(app_ref, "item", id);
    else if (kind == "voucher")
        open_voucher(app_ref, id);
}

// The code picks the correction. Cases that need a ledger or item are passed over when its id is
// 0, and the voucher is then opened instead, if there is one.
void ReportScreen::gst_fix(const std::string& key)
{
    App& app = app_ref;
    const GstFix f = read_gst_fix(key);
    if (f.code == "gstin_dates") {
        // load() is inside the try as well, so a failure of the fix or of the reload ends as a
        // status message.
        try {
            fix_ledger_gst_hist(app.books, f.ledger);
            const Ledger* l = app.books.ledger_by_id(f.ledger);
            app.status("GSTIN applied to all dates of " + (l ? l->name : std::string()), false);
            load();
        } catch (const std::exception& e) {
            app.status(e.what(), true);
        }
        return;
    }
    if ((f.code == "regular_nogstin" || f.code == "bad_gstin" || f.code == "nostate") && f.ledger != 0) {
        open_master(app, "ledger", f.ledger);
        return;
    }
    if (f.code == "nohsn" && f.item != 0) {
        open_master(app, "item", f.item);
        return;
    }
    if (f.code == "rcm_nogstin" && f.ledger != 0) {
        // The menu's actions run after this method has returned, so they hold copies of the ids
        // and a pointer to the App, not references to locals.
        App* a = &app;
        const int64_t ledger = f.ledger, voucher = f.voucher;
        app.push(make_menu(app, "Correct: reverse charge without GSTIN",
                           {{"Add the party's GSTIN (ledger)",
                             [a, ledger] {
                                 // The menu is taken off first, so that the form does not open on
                                 // top of it.
                                 a->pop();
                                 open_master(*a, "ledger", ledger);
                             }},
                            {"Open the voucher (set Reverse Charge = No)",
                             [a, voucher] {
                                 a->pop();
                                 open_voucher(*a, voucher);
                             }}},
                           true));
        return;
    }
    if (f.voucher != 0) open_voucher(app, f.voucher);
}
