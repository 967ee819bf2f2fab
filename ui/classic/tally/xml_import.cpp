// "Import Tally XML": a masters file and a transactions file imported into the open company
// one after the other on a worker, behind a wait that counts the vouchers and stops on Esc;
// and "Import from Tally - new company (XML files)", which makes the company first. The
// role's rights are asked of what the files would make before anything is written; the
// worker's own connection then imports without asking them again.
#include "ui/classic/tally/tally_screens.h"

#include "app/app.h"
#include "app/online.h"
#include "core/company.h"
#include "tally/import.h"
#include "ui/classic/tally/import_rights.h"
#include "ui/classic/company/period_forms.h"
#include "ui/classic/framework/file_picker.h"
#include "ui/classic/framework/form_editor.h"
#include "util/text.h"

#include <stdexcept>

namespace {

void browse_when_empty(App& app, FormEditor& form, const std::string& key)
{
    if (!form.values[key].empty()) return;
    FormEditor* f = &form;
    pick_file(app, {{"Tally XML export (*.xml)", "*.xml"}, {"All files", "*.*"}},
              [f, key](const std::string& path) { f->values[key] = path; });
}

// What the worker's import hands back to the window's thread.
struct Imported {
    std::vector<std::string> files{};
    std::vector<TallyImportResult> results{};
    bool refused = false;
    bool stopped = false;
    CompanyInfo info{};
    int32_t today = 0;
};

void import_done(App& app, FormEditor* form, const std::shared_ptr<Imported>& run, const std::string& failure)
{
    // The worker wrote through its own connection: the window's books read again what it changed.
    Books& b = app.books;
    if (run->today != 0) {
        b.info.fy_from = run->info.fy_from;
        b.info.books_from = run->info.books_from;
        b.today = run->today;
    }
    b.load_masters();
    std::string message;
    for (const TallyImportResult& r : run->results) {
        message += tally_import_summary(r);
        if (!r.issues.empty()) message += "  - first issue: " + r.issues.front();
        message += "  ";
    }
    if (!failure.empty()) {
        // The form stays with the failure; what a file before it imported stays in the books.
        for (const auto& s : app.screens)
            if (s.get() == form) form->error_text = failure;
        app.repaint();
        return;
    }
    // The status line has room for the first issue of each file at most; every issue is
    // listed in a file, named first, where the line shows it whatever its length.
    std::vector<TallyImportPart> parts;
    for (size_t i = 0; i < run->results.size(); ++i) parts.push_back({run->files[i], &run->results[i]});
    if (const std::string listed = tally_issues_note(app.exports_dir, b.info.name, parts); !listed.empty())
        message = listed + "  " + message;
    if (run->stopped) message = "Stopped - the vouchers read before the stop are saved.  " + message;
    app.set_default_period();
    if (app.top() == form) app.pop();
    app.status(message, run->stopped);
    if (!app.company.online.id.empty()) {
        app.sync_mode = "import";
        app.sync_now();
    }
}

// The files are imported on a worker, through a connection of its own, behind a wait that
// counts the vouchers; Esc stops after the voucher in hand, keeping those saved (a second
// import of the file skips them). The vouchers are written in short batches, so another
// copy saving meanwhile waits only for one.
void run_import(App& app, FormEditor& form)
{
    auto run = std::make_shared<Imported>();
    for (const char* key : {"masters", "vouchers"})
        if (!form.values[key].empty()) run->files.push_back(form.values[key]);
    if (run->files.empty()) throw std::runtime_error("Choose at least one XML file");
    app.require_perm("import_data");

    auto progress = std::make_shared<WaitProgress>();
    progress->what = "vouchers";
    App* a = &app;
    FormEditor* f = &form;
    app.wait_job(
        "Importing from Tally", "Reading the files and saving their vouchers - this can take a while on big files",
        [a, run, progress, path = app.books.path] {
            a->with_own_books(path, [&](Books& own) {
                TallyFileRules rules;
                rules.check = tally_rights_check(*a, &run->refused);
                rules.vouchers = a->counts_into(progress);
                // A refusal of the role's rights, by any file, leaves the books as they were:
                // the later files are asked before the first writes (the first is asked by its
                // own import); any other failure keeps what a file before it imported.
                for (size_t i = 1; i < run->files.size(); ++i) {
                    TallyMakes makes;
                    try {
                        makes = tally_file_makes(own, run->files[i]);
                    } catch (const std::exception&) {
                        continue; // a file that cannot be read fails in its turn
                    }
                    rules.check(makes);
                }
                for (const std::string& file : run->files) {
                    run->results.push_back(import_tally_file(own, file, {}, rules));
                    if (run->results.back().stopped) {
                        run->stopped = true;
                        break;
                    }
                }
                run->info = own.info;
                run->today = own.today;
            });
        },
        [a, f, run](const std::string& failure) { import_done(*a, f, run, failure); }, progress);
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
