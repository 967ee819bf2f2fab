// "Export to Tally": the open company's masters and vouchers written as two Tally import
// files into the exports folder, with the order of importing them in the message.
#include "ui/classic/tally/tally_screens.h"

#include "app/app.h"
#include "tally/export.h"

#include <exception>

void export_tally_files(App& app)
{
    app.pop(); // the export retires the data menu itself
    if (!app.company_open) return;
    const std::string name = app.books.info.name;
    const std::string base = tally_file_base(name);
    try {
        write_tally_files(app.books, name, app.exports_dir);
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return;
    }
    app.status("Saved " + base + "-Masters.xml and -Vouchers.xml in " + app.exports_dir +
                   ". In Tally: Import > Masters, then Import > Transactions.",
               false);
}
