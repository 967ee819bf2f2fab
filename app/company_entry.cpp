// Opening, entering and closing a company. Opening loads the books and, when
// the company has active local users, puts the login form in front of it;
// entering installs the permission check, fixes the period and the working
// date, shows the home screen of the mode and offers the data upgrade;
// closing goes back to the company list.
//
// States:
//   no company     books closed, company_open clear, the company list
//   login pending  books loaded, company_open clear, the list with the login form
//   entered        books loaded, company_open set, the mode's home screen
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/app.h"
#include "app/wait_texts.h"
#include "cloud/users.h"
#include "core/db.h"
#include "core/file_ops.h"
#include "core/schema_audit.h"
#include "core/stock_months.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "util/dates.h"

namespace {

// Month and day m in the given year, moved back to the month's last day when
// that year lacks the day (29 February).
int date_in_year(int year, int m)
{
    int d = year * 10000 + m;
    if (is_valid_date(d)) return d;
    int end = month_end(year * 10000 + (m / 100) * 100 + 1);
    return end != 0 ? end : year * 10000 + 401;
}

const char* const kBusyOpen = "The company file is in use by another program, so it was not opened; try again in a moment";

enum class OpenWay { now, upgrade, busy };

// Books of more vouchers than this take long enough to bring up to date (about a second a
// million on a quiet machine, several times that on a busy one) to be shown the wait screen.
constexpr int64_t kLongUpgradeVouchers = 10000;

// How the company file is opened: at once, or on a worker behind the wait screen when the
// open has to build on big books what an earlier version did not keep in them, or when
// another program keeps the file locked (the open then waits for it, within the busy time).
// Only the file's schema and its last voucher id are read, on a connection that runs
// nothing of the file's.
OpenWay open_way(const std::string& path)
{
    Db probe;
    OpenOptions o = OpenOptions::foreign_read_only();
    if (!probe.try_open(path, o).empty()) return OpenWay::now; // the open itself says why
    try {
        if (made_on_open(probe).empty()) return OpenWay::now;
        return probe.scalar_int("SELECT COALESCE(MAX(id),0) FROM vouchers") > kLongUpgradeVouchers ? OpenWay::upgrade
                                                                                                 : OpenWay::now;
    } catch (const DbBusy&) {
        return OpenWay::busy;
    } catch (const std::exception&) {
        return OpenWay::now;
    }
}

}

// The stock states kept at each month's end, which an earlier version did not keep, are
// worked out and kept here rather than by the first screen that values stock. They are
// only a copy: a failure leaves them to that screen.
void App::keep_month_states(Books& own)
{
    try {
        const int32_t today = plat::local_today();
        // Every item marked (a bulk change): worked out a part at a time first, so the
        // whole stock's steps are never held at once.
        keep_stock_in_parts(own);
        plat::release_free_memory();
        all_stock_figures(own, own.info.books_from, std::max(own.info.books_from, today));
    } catch (const std::exception&) {
    }
}

void App::show_company_list()
{
    pop_all();
    push(ui->make_company_select(*this));
}

void App::push_home()
{
    push(settings.classic ? ui->make_gateway(*this) : ui->open_section(*this, "home"));
}

void App::open_company(const std::string& path, const cloud::Company* online)
{
    const bool was_open = company_open;
    try {
        books.db.close();
        company_open = false;
        company.reset();
        if (online) company.online = *online;
        // The list offers plain books.db files in plain folders only; one that went away or
        // was swapped for a link or a pipe since is not opened (nor made afresh).
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (!is_plain_file(path)) throw std::runtime_error("cannot open " + path);
        if (!folder.empty() && !is_plain_folder(folder))
            throw std::runtime_error("cannot open " + path + " (its folder is a link)");
        const OpenWay way = open_way(path);
        if (way == OpenWay::now) {
            books.open(path);
            company_loaded(online);
            return;
        }
        // The file is brought up to date (or waited for) on a worker, through a connection of
        // its own, while the wait screen says why; the window's thread opens the books after
        // it, when the open no longer has anything to build. No company is open meanwhile,
        // and the screens of one that was are gone.
        if (was_open) show_company_list();
        auto refused = std::make_shared<bool>(false);
        std::optional<cloud::Company> linked;
        if (online) linked = *online;
        const bool upgrade = way == OpenWay::upgrade;
        wait_job(upgrade ? kUpgradeWait : kBusyWait, upgrade ? kUpgradeWhy : kBusyWhy,
                 [this, path, refused, upgrade] {
                     Books own;
                     own.db.stop_when(&stop_work);
                     try {
                         own.open(path);
                     } catch (const DbBusy&) {
                         *refused = true;
                         throw;
                     }
                     if (upgrade) work_out_kept_figures(own);
                 },
                 [this, path, refused, linked, was_open](const std::string& failure) {
                     if (!failure.empty()) {
                         open_failed(*refused ? kBusyOpen : failure, *refused, was_open);
                         return;
                     }
                     try {
                         books.open(path);
                         company_loaded(linked ? &*linked : nullptr);
                     } catch (const DbBusy&) {
                         open_failed(kBusyOpen, true, was_open);
                     } catch (const std::exception& e) {
                         open_failed(e.what(), false, was_open);
                     }
                 });
    } catch (const DbBusy&) {
        open_failed(kBusyOpen, true, was_open);
    } catch (const std::exception& e) {
        open_failed(e.what(), false, was_open);
    }
}

void App::company_loaded(const cloud::Company* online)
{
    // Opened as an online company it stays linked; opened as this copy's own it
    // is no longer linked online.
    const std::string link = online ? online->id : std::string();
    if (books.meta_get("sync_company", "") != link) books.meta_set("sync_company", link);
    if (!users::active_count(books.db)) {
        enter_company();
        return;
    }
    std::unique_ptr<Screen> login = ui->make_login(*this);
    if (!login) throw std::runtime_error("This company asks for a login, which is not available here");
    show_company_list();
    push(std::move(login));
}

void App::open_failed(const std::string& message, bool busy, bool was_open)
{
    if (!company_open) {
        books.db.close();
        if (!busy || was_open || screens.empty()) show_company_list();
    }
    status(message, true);
}

void App::enter_company()
{
    books.perm_check = [this](const std::string& perm) { require_perm(perm); };
    company_open = true;
    set_default_period();
    pop_all();
    section = "home";
    // The PC's date through the platform clock (which tests may fix).
    const int today = plat::local_today();
    if (is_valid_date(today) && books.info.books_from <= today) {
        books.today = today;
        if (to < today) set_default_period();
    }
    // Figures an import or the Classic mode left stale are worked out before the first
    // screen that reads them, behind the wait screen when they are many.
    keep_figures_first([this] {
        push_home();
        if (books.data_version() <= 3) offer_upgrade();
    });
}

int32_t App::entry_date() const
{
    const int32_t d = books.today != 0 ? books.today : plat::local_today();
    return company_open && d < books.info.books_from ? books.info.books_from : d;
}

void App::enter_as(const std::string& name, const std::string& role)
{
    if (company.after_login) {
        std::function<void()> then = std::move(company.after_login);
        company.after_login = nullptr;
        set_local_user(name, role);
        then();
        return;
    }
    set_local_user(name, role);
    enter_company();
    status("Welcome, " + name + " " + bracketed_role(users::role_title(role)), false);
}

void App::set_local_user(const std::string& name, const std::string& role)
{
    company.login_user = name;
    company.login_role = role;
    // The link to the online company stays; the login's role replaces the online one.
    const cloud::Company linked = company.online;
    company.online = cloud::Company{};
    company.online.id = linked.id;
    company.online.name = linked.name;
    company.online.number = linked.number;
    company.online.last_rev = linked.last_rev;
    company.online.role = role;
    company.online.perms = users::role_permissions(books.db, role);
}

void App::clear_local_user()
{
    company.login_user.clear();
    company.login_role.clear();
    company.online = cloud::Company{};
}

void App::close_company()
{
    books.db.close();
    company_open = false;
    company.reset();
    show_company_list();
}

void App::set_default_period()
{
    const int books_from = books.info.books_from;
    int m = books.info.fy_from % 10000;
    if (m / 100 < 1 || m / 100 > 12 || m % 100 < 1 || m % 100 > 31) m = 401;
    const int base = std::max(books_from, books.today);
    int start = date_in_year(base / 10000, m);
    if (start > base) start = date_in_year(base / 10000 - 1, m);
    from = std::max(start, books_from);
    // The year ends the day before the next year start after `start`: books
    // that begin between January and the year start still end with that year.
    to = add_days(date_in_year(start / 10000 + 1, m), -1);
}
