// FIXME: stand-ins for the entering and leaving of a company, the permission
// check and putting a company online, until those parts are built. They keep the
// later names in namespace standin, so switching over is replacing
// standin::close_company(app) by app.close_company(), and so on.
#pragma once
#include <string>

class App;

namespace standin {

// App::close_company: closes the company and shows the company list.
void close_company(App& app);
// App::open_company: closes the open company, opens the one at db_path and marks it
// open; a failure goes to the status line as an error with the company list shown.
void open_company(App& app, const std::string& db_path);
// App::require_perm: raises the refusal when the logged-in role lacks the permission
// (through the check the open company was given; nothing when none is installed).
void require_perm(App& app, const std::string& perm);
// upload_company: the online account is never signed in yet, so it answers as an
// unusable account does.
void upload_company(App& app);

}
