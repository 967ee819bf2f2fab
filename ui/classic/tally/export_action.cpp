// "Export to Tally": the open company's masters and vouchers written as two Tally import
// files into the exports folder, with the order of importing them in the message. The
// files are written on a worker, through a connection of its own, behind a wait screen
// that counts the vouchers written; Esc there stops the export and leaves neither file.
#include "ui/classic/tally/tally_screens.h"

#include "app/app.h"
#include "tally/export.h"

#include <memory>

void export_tally_files(App& app)
{
    app.pop(); // the export retires the data menu itself
    if (!app.company_open) return;
    const std::string name = app.books.info.name;
    const std::string base = tally_file_base(name);
    const std::string folder = app.exports_dir;
    auto progress = std::make_shared<WaitProgress>();
    progress->what = "vouchers";
    auto stopped = std::make_shared<bool>(false);
    App* a = &app;
    app.wait_job(
        "Exporting to Tally", "Writing the masters and vouchers files - this can take a while on big books",
        [a, path = app.books.path, name, folder, progress, stopped] {
            a->with_own_books(path, [&](Books& own) {
                *stopped = !write_tally_files(own, name, folder, a->counts_into(progress));
            });
        },
        [a, base, folder, stopped](const std::string& failure) {
            if (!failure.empty())
                a->status(failure, true);
            else if (*stopped)
                a->status("Stopped - no file was written", true);
            else
                a->status("Saved " + base + "-Masters.xml and -Vouchers.xml in " + folder +
                              ". In Tally: Import > Masters, then Import > Transactions.",
                          false);
            a->repaint();
        },
        progress);
}
