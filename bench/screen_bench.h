// What the benchmarks that time screens share: the Classic screens without the Modern
// ones, and handing the bench's company over to an App as the program opens it.
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "app/app.h"
#include "tests/kit/company.h"
#include "ui/classic/classic_screens.h"

class ClassicOnly : public ClassicScreens {
public:
    std::unique_ptr<Screen> open_section(App&, const std::string&) override { return nullptr; }
    bool modern_vkey(App&, const Key&) override { return false; }
    bool icon(Painter&, int, int, int, char16_t, Colour) override { return false; }
};

// Closes the bench's company with its log copied into the file, and readies app for it:
// the company's program folder, no sounds, the mode and the screens given. Returns the
// company file's path, for App::open_company.
inline std::string hand_over(kit::Company& co, App& app, bool classic, std::unique_ptr<ShellScreens> ui)
{
    co.books().db.checkpoint();
    std::string path = co.db_path();
    co.close();
    app.set_program_dir(co.data());
    app.settings.sounds = false;
    app.settings.classic = classic;
    app.ui = std::move(ui);
    return path;
}
