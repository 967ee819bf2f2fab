// Where a print form sends its layout: the printer, the preview, or a PDF
// file in the exports folder; and the guard that shows a failure after a
// form has left the screen as an error on the status line.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "print/page.h"
#include "ui/classic/framework/picklist.h"

class App;

// "Preview (on screen)", "Printer", "PDF (preview, save or print from it)".
std::vector<Opt> print_to_choices();
// One choice per text, in order.
std::vector<Opt> text_choices(const std::vector<std::string>& texts);

// make_pdf of the layout written (a page at a time) to the exports folder as
// safe_file_name(name) + "-" + time stamp + ".pdf", or with "-2", "-3" ...
// added when that name is taken (a file is never replaced); returns the path.
std::string write_pdf_file(App& app, const std::string& name, const Layout& layout);

// "Printer": the printer form; "Preview...": the preview; else a PDF file
// named from `file_name` (the title when empty), written in slices (a long one behind
// the counting wait), opened, and "PDF: " + path.
void send_print(App& app, const std::string& to, const std::string& title, const Layout& layout, bool report,
                const std::string& file_name = "");

// Runs a print action; its failure becomes an error on the status line.
void guarded_print(App& app, const std::function<void()>& action);
