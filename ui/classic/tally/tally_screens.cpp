// FIXME: see tally_screens.h.
#include "ui/classic/tally/tally_screens.h"

#include "app/app.h"
#include "ui/classic/framework/placeholder.h"

namespace {

// One text for all four entries here, so they answer alike.
constexpr const char* kLater = "Not available in this version.";

}

// The flag changes only the title.
std::unique_ptr<Screen> make_tally_live(App&, bool new_company)
{
    return make_placeholder(new_company ? "New Company from Tally (running Tally)" : "Import from Tally (running Tally)",
                            kLater);
}

std::unique_ptr<Screen> make_import(App&) { return make_placeholder("Import Tally XML", kLater); }

void new_company_from_xml(App& app) { app.push(make_placeholder("New Company from Tally XML", kLater)); }

// The pop must come before the push: the other way round it would take away the placeholder and
// leave the menu.
void export_tally_files(App& app)
{
    app.pop();  // the export retires the data menu itself
    app.push(make_placeholder("Export to Tally", kLater));
}
