// The Tally interchange screens and putting a company online.
// FIXME: stand-ins until the Tally interchange and the online company
// creation are built: each names what will open, or says it is not available.
#pragma once
#include <functional>
#include <memory>

#include "app/screen.h"
#include "core/books.h"
#include "ui/classic/tally/online_company.h"

class App;

std::unique_ptr<Screen> make_tally_live(App& app, bool new_company);
std::unique_ptr<Screen> make_import(App& app);
void new_company_from_xml(App& app);
void export_tally_files(App& app);
