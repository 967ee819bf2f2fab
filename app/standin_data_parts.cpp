// FIXME: stand-in for a later part of the shell that the data menu calls: the
// Tally file export. It shows that it is not available.
#include "app/app.h"
#include "app/standin_screens.h"

void export_tally_files(App& app)
{
    app.pop(); // the export retires the data menu itself
    app.push(standin_placeholder("Export to Tally"));
}
