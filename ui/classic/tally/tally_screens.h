// The Tally interchange screens and putting a company online.
// FIXME: upload_company and create_online_company are stand-ins until the online company
// creation is built: each says it is not available.
#pragma once
#include <functional>
#include <memory>

#include "app/screen.h"
#include "core/books.h"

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
void upload_company(App& app);
// Never reached while no online session can be active; says so.
void create_online_company(App& app, const CompanyInfo& info, std::function<void()> done);
