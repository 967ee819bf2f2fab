// Ledger and report PDF files.
#include "ui/classic/print/pdf_outputs.h"

#include <memory>

#include "app/app.h"
#include "core/books.h"
#include "print/ledger_print.h"
#include "print/printing.h"
#include "print/report_layout.h"
#include "ui/classic/print/print_destination.h"

std::string ledger_pdf(App& app, int64_t ledger_id, int32_t from, int32_t to)
{
    const Ledger* l = app.books.ledger_by_id(ledger_id);
    Books* b = &app.books;
    return write_pdf_file(app, "Ledger " + (l ? l->name : std::string()),
                          [b, ledger_id, from, to](Page& p) { ledger_layout(p, *b, ledger_id, from, to); });
}

std::string report_pdf(App& app, const RTable& table)
{
    auto copy = std::make_shared<RTable>(table);
    Books* b = &app.books;
    return write_pdf_file(app, table.title, [b, copy](Page& p) { draw_report(p, *b, *copy); });
}

std::vector<PageShot> ledger_pages(App& app, int64_t ledger_id, int32_t from, int32_t to)
{
    Books* b = &app.books;
    return shot_pages([b, ledger_id, from, to](Page& p) { ledger_layout(p, *b, ledger_id, from, to); });
}
