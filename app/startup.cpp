// Program start: the crash log and its handlers, the one App, folders next to
// the program, the settings and theme, the session path, the online client's
// hooks, the window, the first screen, the periodic sync timer and the
// "--play" key script; then the message loop and an orderly end, in which
// the company is closed only after every background job has finished.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/crash_log.h"
#include "app/keyscript.h"
#include "app/online.h"
#include "app/painter.h"
#include "app/palette.h"
#include "app/stale_files.h"
#include "core/company_files.h"
#include "core/file_ops.h"
#include "util/hsn.h"
#include "platform/http_client.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/resource.h"
#include "platform/window.h"

namespace {

// Background jobs that finished after the loop posted their completions; they
// are dropped unrun, since their screens are gone.
void drop_posted(plat::Window& w)
{
    for (;;) {
        plat::Event e = w.poll_event();
        if (e.kind == plat::Event::Kind::None) return;
        if (e.kind == plat::Event::Kind::Wake && e.data) delete static_cast<PostedTask*>(e.data);
    }
}

}

// The per-user configuration folder stands for APPDATA.
std::string session_file_path(const std::string& program_dir, const std::string& user_config_dir)
{
    return (user_config_dir.empty() ? program_dir : user_config_dir + "/TamsoERPModern") + "/session.dat";
}

int app_main(int argc, char** argv, std::unique_ptr<ShellScreens> screens)
{
    const std::string dir = plat::program_dir();
    crash_log_set_path(dir + "/crash.log");
    crash_log_set_window_thread();
    install_crash_handlers();

    App app;
    app.ui = std::move(screens);

    // A missing or damaged list is left empty; nothing is reported. It is read when
    // first asked for: the first screen needs none of it.
    std::span<const unsigned char> hsn = plat::resource("HSNSAC");
    hsn_defer_resource(hsn.data(), hsn.size());

    app.set_program_dir(dir);
    app.read_settings();
    // What a killed run left half-way: exports not yet renamed, backups cut short, the
    // Tally import's decoded copies beside the books.
    remove_stale_temporaries(app.exports_dir);
    remove_stale_parts(app.settings.backup_dir);
    remove_stale_company_temporaries(app.settings.data_dir);
    apply_theme(app.settings.theme, app.settings.dark);

    app.account.path = session_file_path(dir, plat::app_data_dir());

    // The online account is whatever the settings file names; nothing is built in.
    app.cloud.base_url = app.settings.online_server;
    app.cloud.api_key = app.settings.online_key;
    app.cloud.office_url = app.settings.office_url;
    app.cloud.office_key = app.settings.office_key;
    // Every online-account call gets two minutes to receive its reply.
    app.cloud.transport = [](std::string_view method, std::string_view url, const HttpHeaders& headers,
                             std::string_view body) { return http_request(method, url, headers, body, 120000); };
    app.cloud.clock = [] { return plat::unix_time(); };
    // The saved session of this server signs the program in again; its company
    // list is fetched afresh by the company list.
    (void)load_session(app);

    plat::register_fonts();
    try {
        app.window = plat::Window::create("Tamso ERP Modern");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tamso ERP Modern: %s\n", e.what());
        return 1;
    }
    app.scale = app.window->scale();
    app.maximized = true;
    app.window->set_minimum_size(kMinWindowW, kMinWindowH);
    if (const plat::Picture* icon = picture("APPICON")) app.window->set_icon(*icon);
    app.window->set_caption_test([&app](int x, int y) { return caption_at(app, x, y); });
    app.account.pending = true;

    app.push(app.ui->make_company_select(app));
    app.set_timer(kTimerSyncPeriodic, 20000);

    KeyReplay replay;
    replay.load_from_args(std::vector<std::string>(argv, argv + argc));
    // A wait's end runs on the window's thread after its worker is gone: the wait screen
    // says when that has happened.
    replay.busy = [&app, &replay] {
#ifdef TAMSO_TEST_HOOKS
        if (test_hook_holding(app, replay.pos)) return true;
#else
        (void)replay;
#endif
        return app.jobs_running() > 0 || app.waiting();
    };
    if (!replay.keys.empty())
        app.set_timer(kTimerReplay, 30);
    else if (replay.asked)
        replay.finish();  // nothing to replay: said at once, not waited for

    app.window->show();
    run_message_loop(app, replay);

    // Never close the books under a running job; a working-out stops at once.
    app.stop_work = true;
    app.wait_for_jobs();
    drop_posted(*app.window);
    app.books.db.close();
    return 0;
}
