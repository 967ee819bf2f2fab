// The application object: one per process. It owns the window, the open
// company, the screen stack and all process-wide UI state, and routes keys,
// clicks and timers to the screens. Every screen, job and frame painter
// reaches the program through it. Fields are public and named as the rest of
// the program reads them; everything runs on the window's thread except where
// a field says otherwise.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/key.h"
#include "app/jobs.h"
#include "cloud/client.h"
#include "cloud/sync.h"
#include "app/screen.h"
#include "app/settings.h"
#include "app/shell_screens.h"
#include "core/books.h"
#include "core/books_stamp.h"

struct PostedTask;

namespace plat {
class Window;
class Canvas;
struct Event;
}

// A clickable rectangle registered by a frame painter (units, relative to the
// area right of the sidebar). key is a virtual key sent as a key press, or a
// window command: -1 minimise, -2 quit, -3 maximise or restore, -4 switch mode.
struct HotZone {
    Rect rect;
    std::string key_label;
    std::string caption;
    int32_t key = 0;
    bool ctrl = false;
    bool alt = false;
    bool enabled = true;
};

enum : int32_t { kZoneMinimise = -1, kZoneQuit = -2, kZoneMaximise = -3, kZoneMode = -4 };

// The smallest window the layouts are made for, in pixels whatever the scale.
constexpr int kMinWindowW = 900, kMinWindowH = 600;

// A clickable sidebar entry and the command key it runs.
struct SideZone {
    Rect rect;
    std::string key;
};

// The status line: its text until the tick `until`, red when an error.
struct StatusLine {
    std::string text;
    uint64_t until = 0;
    bool error = false;
};

struct CalcEntry {
    std::string expression;
    std::string result;
};

// The calculator panel: its line, history and the form field it fills.
struct Calculator {
    bool open = false;
    std::u16string line;
    bool shown = false;
    std::vector<CalcEntry> history;
    int32_t cursor = -1;
    Screen* target = nullptr;
    std::string field;
};

// Who works in the open company and how it is linked online; emptied when a
// company opens or closes.
struct CompanyState {
    std::string login_user, login_role;  // the local login, empty without one
    cloud::Company online;               // the online record, or the local login's role
    std::vector<docsync::Doc> pulled;    // documents pulled and not yet applied
    int64_t pulled_rev = 0;
    bool pulled_waiting = false;
    int32_t last_entry_date = 0;
    // A company opened behind its login for a backup: what a successful login
    // does instead of entering the company.
    std::function<void()> after_login;
    // Screen options answered by a role that may not alter the company: kept
    // here, by their meta key, until the company closes, and read before meta.
    std::map<std::string, std::string> session_options;

    void reset() { *this = CompanyState{}; }
};

// The online account's session (kept in the protected session file).
struct AccountSession {
    std::string path;  // the session file
    std::string email, name, user, refresh, server;
    bool admin = false, signed_in = false;
    bool pending = false;  // the company list's online rows are still loading
    std::vector<cloud::Company> companies;
    // Counts changes to `companies`: a list fetched before a change is stale.
    uint64_t companies_version = 0;
};

// Timer ids of the window.
enum : int {
    kTimerStatus = 1,
    kTimerSyncOnce = 2,
    kTimerSyncPeriodic = 3,
    kTimerWait = 4,
    kTimerReplay = 6,
    kTimerSteps = 7,
    kTimerCheckpoint = 8,
    kTimerScreenWork = 9,
    kTimerWhatsApp = 77,
};

// How long the user must leave keys and mouse alone before the company's write-ahead
// log is copied back into its file.
inline constexpr unsigned kCheckpointIdleMs = 1000;

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- fields, in order (released in reverse order) ----
    std::unique_ptr<plat::Window> window;

    // The open company: its books, whether one is open, the current period
    // (yyyymmdd) and who works in it.
    Books books;
    bool company_open = false;
    int32_t from = 0, to = 0;
    CompanyState company;

    // The folders next to the program and the settings file's values.
    std::string program_dir;
    std::string ini_path;
    std::string exports_dir;
    std::string gst_portal;  // the GST portal's services root; empty for the real one
    Settings settings;

    // The screen stack, the window's layout and the mode's state.
    std::vector<std::unique_ptr<Screen>> screens;  // bottom first; back() is the top
    std::vector<std::unique_ptr<Screen>> retired;  // destroyed before the next key or click
    int32_t content_w = 1084, content_h = 690;
    bool maximized = true;
    double scale = 1.0;
    std::vector<SideZone> side_zones;
    int32_t mouse_x = -1, mouse_y = -1;
    std::string section = "home";
    int32_t screen_w = 0;
    int32_t screen_x = 0;
    int32_t sidebar_w = 0;
    std::vector<HotZone> hot_zones;
    uint64_t whatsapp_until = 0, whatsapp_seen = 0;

    StatusLine status_line;
    Calculator calc;

    // The online account and the shared company's sync.
    cloud::Client cloud;     // changed by background jobs under `lock`
    std::shared_mutex lock;  // the application lock
    AccountSession account;
    // The session file's writers: the window thread and a job whose request refreshed the
    // tokens; `newest_refresh` is the refresh token the client holds last known to them.
    std::mutex session_file_lock;
    std::string newest_refresh;
    std::string sync_mode = "edit";
    bool sync_running = false;

    // The screens the shell opens, installed once at start (app/shell_screens.h).
    std::unique_ptr<ShellScreens> ui;

    // ---- folders and settings ----
    // Sets program_dir and the folders and settings path next to it.
    void set_program_dir(const std::string& dir);
    // Reads the settings file over the current values (a missing file keeps them).
    void read_settings();
    // Rewrites the settings file; raises "Cannot write " + ini_path.
    void save_settings();
    void set_data_dir(const std::string& path, bool save);

    // ---- sounds ----
    void sound(int kind);

    // ---- screen stack, questions, status line ----
    void push(std::unique_ptr<Screen> s);
    void pop();
    void pop_all();
    void go_home();
    bool home_below() const;
    bool any_editing() const;
    void destroy_retired();
    Screen* top() const { return screens.empty() ? nullptr : screens.back().get(); }
    // The screen is on the stack (a worker's end asks before it touches one).
    bool on_stack(const Screen* s) const;
    // Enter, Y and Ctrl+A answer yes; N and Backspace no; Esc no.
    void confirm(const std::string& question, std::function<void()> yes, std::function<void()> no);
    // The same, but Esc answers yes (leaving unsaved work).
    void confirm_leave(const std::string& question, std::function<void()> yes);
    void status(const std::string& text, bool error);
    // The status line is shown now.
    bool status_visible() const;

    // ---- window, timers, painting ----
    void repaint();
    void set_timer(int id, unsigned ms);
    void kill_timer(int id);
    // Draws the frame and the screens; client_w, client_h in device pixels.
    void paint(plat::Canvas& canvas, int client_w, int client_h);
    void toggle_maximize(bool maximise);
    // The display's usable area changed: a window that fills it is fitted to the new one.
    void work_area_changed();
    // The user closes the window (its close button, the window manager, Alt+F4):
    // while an entry is open and not saved the question comes first, and "No"
    // keeps everything as it is; otherwise the program ends.
    void close_window();

    // ---- input routing ----
    void dispatch_key(const Key& k);
    // x, y in units from the window's top-left.
    void click(int x, int y);
    // The second press of a double click, which follows its first press as a
    // click: it goes to the screen that took the first press, and only while
    // that screen is still on top (a press that opened or closed a screen, or
    // one on the sidebar or a painted key, is not repeated).
    void double_click(int x, int y);
    void mouse_move(int x, int y);
    void wheel(int delta);
    bool over_hot_zone(int x, int y) const;
    // One tick of a window timer.
    void timer(int id);

    // ---- background jobs ----
    // A worker calls job_started before it starts and job_finished after its
    // last post to the window; the program's end waits for none to run before
    // it closes the company, so no job ever works under a closed database.
    void job_started();
    void job_finished();
    int jobs_running() const { return m_jobs.load(); }
    void wait_for_jobs();

    // ---- background and step jobs (app/jobs.cpp) ----
    using StepState = StepProgress;
    // Runs `work` on a worker thread of its own, holding the application lock
    // when take_lock is set, then `done` (may be empty) on the window's thread
    // with the failure's message: empty when the work succeeded, "Unexpected
    // error" for a failure that carries none. False, with "Could not start
    // background work" on the status line, when no thread could be started;
    // nothing runs then.
    // With ends_wait set, `done` ends a wait (wait_job's own), and runs even while waits show.
    bool run_bg(std::function<void()> work, std::function<void(const std::string& error)> done, bool take_lock,
                bool ends_wait = false);
    // `work` in the background behind a wait screen, holding the application
    // lock; then `done` on success, or `error` with the failure's message (the
    // status line when `error` is empty). done and error may be empty.
    // `detail`, the wait screen's second line, says why it may last (app/wait_texts.h).
    void busy(const std::string& message, std::function<void()> work, std::function<void()> done,
              std::function<void(const std::string&)> error, const std::string& detail = kOnlineWait);
    // The wait screen and worker of busy alone: `finish` runs on the window's thread with
    // the failure's message (empty on success) once the wait screen is off the stack; the
    // screens below are left as they are (nothing reloads).
    // `detail` is the wait screen's second line (app/wait_texts.h). With `progress` the wait
    // shows its count and Esc sets its stop, which `work` reads and ends on.
    void wait_job(const std::string& message, const std::string& detail, std::function<void()> work,
                  std::function<void(const std::string&)> finish, std::shared_ptr<WaitProgress> progress = nullptr);
    // A stoppable batch on the window's thread behind a progress screen: `step`
    // runs again and again (timer 7) while it returns true.
    void run_steps(const std::string& title, StepFunction step, std::function<void()> done,
                   std::function<void()> stopped, const std::string& stop_question);
    // A wait screen is on the stack. Then nothing on the window's thread reads or writes
    // the books: keys and clicks reach the wait screen alone (which holds them), a screen
    // pushed meanwhile goes under it, only it is painted, and the timers and completions
    // that would touch the books wait for the last wait to end.
    bool waiting() const;
    // Runs a task a worker posted, as the loop does: a wait's own end at once; any other
    // while a wait shows is held and run, in order, once the last wait has ended, and so
    // is a mode switch asked for meanwhile.
    void run_posted_task(std::unique_ptr<PostedTask> task);
    // Set when the program ends during a wait: the working-out behind it stops at once
    // (its connection's statements fail) and leaves what it did not keep for next time.
    std::atomic<bool> stop_work{false};
    // A worker's count of its work for a stoppable wait: sets `progress` and answers false
    // once Esc or the program's end asks it to stop.
    std::function<bool(int64_t done, int64_t total)> counts_into(std::shared_ptr<WaitProgress> progress);
    // On a worker: `work` through books of its own opened on `path` (the window's are never
    // used off the window's thread), which stop_work stops and which are closed when done.
    void with_own_books(const std::string& path, const std::function<void(Books&)>& work);
    // The timer 7 handler: one slice of the topmost step job.
    void step_tick();
    // Takes a screen off the stack wherever it stands (to `retired`); the
    // screen then on top reloads. Nothing when it is not on the stack.
    void remove_screen(Screen* s);

    // ---- the open company (app/company_entry.cpp) ----
    // Opens the company whose books.db is at path: straight in, or behind the
    // company login when it has active users. Failures end on the status line.
    // With an online record, the company opens linked to that online company
    // (meta sync_company kept as its id); without one it opens unlinked.
    void open_company(const std::string& path, const cloud::Company* online = nullptr);
    // Permission check, period, working date, the mode's home screen, the upgrade offer.
    void enter_company();
    // After a successful company login.
    void enter_as(const std::string& name, const std::string& role);
    // Records a local login and its role's permissions.
    void set_local_user(const std::string& name, const std::string& role);
    // Undoes set_local_user: no login, no role.
    void clear_local_user();
    // Closes the company and shows the company list.
    void close_company();
    // The date a new Modern entry starts with: the company's working date, or
    // today's local date without one, never before the books begin.
    int32_t entry_date() const;
    // The financial year around the later of the books' beginning and the working date.
    void set_default_period();
    // Retires every screen and pushes the company list.
    void show_company_list();
    // Pushes the home screen of the current mode (Gateway or Modern Home).
    void push_home();
    // The end of open_company once the books are loaded: the online link, then the
    // company entered or its login shown.
    void company_loaded(const cloud::Company* online);
    // The end of an open that failed: a file another program kept busy leaves the screens
    // as they are (the company list stays, its row still chosen) unless a company was open
    // before; any other failure shows the company list afresh. The message goes to the
    // status line.
    void open_failed(const std::string& message, bool busy, bool was_open);
    // Works out and keeps the month-end stock states of `own`, a worker's books.
    void keep_month_states(Books& own);
    // Works out the stale kept figures the screens read (the parties' nets, the Day Book's
    // totals, the stock states) and keeps them, on a worker (the one that opens a file of
    // an earlier version, or behind keep_figures_first's wait screen) through `own`, books
    // the worker opened itself; or through books it opens on `path` and closes. Stops soon
    // after stop_work is set, leaving what it did not keep for next time.
    void work_out_kept_figures(Books& own);
    void work_out_kept_figures(const std::string& path);
    // When many kept figures are stale, works them out on a worker behind the wait screen
    // (every key held meanwhile) and then runs `then`, or reloads the top screen when
    // `then` is empty; true then, and while that wait runs (a later `then` is dropped: the
    // reload serves it). Otherwise runs `then` at once and answers false. `reads`: the
    // caller reads the figures right after (false for the looks after an event).
    bool keep_figures_first(std::function<void()> then, bool reads = true);
    // The window's connection works out in place no more stale figures than the guard
    // above lets through; a reader that met more (marked by another copy after the guard
    // looked) leaves them, and keep_figures_left, run after each event, hands them to the
    // guard, whose wait then reloads the screen on top. True when that wait shows.
    void keep_window_work_short();
    bool keep_figures_left();

    // ---- permissions (app/permissions.cpp) ----
    // An online role or a local login is active.
    bool role_active() const;
    // True with no active role; else whether the role holds the permission.
    bool can(const std::string& perm) const;
    // Raises "Your role (" label ") cannot " words " in this company" unless can(perm).
    void require_perm(const std::string& perm) const;
    // That refusal's text.
    std::string refusal(const std::string& perm) const;

    // ---- modes and sections (app/modes.cpp) ----
    void show_section(const std::string& key);
    void modern_home();
    bool screen_flag(const std::string& prefix, const std::string& key, bool def);
    // The open company's meta "cfg." + prefix + "." + key (an answer held for this
    // session comes first); def without a company or value.
    std::string screen_option(const std::string& prefix, const std::string& key, const std::string& def);

    // ---- global keys (app/global_keys.cpp), the mode switch (app/modes.cpp) ----
    bool global_key(const Key& k);
    void toggle_mode();

    // ---- the company file at idle time (app/checkpoint.cpp) ----
    // Arms timer 8 while the open company's log holds pages; each key or click pushes it back.
    void schedule_checkpoint();
    // Timer 8: copies the log back unless a job holds the application lock or a batch's
    // savepoint is open, in which case it tries again later.
    void checkpoint_idle();

    // ---- the data upgrade (app/upgrade.cpp), the calculator (app/calculator.cpp) ----
    void offer_upgrade();
    bool calc_key(const Key& k);
    void open_calc(Screen* target, const std::string& cell_id, const std::string& text);
    void paint_calc(Painter& p, int top, int width);

    // ---- sync and WhatsApp sharing (app/sync.cpp) ----
    // After each key: applies pulled documents once no entry is open, and
    // (re)starts timer 2 while local changes wait to be sent.
    void schedule_sync();
    // One sync of the linked company in the background: the outbox in batches, then
    // what other users changed; it waits while a batch's savepoint is open.
    void sync_now();
    // Applies the waiting pulled documents; "sync_rev" moves on only up to the first
    // document that failed, which the next sync pulls again. Many are applied on a worker
    // with a connection of its own, in short pieces, behind the wait screen.
    void apply_pulled();
    // Copies the online client's state for the screens, unless a job holds the lock
    // (then false).
    bool snapshot_session();
    // A shared PDF waits on the clipboard: the watch (timer 77) pastes it into
    // WhatsApp once that window has stayed in front 2.5 s, within 20 s.
    void arm_whatsapp_paste();
    void whatsapp_watch();

    // Set while the mouse was last over the sidebar or a Classic hot zone.
    bool hover_mark = false;
    // The Modern sections the company hides, as the sidebar last read them (it is
    // painted from these while a wait shows).
    std::map<std::string, bool> hidden_sections;

private:
    // What the last press reached: the top screen and the stack's depth then,
    // and whether the sidebar or a hot zone took it.
    const Screen* m_press_top = nullptr;
    size_t m_press_depth = 0;
    bool m_press_on_zone = false;
    uint64_t m_busy_serial = 0;
    bool m_keeping_figures = false; // keep_figures_first's wait runs
    BooksStamp m_kept_tried;        // the books when its last working-out ended
    std::vector<std::unique_ptr<PostedTask>> m_held_tasks; // posted while a wait showed
    bool m_switch_after_wait = false; // the mode switch asked for during a wait
    bool m_opened = false; // a screen was opened by the handler that runs
    // Once the handler that opened a screen has returned: kept figures left stale in bulk
    // are worked out behind the wait screen before that screen reads them.
    void keep_figures_for_opened();
    // The last wait ended: the held tasks, then the mode switch.
    void after_waits();
    std::atomic<int> m_jobs{0};
    std::mutex m_jobs_mutex;
    std::condition_variable m_jobs_done;
};

// Work a worker thread hands to the window's thread (posted with
// plat::Window::post_wake): the loop runs it once and destroys it.
struct PostedTask {
    virtual ~PostedTask() = default;
    virtual void run(App& app) = 0;
    // The task ends a wait (runs while waits show).
    virtual bool ends_wait() const { return false; }
};

struct KeyReplay;

// The program: start-up, the message loop, and the orderly end. Returns the exit code.
// `screens` are the screens the program shows (main installs them).
int app_main(int argc, char** argv, std::unique_ptr<ShellScreens> screens);
// Runs the window's events until it closes.
void run_message_loop(App& app, KeyReplay& replay);
// One event of the loop; false when the loop ends.
bool handle_event(App& app, KeyReplay& replay, const plat::Event& e);
// Paints the window into its canvas and presents it; a painting error is
// written to crash.log ("PAINT ERROR") and what was drawn is still shown.
void paint_window(App& app);
// A window title that is WhatsApp's: a leading unread count "(3) " dropped, it
// begins with the word "WhatsApp".
bool is_whatsapp_title(std::string_view title);
// Where the online session is kept: the user's configuration folder joined
// with "TamsoERPModern", or the program's folder without one.
std::string session_file_path(const std::string& program_dir, const std::string& user_config_dir);
// The caption test of the painted title bar, in device pixels.
bool caption_at(const App& app, int x_px, int y_px);

#ifdef TAMSO_TEST_HOOKS
// The test hooks of the end-to-end tests (app/test_hooks.cpp, test builds
// only); true when the key was one of them.
bool test_hook_key(App& app, const Key& k);
// A test holds the key script's WAIT entries from a position on (a file test-hold next to
// the program); `at` is the position of the WAIT reached.
bool test_hook_holding(const App& app, size_t at);
// The guard found the kept figures fit to read in place: a file test-stale-after-check next
// to the program (taken away then) has another connection mark stale right there what the
// file names: "nets" (the parties' nets, also when it names nothing), "days" (the Day Book's
// totals), "stock" (every item's stock); with "read", only at a check a read follows
// (`reads`), not at a look after an event.
void test_hook_kept_checked(App& app, bool reads);
#endif

// Frame painters; the Modern one is given the device offset of the area right of the sidebar.
void classic_frame_paint(App& app, plat::Canvas& canvas, int client_w, int client_h);
// The earlier arrangement of the Classic frame (app/frame_banded.cpp), which nothing calls.
void classic_frame_paint_banded(App& app, plat::Canvas& canvas, int client_w, int client_h);
void modern_frame_paint(App& app, plat::Canvas& canvas, int client_w, int client_h, int left);
void sidebar_paint(App& app, Painter& p, int height);
void sidebar_command(App& app, const std::string& key);

// The role labels of refusals: "owner" "Office Administrator", "admin"
// "Administrator", "accountant", "data_entry", "viewer"; any other key itself.
std::string role_label(const std::string& role_key);
// A role's name in brackets after other words: "(Data Entry)"; brackets of the name's
// own become a dash, so none is doubled: "(Viewer - reports only)".
std::string bracketed_role(const std::string& label);
// The refusal of the Import menu and of every tool under it to a role without "import_data".
std::string import_refusal(const App& app);

// The company backup (app/backup.cpp), restoring a backup as a new company
// (app/restore.cpp) and changing the data folder (app/data_folder.cpp).
void backup_company(App& app);
void restore_company(App& app);
void change_data_path(App& app);
