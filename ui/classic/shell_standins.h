// FIXME: the names the Classic screens call for operations of the shell and
// the online account. The shell's own operations are built: these forward to
// App::open_company, App::enter_company, App::set_default_period, App::can
// and App::run_bg, and go when their callers call the App directly. The
// online account's are stand-ins until the online client is built.
// books_of is the one place that reaches the App's open company.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/online_state.h"

class App;
class Books;

// The open company's books (valid only while app.company_open or during opening).
Books& books_of(App& app);

// App::can: true when no login role is active, or the role holds the permission.
bool app_can(App& app, const std::string& perm);

// App::open_company: closes the open company, opens the one at `db_path` and
// enters it (the Gateway); a failure goes to the status line with the company
// list shown again.
void open_company(App& app, const std::string& db_path);
// App::enter_company: the period, the working date and the home screen.
void enter_company(App& app);
// App::set_default_period: the financial year around the later of the books'
// beginning and the working date, starting no earlier than the books.
void set_default_period(App& app);

// App::run_bg: runs `work` on a worker thread (holding the application lock
// when asked), then `done` on the window's thread. Without a window both run
// at once, in order.
void run_bg(App& app, std::function<void()> work, std::function<void()> done, bool take_lock);

// The online account: the session is never active yet, so these only answer
// as an unavailable account would.
void open_online(App& app, const cloud::Company& company);
void sign_out(App& app);
void save_session(App& app);

namespace cloud {

struct Error : std::runtime_error {
    Error(const std::string& message, int http_status) : std::runtime_error(message), status(http_status) {}
    int status = 0;
};

void load_profile(Client& client);
std::vector<Company> my_companies(Client& client);

}
