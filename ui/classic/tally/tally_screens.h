// The Tally interchange screens and putting a company online.
// FIXME: all but export_tally_files are stand-ins until the Tally imports and the
// online company creation are built: each names what will open, or says it is not available.
#pragma once
#include <functional>
#include <memory>

#include "app/screen.h"
#include "core/books.h"

class App;

std::unique_ptr<Screen> make_tally_live(App& app, bool new_company);
std::unique_ptr<Screen> make_import(App& app);
void new_company_from_xml(App& app);
// Pops the menu, writes the Tally files of the open company into the exports folder and
// says so on the status line (an error there when a file cannot be written).
void export_tally_files(App& app);
void upload_company(App& app);
// Never reached while no online session can be active; says so.
void create_online_company(App& app, const CompanyInfo& info, std::function<void()> done);
