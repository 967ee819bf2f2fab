// The Tally interchange screens and putting a company online.
// FIXME: make_tally_live, upload_company and create_online_company are stand-ins until the
// live import and the online company creation are built: each names what will open, or
// says it is not available.
#pragma once
#include <functional>
#include <memory>

#include "app/screen.h"
#include "core/books.h"

class App;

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
