// FIXME: stand-ins for later parts of the shell that the data menu and the
// entering of a company call: the company backup, restoring a backup as a
// new company, changing the data folder, the Tally file export and the data
// upgrade offer. Each shows that it is not available, or does nothing.
#include "app/app.h"
#include "app/standin_screens.h"

void backup_company(App& app) { app.push(standin_placeholder("Backup")); }

void restore_company(App& app) { app.push(standin_placeholder("Restore (as a new company)")); }

void change_data_path(App& app) { app.push(standin_placeholder("Data Path / Specify Path")); }

void export_tally_files(App& app)
{
    app.pop(); // the export retires the data menu itself
    app.push(standin_placeholder("Export to Tally"));
}

// The company works as before until the data upgrade is built.
void App::offer_upgrade() {}
