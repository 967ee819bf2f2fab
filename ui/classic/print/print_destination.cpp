// Print destinations.
#include "ui/classic/print/print_destination.h"

#include <exception>

#include "app/app.h"
#include "print/output.h"
#include "print/pdf_file.h"
#include "ui/classic/print/print_pages.h"
#include "ui/classic/print/print_slices.h"

// Offers the print destinations and sends a layout to the one chosen. The choice travels as its
// text: send_print tests for "Printer" and for a leading "Preview" and takes anything else as PDF,
// so these strings and those tests must change together.
std::vector<Opt> print_to_choices()
{
    return choice_list({"Preview (on screen)", "Printer", "PDF (preview, save or print from it)"});
}

std::vector<Opt> text_choices(const std::vector<std::string>& texts) { return choice_list(texts); }

namespace {

std::string pdf_path(App& app, const std::string& name)
{
    return app.exports_dir + "/" + safe_file_name(name) + "-" + file_time_stamp() + ".pdf";
}

}

std::string write_pdf_file(App& app, const std::string& name, const Layout& layout)
{
    return write_pdf_file(pdf_path(app, name), layout);
}

void send_print(App& app, const std::string& to, const std::string& title, const Layout& layout, bool report,
                const std::string& file_name)
{
    if (to == "Printer") {
        print_pages(app, title, layout, report);
    } else if (to.rfind("Preview", 0) == 0) {
        show_preview(app, title, layout, report);
    } else {
        // The callback may run after send_print has returned, so it holds its own pointer to the
        // App.
        App* a = &app;
        pdf_in_slices(app, title, pdf_path(app, file_name.empty() ? title : file_name), layout,
                      [a](const std::string& path) {
                          shell_open(path);
                          a->status("PDF: " + path, false);
                      });
    }
}

void guarded_print(App& app, const std::function<void()>& action)
{
    // Catches what the action throws while it runs here; work the action merely starts and that
    // fails later does not pass through this guard.
    try {
        action();
    } catch (const std::exception& e) {
        app.status(e.what(), true);
    }
}
