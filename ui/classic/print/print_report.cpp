// The report print form and its action.
#include "ui/classic/print/print_report.h"

#include <memory>
#include <set>

#include "app/app.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "print/invoice_layout.h"
#include "print/ledger_print.h"
#include "print/report_layout.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/print/print_destination.h"
#include "ui/classic/print/print_pieces.h"
#include "ui/classic/print/print_settings_form.h"
#include "ui/classic/print/print_voucher.h"

namespace {

// Builds the report print form and, once it is accepted, sends the choice down the matching print
// path. print_report offers what the ReportPrint holds; the accept callback copies the values,
// takes the form off the screen and runs the rest under guarded_print. run_report_print then picks
// the ledger statement, the print in pieces, the plain table or the vouchers. These texts are both
// labels and keys: they are recognised by their wording, so a changed text needs its test changed
// too.
const char* const kShown = "Report as shown";
const char* const kLines = "Selected lines (as a list)";
const char* const kSelectedVouchers = "Selected vouchers (invoice / voucher print)";
const char* const kLineVoucher = "Voucher on the current line (invoice print)";
const char* const kAllVouchers = "All vouchers in the report (invoice print)";

void run_report_print(App& app, const ReportPrint& rp, bool ledger_report, const std::string& what,
                      const std::string& fmt, const std::string& to)
{
    Books* b = &app.books;
    // "ouchers" finds "Selected vouchers" and "All vouchers"; the leading "Voucher" is for
    // "Voucher on the current line", which has no plural. The report and line choices match
    // neither.
    const bool vouchers = what.find("ouchers") != std::string::npos || what.rfind("Voucher", 0) == 0;
    const bool lines = what.rfind("Selected lines", 0) == 0;
    if (!vouchers) {
        // The statement is laid out afresh from the books by ledger id and period; with the format
        // "Table" a ledger goes on to the branches below like other reports.
        if (ledger_report && fmt == "Ledger Account") {
            std::string title = "Ledger " + app.books.ledger_name(rp.table.id);
            std::shared_ptr<std::set<int64_t>> only;
            // Stays null unless selected lines are printed; then it holds the vouchers of those
            // lines. The layout captures the shared pointer, so the set lives as long as the
            // layout does.
            if (lines)
                only = std::make_shared<std::set<int64_t>>(rp.line_vouchers.begin(), rp.line_vouchers.end());
            // Copied into plain values because the layout can run after this function, and the rp
            // it refers to, are gone.
            int64_t id = rp.table.id;
            int32_t from = rp.table.from, to_date = rp.table.to;
            send_print(app, to, title,
                       [b, id, from, to_date, only](Page& p) { ledger_layout(p, *b, id, from, to_date, only.get()); },
                       false);
        } else if (lines ? rp.selected_pieces.has_value() : rp.pieces.has_value()) {
            // The condition tested the same optional that is dereferenced here: selected_pieces
            // for selected lines, pieces for the whole report.
            print_report_pieces(app, rp.table.title, lines ? *rp.selected_pieces : *rp.pieces, to);
        } else {
            // The table is copied for the layout, which may draw it later and more than once, as
            // when a preview is printed.
            auto table = std::make_shared<RTable>(lines ? rp.selected : rp.table);
            send_print(app, to, rp.table.title, [b, table](Page& p) { draw_report(p, *b, *table); }, true);
        }
        return;
    }
    // The choice for selected vouchers and the one for the current line both take line_vouchers.
    // One id gives the title "Voucher", three give "3 vouchers".
    std::vector<int64_t> ids = what.rfind("All", 0) == 0 ? rp.all_vouchers : rp.line_vouchers;
    std::string title = ids.size() == 1 ? "Voucher" : std::to_string(ids.size()) + " vouchers";
    // One voucher's file is named by its type and number.
    std::string file_name = ids.size() == 1 ? voucher_print_title(app.books, load_voucher(app.books, ids[0])) : title;
    send_print(app, to, title,
               [b, ids](Page& p) {
                   // The vouchers are drawn one after another onto the same Page, which makes them
                   // one job or one file.
                   for (int64_t id : ids)
                       print_saved_voucher(p, *b, id);
               },
               false, file_name);
}

}

std::vector<Opt> print_format_choices() { return choice_list({"Ledger Account", "Table"}); }

void print_report(App& app, const ReportPrint& rp)
{
    // A ledger report with id 0 names no single ledger, so it gets no format field and prints as a
    // table.
    const bool ledger_report = rp.table.kind == "ledger" && rp.table.id != 0;
    auto f = std::make_unique<FormEditor>();
    f->title_text = (rp.selected_print ? "Print selected: " : "Print: ") + rp.table.title;
    f->popup = true;
    f->panel_width = 760;
    f->confirm_text.clear();

    std::vector<std::string> whats = {kShown};
    if (rp.has_selection)
        whats.push_back(kLines);
    // The same line_vouchers are offered under either text; the wording follows whether lines are
    // selected.
    std::string voucher_choice = rp.has_selection ? kSelectedVouchers : kLineVoucher;
    if (!rp.line_vouchers.empty())
        whats.push_back(voucher_choice);
    if (!rp.all_vouchers.empty())
        whats.push_back(kAllVouchers);

    // The choice must start on a text that fits the report: when vouchers are preferred outside a
    // selected print but the current line has none, it stays at the report as shown.
    std::string start = kShown;
    if (rp.selected_print && rp.has_selection)
        start = rp.prefer_vouchers ? kSelectedVouchers : kLines;
    else if (rp.prefer_vouchers && !rp.line_vouchers.empty())
        start = voucher_choice;
    f->values["what"] = start;
    // Set even when the format field is not added, because the accept callback reads it either
    // way.
    f->values["fmt"] = ledger_report ? "Ledger Account" : "Table";
    f->values["to"] = "Printer";
    f->values["cfg"] = "No";

    FormField& what = f->add("what", "What to print", CELL_LIST, 0);
    // The list is asked for while the form is open, after this function has returned, so it
    // captures a copy of the texts.
    what.list = [whats] { return text_choices(whats); };
    what.list_title = "What to print";
    if (ledger_report) {
        FormField& fmt = f->add("fmt", "Format", CELL_LIST, 0);
        fmt.list = print_format_choices;
        fmt.list_title = "Format";
    }
    FormField& to = f->add("to", "Print to", CELL_LIST, 0);
    to.list = print_to_choices;
    to.list_title = "Print to";
    f->add("cfg", "Change print settings first", CELL_YESNO, 0);
    f->notes = {"Alt+P prints what is on the screen; Ctrl+P prints the selected lines (Space selects, Ctrl+Space all).",
                "Vouchers print one per page as invoices, all in one PDF / print job. Printer: chosen in the Print box that follows. "
                "PDF: saved in the Exports folder and opened."};
    f->show_notes = true;

    App* a = &app;
    f->on_accept = [a, rp, ledger_report](FormEditor& form) {
        const std::string what = form.values["what"], fmt = form.values["fmt"], to = form.values["to"];
        // "Yes" runs print_settings in place of the print, so this acceptance does not reach
        // run_report_print.
        const bool settings = form.values["cfg"] == "Yes";
        // The form leaves first; what it holds is copied out before.
        const ReportPrint chosen = rp;
        const bool ledger = ledger_report;
        a->pop();
        // The form is already gone when printing starts, so an exception is shown on the status
        // line.
        guarded_print(*a, [&] {
            if (settings)
                print_settings(*a);
            else
                run_report_print(*a, chosen, ledger, what, fmt, to);
        });
    };
    app.push(std::move(f));
}
