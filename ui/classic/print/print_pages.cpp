// print_pages and show_preview: the screens' side of printing.
#include "ui/classic/print/print_pages.h"

#include "app/app.h"
#include "platform/printers.h"
#include "print/pdf_file.h"
#include "print/print_settings.h"
#include "ui/classic/print/print_slices.h"
#include "ui/classic/print/printer_form.h"
#include "ui/modern/preview/preview.h"

// Joins a layout to the printer form and to the preview, and keeps the sink that print jobs go to.
// print_pages prints from the form's accept callback; the preview's print command leads back to
// print_pages. The sink is returned by reference, so assigning to it redirects later jobs.
PrintSink& printing_sink()
{
    static PrintSink sink = lp_sink;
    return sink;
}

void print_pages(App& app, const std::string& title, Layout layout, bool report)
{
    PrintSetup setup;
    // Print settings live in the company's books; with none open the setup keeps its defaults.
    if (app.company_open) {
        setup.paper = print_setting(app.books, "paper");
        setup.landscape = report && print_setting(app.books, "rpt_orient") == "Landscape";
    }
    plat::PrinterList printers = plat::list_printers();
    App* a = &app;
    app.push(make_printer_form(title, setup, printers.names, printers.default_name,
                               [a, title, layout = std::move(layout)](const PrintSetup& chosen) {
                                   // The sink is looked up when the form is accepted, not when it
                                   // opens.
                                   print_in_slices(*a, chosen, title, layout, printing_sink());
                               }));
}

void show_preview(App& app, const std::string& title, Layout layout, bool report)
{
    App* a = &app;
    // The pages are recorded while the preview shows; printing and saving draw the layout afresh.
    auto print = [a, title, layout, report] { print_pages(*a, title, layout, report); };
    // Holds its own copy of the layout, because saving happens after show_preview has returned.
    auto write_pdf = [a, title, layout](std::function<void(const std::string&)> then) {
        pdf_in_slices(*a, title, preview_pdf_path(a->exports_dir, title), layout, std::move(then));
    };
    app.push(mui::open_layout_preview(app, title, layout, print, write_pdf));
}
