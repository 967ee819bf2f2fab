// CompanySelect: the first screen, and where every company switch returns.
// The companies of the data folder as a menu of eight columns under pinned
// head rows (create, specify path, the folder and a search row), and, while
// the online account is active, the account's online companies above them.
// The folder is read when the screen is made, on reload and on F5; typing
// only narrows the rows already read.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "cloud/client.h"
#include "core/books.h"
#include "core/company.h"
#include "ui/classic/framework/menu_screen.h"

class App;

class CompanySelect : public MenuScreen {
public:
    bool online_fetched = false;
    std::string search_text;
    // The companies of the data folder as last read.
    std::vector<CompanyInfo> companies;
    // Entries of the data folder holding a books.db that were not listed, with the reason.
    std::vector<SkippedCompany> skipped;

    bool key(const Key& k) override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    // Reads the folder again, then rebuilds the rows.
    void reload() override;

    // Reads the companies of the App's data folder into `companies`; a folder
    // that cannot be read leaves the list empty with the reason on the status line.
    void load();
    // Rebuilds the rows from `companies`, the online list and `search_text`.
    void refill();
    // Fetches the online company list in the background.
    void refresh_online();

    // Signed in to the online account and not working offline.
    bool online() const;
    // Not online, or signed in as an office administrator.
    bool may_create() const;
};

// What the online fetch leaves for the window's thread.
struct OnlineFetch {
    std::vector<cloud::Company> companies;
    std::string error;
    int status = 0;
};
// The window's side of the online fetch: a lapsed session signs out, an error
// is shown, a list replaces the App's and rebuilds the list on screen.
void online_fetch_done(App& app, const OnlineFetch& result);

namespace classic {

// The company list of the App's data folder, read and filled, not yet pushed.
// (The shell's own make_company_select hands this out once main installs it.)
std::unique_ptr<CompanySelect> make_company_select(App& app);

}
