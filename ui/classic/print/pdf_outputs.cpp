// Ledger and report PDF files.
#include "ui/classic/print/pdf_outputs.h"

#include <memory>
#include <utility>

#include "app/app.h"
#include "core/books.h"
#include "print/ledger_print.h"
#include "print/pdf_file.h"
#include "print/printing.h"
#include "print/report_layout.h"
#include "ui/classic/print/print_destination.h"
#include "ui/classic/print/print_slices.h"

// Wraps the ledger and report drawing routines in layout callbacks and passes them to the PDF
// writers or to the picture maker. The callbacks hold a pointer to the App's books, not a copy, so
// those books must outlast the drawing.
void ledger_pdf(App& app, int64_t ledger_id, int32_t from, int32_t to,
                std::function<void(const std::string& path)> done)
{
    // An unknown id does not stop the export; the title is then "Ledger " with no name.
    const Ledger* l = app.books.ledger_by_id(ledger_id);
    const std::string title = "Ledger " + (l ? l->name : std::string());
    Books* b = &app.books;
    pdf_in_slices(app, title, preview_pdf_path(app.exports_dir, title),
                  [b, ledger_id, from, to](Page& p) { ledger_layout(p, *b, ledger_id, from, to); }, std::move(done));
}

std::string report_pdf(App& app, const RTable& table)
{
    // Copies of the layout share this one table instead of copying its rows.
    auto copy = std::make_shared<RTable>(table);
    Books* b = &app.books;
    return write_pdf_file(app, table.title, [b, copy](Page& p) { draw_report(p, *b, *copy); });
}

std::vector<PageShot> ledger_pages(App& app, int64_t ledger_id, int32_t from, int32_t to)
{
    Books* b = &app.books;
    return shot_pages([b, ledger_id, from, to](Page& p) { ledger_layout(p, *b, ledger_id, from, to); });
}
