// FIXME: stand-ins for what the company screens and menus call of parts not
// built yet: the GSTIN lookup on the GST portal, online company creation,
// the many-masters grid, and whether an online session is active (with
// closing the company and the permission refusal, which forward to the
// shell). Each keeps the name and signature of its own part and does the
// least its callers here need; each goes when that part is built.
#pragma once
#include <functional>
#include <string>

#include "core/books.h"

class App;

// ---- GST portal lookup ----

struct GstinDetails {
    std::string gstin, legal_name, trade_name, status, taxpayer_type, constitution, reg_date, address, city,
        district, state, pin;
};

// The fetch form: the portal is not reachable from this build, so it only
// says so on the status line and never calls `answer`.
void open_gstin_fetch(App& app, const std::string& gstin, std::function<void(const GstinDetails&)> answer);
// The state whose GST state code is the GSTIN's first two characters; empty
// when shorter or no code matches.
std::string gstin_state_name(const std::string& gstin);

// ---- online company creation ----

// Never reached while no online session can be active; says so.
void create_online_company(App& app, const CompanyInfo& info, std::function<void()> done);

// ---- master forms ----

// The grid for many masters of a kind at once: not built yet; says so.
void make_multi_master(App& app, const std::string& kind, bool alter);

// ---- shell operations ----
namespace later_shell {

// App::close_company: closes the books and shows the company list.
void close_company(App& app);
// App::require_perm: raises the role's refusal when it lacks the permission.
void require_perm(App& app, const std::string& perm);
// Signed in to the online account and not working offline.
bool online_session(App& app);

}
