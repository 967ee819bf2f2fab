// The company login form, shown when a company with active local users is
// opened: a user name and a masked password checked against the company's
// users. After more than four failed attempts at one company every further
// check waits 1500 ms first; the count belongs to the company and lasts as
// long as the program runs, so leaving and reopening the form does not clear
// it (a successful login does).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/screen.h"

class App;

// The login form of the open company, not yet pushed.
std::unique_ptr<Screen> make_login(App& app);

// Failed logins at the company whose books.db is at path, since the program started.
int login_failures(const std::string& path);
// How the login waits (ms); tests replace it. An empty function restores the real wait.
void set_login_wait(std::function<void(int ms)> wait);

