// Changing the company data folder. The folder is used as typed (trimmed, not
// made absolute). When it is to become the default, the settings file is written
// before anything else changes, so a file that cannot be written leaves the open
// company and the data folder as they were.
#include "app/data_folder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/app.h"
#include "app/shell_forms.h"
#include "util/text.h"

namespace fs = std::filesystem;

void switch_data_folder(App& app, const std::map<std::string, std::string>& values)
{
    auto value = [&values](const char* key) {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
    const std::string path = trim(value("path"));
    if (path.empty()) throw std::runtime_error("Enter a folder");
    std::error_code ec;
    fs::create_directories(path, ec);  // a folder that cannot be made fails the test below
    if (!fs::is_directory(path, ec)) throw std::runtime_error("Cannot use this folder: " + path);

    const bool save = value("save") == "Yes";
    if (save) {
        const std::string before = app.settings.data_dir;
        app.settings.data_dir = path;
        try {
            app.save_settings();
        } catch (...) {
            app.settings.data_dir = before;
            throw;
        }
    }

    app.settings.data_dir = path;
    // The open company belongs to the old folder's list. Closing it whole takes
    // its login and pulled documents too, so nothing of it reaches the next company.
    if (app.company_open || app.books.db.is_open())
        app.close_company();
    else
        app.show_company_list();
    app.status(save ? "Default data path set: " + path : "Showing companies in: " + path, false);
}

void change_data_path(App& app)
{
    ShellForm form;
    form.title = "Select from Specify Path";
    form.popup = true;
    form.panel_width = 900;
    form.values["path"] = app.settings.data_dir;
    form.values["save"] = "Yes";
    form.fields.push_back(ShellField{.key = "path", .label = "Company data folder", .kind = kFieldText, .width = 440});
    form.fields.push_back(
        ShellField{.key = "save", .label = "Make this the default data path", .kind = kFieldYesNo, .width = 260});
    form.notes = {"Every company is a numbered folder inside this folder.",
                  "Yes = saved in TamsoERPModern.ini (next to the program) and used at every start.",
                  "No = only for now; the next start uses the default path again."};
    form.accept = [&app](const std::map<std::string, std::string>& values) { switch_data_folder(app, values); };
    push_form(app, std::move(form));
}
