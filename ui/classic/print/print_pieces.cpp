// A long report's print, read a piece at a time on a worker.
#include "ui/classic/print/print_pieces.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "platform/printers.h"
#include "print/output.h"
#include "print/print_settings.h"
#include "print/printing.h"
#include "print/device_page.h"
#include "print/report_layout.h"
#include "print/report_preview.h"
#include "print/report_stream.h"
#include "ui/classic/print/print_pages.h"
#include "ui/classic/print/printer_form.h"
#include "ui/modern/preview/preview.h"

namespace {

// Raised inside a layout when Esc stops the reading: the print job is dropped.
struct PrintStopped {};

// Makes the counter that the worker and the wait share: the worker counts into it through
// counts_into, and wait_job receives the same object. Its unit comes from the report's query.
std::shared_ptr<WaitProgress> new_progress(const ReportPieces& pieces)
{
    auto progress = std::make_shared<WaitProgress>();
    progress->what = report_piece_unit(pieces.query);
    return progress;
}

// Reads the report into the sink with the screen's numbers; false when stopped.
bool read_numbered(Books& books, const ReportPieces& pieces, const ReportPieceProgress& progress,
                   const std::function<void(const RTable&, bool, bool)>& sink)
{
    // Passes each piece on as a const table with its first and last flags, so the printer and PDF
    // routes can use the same reading.
    return read_report_pieces(
        books, pieces, [&](RTable& piece, bool first, bool last) { sink(piece, first, last); }, progress);
}

// Prints in two steps: the work lambda reads and draws the report, then the finish lambda tells
// the outcome. They share result and stopped through shared pointers, so neither depends on this
// function's locals.
void to_printer(App& app, const std::string& title, const ReportPieces& pieces, const PrintSetup& chosen)
{
    auto progress = new_progress(pieces);
    auto result = std::make_shared<PrintResult>();
    auto stopped = std::make_shared<bool>(false);
    App* a = &app;
    // The path and the date are copied out of the App's books here, so the worker opens its own
    // books without reading those of the screen.
    app.wait_job(
        "Printing " + title, "Reading every line of the report - this can take a while on big books",
        [a, path = app.books.path, today = app.books.today, title, pieces, chosen, progress, result, stopped] {
            a->with_own_books(path, [&](Books& own) {
                // The worker's books take over the App's date, so that whatever depends on today
                // agrees with the screen.
                own.today = today;
                const ReportPieceProgress go = a->counts_into(progress);
                // Throwing is how a stopped read gets out of the layout before print_job can
                // finish. PrintStopped is no std::exception, so a handler for those lets it
                // through to the catch here, while real errors pass on.
                try {
                    *result = print_job(chosen, title,
                                        [&](Page& page) {
                                            ReportDrawing drawing(page, own);
                                            if (!read_numbered(own, pieces, go, [&](const RTable& p, bool f, bool l) {
                                                    drawing.piece(p, f, l);
                                                }))
                                                throw PrintStopped{};
                                        },
                                        printing_sink());
                } catch (const PrintStopped&) {
                    *stopped = true;
                }
            });
        },
        [a, title, result, stopped](const std::string& failure) {
            // The order matters: after a failure or a stop *result was never assigned, so it is
            // looked at last.
            if (!failure.empty())
                a->status(failure, true);
            else if (*stopped)
                a->status("Stopped - nothing was sent to the printer", true);
            else if (*result)
                a->status("Sent to printer: " + title, false);
            else
                a->status(result->error.empty() ? std::string("Printing failed") : "Printing failed: " + result->error,
                          true);
            a->repaint();
        },
        progress);
}

// Writes the report piece by piece to a file whose name is settled before the job starts, so that
// the work and finish lambdas mean the same file.
void to_pdf(App& app, const std::string& title, const ReportPieces& pieces)
{
    // A new file, as every PDF of a print is: "-2", "-3" ... when the name is taken.
    const std::string base = app.exports_dir + "/" + safe_file_name(title) + "-" + file_time_stamp();
    std::string file = base + ".pdf";
    std::error_code ec;
    // With base.pdf and base-2.pdf present, n = 2 gives the taken "-2" and n = 3 the free "-3",
    // which ends the loop. An error while looking counts as not existing and ends it too.
    for (int n = 2; std::filesystem::exists(file, ec) && n < 10000; ++n) file = base + "-" + std::to_string(n) + ".pdf";
    auto progress = new_progress(pieces);
    auto stopped = std::make_shared<bool>(false);
    App* a = &app;
    app.wait_job(
        "Printing " + title, "Writing every line of the report - this can take a while on big books",
        [a, path = app.books.path, today = app.books.today, pieces, file, progress, stopped] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today;
                ReportFileStream out(own, file, "PDF");
                const bool whole = read_numbered(own, pieces, a->counts_into(progress),
                                                 [&](const RTable& p, bool f, bool l) { out.piece(p, f, l); });
                // A stopped read skips the commit, and the message "no file was written" rests on
                // that. No exception is needed here, as the reading is not inside a layout.
                if (whole) out.commit();
                *stopped = !whole;
            });
        },
        [a, file, stopped](const std::string& failure) {
            // Failure is tested first: a job that threw never set *stopped, so the last branch
            // would otherwise try to open a file that was not finished.
            if (!failure.empty()) {
                a->status(failure, true);
            } else if (*stopped) {
                a->status("Stopped - no file was written", true);
            } else {
                shell_open(file);
                a->status("PDF: " + file, false);
            }
            a->repaint();
        },
        progress);
}

// Lays the report out on the worker to learn where its pages begin, and pushes the preview from
// the finish lambda once the index is complete.
void to_preview(App& app, const std::string& title, const ReportPieces& pieces)
{
    auto progress = new_progress(pieces);
    // The worker fills the index; afterwards the page drawer shares it for as long as the preview
    // keeps drawing.
    auto index = std::make_shared<ReportPageIndex>();
    auto stopped = std::make_shared<bool>(false);
    App* a = &app;
    app.wait_job(
        "Printing " + title, "Reading every line of the report - this can take a while on big books",
        [a, path = app.books.path, today = app.books.today, pieces, index, progress, stopped] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today;
                *stopped = !lay_out_report_pages(own, pieces, *index, a->counts_into(progress));
            });
        },
        [a, title, pieces, index, stopped](const std::string& failure) {
            if (!failure.empty()) {
                a->status(failure, true);
            } else if (*stopped) {
                a->status("Stopped - nothing to preview", true);
            } else {
                // Each page is drawn when it is shown, from the piece it begins in; printing
                // or saving from the preview reads the report afresh as those do.
                auto drawer = std::make_shared<ReportPageDrawer>(index);
                // Draws from the App's books, since the worker's own books served the layout pass
                // alone. The captured shared pointer keeps the drawer alive with the preview.
                auto draw_page = [a, drawer](int n) {
                    ShotPages shots;
                    drawer->draw(shots, a->books, n);
                    // front() on an empty vector is undefined, so a page that yields no shot
                    // becomes an error instead.
                    if (shots.shots.empty()) throw std::runtime_error("The page could not be drawn");
                    return shots.shots.front();
                };
                // "Printer" leads through print_report_pieces again, so the printer form is asked
                // before anything is printed.
                auto print = [a, title, pieces] { print_report_pieces(*a, title, pieces, "Printer"); };
                // to_pdf opens the file and shows its path itself when its job ends, so there is
                // no path to hand back here.
                auto make_pdf = [a, title, pieces] {
                    to_pdf(*a, title, pieces);
                    return std::string();
                };
                a->push(mui::open_paged_preview(*a, title, index->pages(), draw_page, print, make_pdf));
            }
            a->repaint();
        },
        progress);
}

}

// Chooses the route by the text of the print form. Preview and PDF start their wait job at once,
// while the printer route first asks for the printer and starts its job from the accept callback.
void print_report_pieces(App& app, const std::string& title, const ReportPieces& pieces, const std::string& to)
{
    if (to.rfind("Preview", 0) == 0) {
        to_preview(app, title, pieces);
    } else if (to == "Printer") {
        PrintSetup setup;
        setup.paper = print_setting(app.books, "paper");
        // Unlike in print_pages, no report flag is needed: what comes in pieces is a report, so
        // the report orientation applies.
        setup.landscape = print_setting(app.books, "rpt_orient") == "Landscape";
        plat::PrinterList printers = plat::list_printers();
        App* a = &app;
        app.push(make_printer_form(title, setup, printers.names, printers.default_name,
                                   [a, title, pieces](const PrintSetup& chosen) { to_printer(*a, title, pieces, chosen); }));
    } else {
        to_pdf(app, title, pieces);
    }
}
