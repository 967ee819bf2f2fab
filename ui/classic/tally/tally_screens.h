// The Tally interchange screens, and putting a company online (online_company.h).
#pragma once
#include <functional>
#include <memory>

#include "app/screen.h"
#include "core/books.h"
#include "ui/classic/tally/online_company.h"

class App;

// The live import form: into the open company, or into a new one made from Tally's.
std::unique_ptr<Screen> make_tally_live(App& app, bool new_company);
// "Import Tally XML" into the open company: a masters file, then a transactions file.
std::unique_ptr<Screen> make_import(App& app);
// Asks for a name, makes and opens that company and puts "Import Tally XML" over it.
void new_company_from_xml(App& app);
// Pops the menu, writes the Tally files of the open company into the exports folder and
// says so on the status line (an error there when a file cannot be written).
void export_tally_files(App& app);
