// "Import Tally XML": a masters file and a transactions file imported into the open company
// one after the other, each in its own savepoint, with the importer's progress on the
// status line; and "Import from Tally - new company (XML files)", which makes the company
// first. The role's rights are asked of what the files would make before anything is
// written; the books' permission check is then taken out for the run and put back on every path.
#include "ui/classic/tally/tally_screens.h"

#include "app/app.h"
#include "app/online.h"
#include "core/company.h"
#include "platform/clock.h"
#include "tally/import.h"
#include "ui/classic/tally/import_rights.h"
#include "ui/classic/company/period_forms.h"
#include "ui/classic/framework/file_picker.h"
#include "ui/classic/framework/form_editor.h"
#include "util/text.h"

#include <stdexcept>

namespace {

// The books without their permission check while an import runs (the permission was
// asked once before); the check and the import flag come back however the run ends.
class PermissionsLifted {
public:
    explicit PermissionsLifted(Books& b) : m_books(b), m_check(std::move(b.perm_check)) { b.perm_check = nullptr; }
    ~PermissionsLifted()
    {
        m_books.perm_check = std::move(m_check);
        m_books.importing = false;
    }
    PermissionsLifted(const PermissionsLifted&) = delete;
    PermissionsLifted& operator=(const PermissionsLifted&) = delete;

private:
    Books& m_books;
    std::function<void(const std::string&)> m_check;
};

void browse_when_empty(App& app, FormEditor& form, const std::string& key)
{
    if (!form.values[key].empty()) return;
    FormEditor* f = &form;
    pick_file(app, {{"Tally XML export (*.xml)", "*.xml"}, {"All files", "*.*"}},
              [f, key](const std::string& path) { f->values[key] = path; });
}

// The importer's progress, shown at once: the loop does not run while the import works.
void show_progress(App& app, const std::string& text)
{
    app.status_line.text = text;
    app.status_line.error = false;
    app.status_line.until = plat::tick_ms() + 60000;
    if (app.window) paint_window(app);
}

void run_import(App& app, FormEditor& form)
{
    std::vector<std::string> files;
    for (const char* key : {"masters", "vouchers"})
        if (!form.values[key].empty()) files.push_back(form.values[key]);
    if (files.empty()) throw std::runtime_error("Choose at least one XML file");
    app.require_perm("import_data");

    std::string message;
    std::vector<TallyImportResult> results;
    results.reserve(files.size());
    {
        // A refusal of the role's rights, by either file, leaves the books as they were;
        // any other failure keeps what a file before it imported.
        bool refused = false;
        TallyFileRules rules;
        rules.check = tally_rights_check(app, &refused);
        Tx all(app.books.db);
        try {
            PermissionsLifted lifted(app.books);
            for (const std::string& path : files) {
                const TallyImportResult& r = results.emplace_back(import_tally_file(
                    app.books, path, [&app](const std::string& text) { show_progress(app, text); }, rules));
                message += tally_import_summary(r);
                if (!r.issues.empty()) message += "  - first issue: " + r.issues.front();
                message += "  ";
            }
        } catch (...) {
            if (!refused) all.commit();
            app.books.load_masters();
            throw;
        }
        all.commit();
    }
    // The status line has room for the first issue of each file at most; every issue is
    // listed in a file, named first, where the line shows it whatever its length.
    std::vector<TallyImportPart> parts;
    for (size_t i = 0; i < results.size(); ++i) parts.push_back({files[i], &results[i]});
    if (const std::string listed = tally_issues_note(app.exports_dir, app.books.info.name, parts); !listed.empty())
        message = listed + "  " + message;
    app.books.load_masters();
    app.set_default_period();
    app.pop();
    app.status(message, false);
    if (!app.company.online.id.empty()) {
        app.sync_mode = "import";
        app.sync_now();
    }
}

}

std::unique_ptr<Screen> make_import(App& app)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Import Tally XML";
    f->values = {{"masters", ""}, {"vouchers", ""}};
    App* a = &app;
    FormEditor* form = f.get();
    for (const auto& [key, label] : {std::pair<const char*, const char*>{"masters", "Masters file (Master.xml)"},
                                     {"vouchers", "Transactions file"}}) {
        FormField& field = f->add(key, label, CELL_TEXT, 0);
        field.width = 560;
        const std::string k = key;
        field.after_commit = [a, form, k] { browse_when_empty(*a, *form, k); };
    }
    f->confirm_text = "Start import?";
    f->notes = {"Export from Tally: Alt+E > Export > Masters / Transactions, format XML (Data Interchange).",
                "Press Enter on an empty field to browse. Masters are imported first, then vouchers.",
                "The data goes into the company that is open now: " + app.books.info.name};
    f->show_notes = true;
    f->on_accept = [a](FormEditor& self) { run_import(*a, self); };
    return f;
}

void new_company_from_xml(App& app)
{
    App* a = &app;
    app.push(make_input(app, "New company from Tally XML", "Company name", "", [a](const std::string& typed) {
        const std::string name = trim(typed);
        if (name.empty()) {
            a->status("Company name cannot be blank", true);
            return;
        }
        CompanyInfo info;
        info.name = name;
        info.mailing = name;
        if (online_session(*a)) {
            create_online_company(*a, info, [a] { a->push(make_import(*a)); });
            return;
        }
        const std::string path = create_books(a->settings.data_dir, info, 0);
        a->open_company(path);
        if (a->company_open) a->push(make_import(*a));
    }));
}
