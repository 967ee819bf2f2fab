// Import from a running Tally: the address and the last voucher date, the company picked
// from those Tally has open, then a chain of background requests (the masters, then the
// Day Book one calendar month at a time), each answer kept in a file; when all are in, the
// role's rights are asked of what they would make and they are imported on a worker behind
// a wait that counts the vouchers and stops on Esc, then a summary.
#include "ui/classic/tally/tally_screens.h"

#include "app/app.h"
#include "app/online.h"
#include "core/company.h"
#include "platform/http_client.h"
#include "tally/live.h"
#include "ui/classic/tally/import_rights.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/menus/menu_builders.h"
#include "util/dates.h"
#include "util/typed_values.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

struct LiveJob {
    App& app;
    std::string url;
    tally_live::Company company;
    int32_t end = 0;
    bool new_company = false; // the run goes into a company made for it
    int32_t cursor = 0;
    TallyImportResult result{};
    std::shared_ptr<TallyTempFile> answer{}; // written by the worker
    // The answers in, in order, each with whether it is a Day Book; imported and removed at the end.
    std::vector<std::pair<std::shared_ptr<TallyTempFile>, bool>> answers{};
};

using Job = std::shared_ptr<LiveJob>;

void live_step(Job job);
void import_answers(Job job, const std::string& failure = {});

void live_finish(Job job)
{
    App& app = job->app;
    app.books.load_masters();
    app.set_default_period();
    app.go_home();
    if (!app.company.online.id.empty()) {
        app.sync_mode = "import";
        app.sync_now();
    }
    std::string message = "Imported from Tally: ";
    // Every issue is listed in a file, named where the line shows it whatever its length.
    if (const std::string listed = tally_issues_note(app.exports_dir, app.books.info.name,
                                                     {{"Tally at " + job->url, &job->result}});
        !listed.empty())
        message += listed + "  ";
    message += tally_import_summary(job->result);
    if (!job->result.issues.empty()) message += "  - first issue: " + job->result.issues.front();
    if (job->result.stopped) message = "Stopped - the vouchers read before the stop are saved.  " + message;
    app.status(message, !job->result.issues.empty() || job->result.stopped);
}

// A failed request or import: its text becomes the first issue and the chain ends.
void step_failed(Job job, const std::string& text)
{
    job->answer.reset();
    job->answers.clear();
    job->result.issues.insert(job->result.issues.begin(), text);
    live_finish(job);
}

// Runs one request in the background; `then` imports its answer on the window's thread.
void request(Job job, const std::string& message, std::u16string body, std::function<void(Job)> then)
{
    job->answer = std::make_shared<TallyTempFile>(folder_of(job->app.books.path), "answer");
    job->app.busy(
        message,
        [job, body = std::move(body), path = job->answer->path()] { tally_post(job->url, body, path); },
        [job, then] {
            try {
                then(job);
            } catch (const std::exception& e) {
                step_failed(job, e.what());
            }
        },
        [job](const std::string& error) {
            job->answer.reset();
            import_answers(job, error); // what came before the failure is imported
        },
        kTallyWait);
}

// Keeps the answer's file for the import at the end.
void keep_answer(Job job, bool day_book)
{
    job->answers.push_back({std::move(job->answer), day_book});
}

// What the worker's import hands back to the window's thread.
struct LiveImported {
    TallyImportResult result{};
    bool refused = false;
    CompanyInfo info{};
    int32_t today = 0;
};

// Every answer is in: they go into the books on a worker, through a connection of its own,
// behind a wait that counts the vouchers; Esc stops after the voucher in hand, keeping
// those saved. The role's rights are asked of what every answer would make before anything
// is written, so a refusal leaves the books as they were; then Tally's dates (into a company
// made for the run) and the answers in order, the vouchers in short batches. Any other
// failure keeps what the answers before it saved.
void import_answers(Job job, const std::string& failure)
{
    App& app = job->app;
    auto run = std::make_shared<LiveImported>();
    auto progress = std::make_shared<WaitProgress>();
    progress->what = "vouchers";
    // The worker holds the answers' files, not the job, which lives on the window's thread.
    std::vector<std::pair<std::shared_ptr<TallyTempFile>, bool>> answers = std::move(job->answers);
    job->answers.clear();
    const tally_live::Company company = job->company;
    const bool dates = company.books_from != 0 && job->new_company;
    App* a = &app;
    app.wait_job(
        "Importing from Tally", "Saving what Tally sent - this can take a while on big books",
        [a, run, progress, answers, company, dates, path = app.books.path] {
            a->with_own_books(path, [&](Books& own) {
                TallyFileRules rules{.tally_answer = true};
                rules.check = tally_rights_check(*a, &run->refused);
                rules.vouchers = a->counts_into(progress);
                // The first answer's own import asks before it writes, unless Tally's dates come first.
                for (size_t i = dates ? 0 : 1; i < answers.size(); ++i) {
                    TallyFileRules asked = rules;
                    asked.day_book = answers[i].second;
                    TallyMakes makes;
                    try {
                        makes = tally_file_makes(own, answers[i].first->path(), asked);
                    } catch (const std::exception&) {
                        continue; // an answer that cannot be read fails in its turn
                    }
                    rules.check(makes);
                }
                if (dates) {
                    CompanyInfo info = own.info;
                    info.books_from = company.books_from;
                    info.fy_from = company.starting_from != 0 && company.starting_from < company.books_from
                                       ? company.starting_from
                                       : company.books_from;
                    own.alter_company(info);
                }
                try {
                    for (const auto& [file, day_book] : answers) {
                        rules.day_book = day_book;
                        const TallyImportResult r = import_tally_file(own, file->path(), {}, rules);
                        add_tally_result(run->result, r);
                        if (r.stopped) {
                            run->result.stopped = true;
                            break;
                        }
                        if (!day_book) own.load_masters();
                    }
                } catch (...) {
                    run->info = own.info;
                    run->today = own.today;
                    throw;
                }
                run->info = own.info;
                run->today = own.today;
            });
        },
        [a, job, run, failure](const std::string& error) {
            // The worker wrote through its own connection: the window's books read again what it changed.
            Books& b = a->books;
            if (run->today != 0) {
                b.info.fy_from = run->info.fy_from;
                b.info.books_from = run->info.books_from;
                b.today = run->today;
            }
            add_tally_result(job->result, run->result);
            job->result.stopped = run->result.stopped;
            if (!error.empty()) {
                step_failed(job, error);
                return;
            }
            if (!failure.empty()) {
                step_failed(job, failure);
                return;
            }
            live_finish(job);
        },
        progress);
}

void months_done(Job job)
{
    keep_answer(job, true);
    job->cursor = add_days(month_end(job->cursor), 1);
    live_step(job);
}

void live_step(Job job)
{
    if (job->cursor == 0 || job->end == 0 || job->cursor > job->end) {
        import_answers(job);
        return;
    }
    const int32_t to = std::min(month_end(job->cursor), job->end);
    request(job, "Tally: vouchers " + fmt_date(job->cursor) + " to " + fmt_date(to),
            tally_day_book_request(job->company.name, job->cursor, to), months_done);
}

void masters_done(Job job)
{
    keep_answer(job, false);
    live_step(job);
}

void live_start(Job job)
{
    const tally_live::Company& c = job->company;
    // The months run from Tally's books beginning, which a company made for the run takes.
    job->cursor = c.books_from != 0 ? c.books_from : job->app.books.info.books_from;
    request(job, "Tally: reading masters of " + c.name, tally_masters_request(c.name), masters_done);
}

void start_live_job(App& app, const std::string& url, const tally_live::Company& company, int32_t end,
                    bool new_company)
{
    app.pop();
    app.pop();
    auto job = std::make_shared<LiveJob>(LiveJob{app, url, company, end, new_company});
    App* a = &app;
    if (!new_company) {
        app.confirm("Import " + company.name + " into " + app.books.info.name + "?", [job] { live_start(job); }, {});
        return;
    }
    CompanyInfo info;
    info.name = company.name;
    info.mailing = company.name;
    if (company.books_from != 0) {
        info.books_from = company.books_from;
        info.fy_from = company.starting_from != 0 && company.starting_from <= company.books_from ? company.starting_from
                                                                                                : company.books_from;
    }
    if (online_session(app)) {
        create_online_company(app, info, [job] { live_start(job); });
        return;
    }
    const std::string path = create_books(a->settings.data_dir, info, 0);
    app.open_company(path);
    if (app.company_open) live_start(job);
}

void pick_tally_company(App& app, const std::string& url, int32_t end, bool new_company,
                        const std::vector<tally_live::Company>& list)
{
    if (list.empty()) {
        app.status("Tally has no company open. Load the company in Tally and try again.", true);
        return;
    }
    std::vector<MenuEntry> rows;
    App* a = &app;
    for (const tally_live::Company& c : list) {
        std::string label = c.name;
        if (c.books_from != 0) label += "   (books from " + fmt_date(c.books_from) + ")";
        rows.push_back({label, [a, url, c, end, new_company] { start_live_job(*a, url, c, end, new_company); }});
    }
    app.push(make_menu(app, "Companies open in Tally", rows, true));
}

}

std::unique_ptr<Screen> make_tally_live(App& app, bool new_company)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = new_company ? "New company from running Tally" : "Import from running Tally into " + app.books.info.name;
    f->popup = true;
    f->panel_width = 760;
    f->confirm_text.clear();
    const int32_t today = system_local_date();
    f->values = {{"url", "http://localhost:9000"}, {"to", fmt_date(today)}};
    f->add("url", "Tally address", CELL_TEXT, 0).width = 300;
    f->add("to", "Vouchers up to", CELL_DATE, 0);
    f->notes = {"1. Open TallyPrime and load the company.  2. In Tally: F1 (Help) > Settings > Connectivity >",
                "   Client/Server configuration: 'TallyPrime acts as' Both or Server, Port 9000.  3. Accept here and pick "
                "the company.",
                "Tally's data is only read. Masters come first, then vouchers month by month."};
    f->show_notes = true;
    App* a = &app;
    FormEditor* form = f.get();
    f->on_accept = [a, form, new_company, today](FormEditor& self) {
        const std::string url = tally_address(self.values["url"]);
        const int32_t end = parse_typed_date(self.values["to"], today);
        auto list = std::make_shared<std::vector<tally_live::Company>>();
        a->busy(
            "Asking Tally for its companies",
            [list, url, folder = a->settings.data_dir] {
                std::error_code ignored; // a folder that cannot be made fails as the answer's file
                std::filesystem::create_directories(folder, ignored);
                *list = tally_company_list(
                    [url](const std::u16string& body, const std::string& path) { tally_post(url, body, path); },
                    folder);
            },
            [a, list, url, end, new_company] { pick_tally_company(*a, url, end, new_company, *list); },
            [a, form](const std::string& error) {
                form->error_text = error;
                a->repaint();
            },
            kTallyWait);
    };
    return f;
}
