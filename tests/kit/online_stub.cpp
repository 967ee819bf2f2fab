/*
 * Plays both the sign-in service and the office service from one loopback server, with users,
 * companies, documents and tokens held in memory. Each request enters through handle, which takes
 * m_mutex, applies the faults a test has queued, and passes the rest to office or auth. Sign-in
 * issues tokens through token_reply, and office finds the user by them. auth, office, token_reply
 * and user_by_access rely on the lock handle already holds and must not take it again. Documents
 * of all companies draw on one rising revision counter, which is what makes pulling changes since
 * a revision work.
 */
#include "tests/kit/online_stub.h"

#include <algorithm>

#include "platform/http_client.h"
#include "util/json.h"

namespace kit {

namespace {

// Base64 with the URL alphabet and no padding. The single byte "M" (0x4D) gives 19 and then, from
// its last two bits, 16: "TQ".
std::string b64url(std::string_view in)
{
    static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        // Old bits are not cleared; they shift out at the top, and the mask of 63 picks the six
        // that are wanted.
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(a[(acc >> bits) & 63]);
        }
    }
    // Two or four bits can be left over; they are filled up with zeros on the right to make a last
    // character.
    if (bits > 0) out.push_back(a[(acc << (6 - bits)) & 63]);
    return out;
}

LoopbackAnswer reply(int status, const std::string& body) { return {http_response(status, body), 0, false}; }

std::string message(const std::string& text)
{
    std::string s = "{\"message\":";
    json_quote(s, text);
    return s + "}";
}

// Takes a number as well as a string, so an id or revision may be sent either way. Other kinds of
// value give empty text.
std::string text_of(const Json& v) { return v.kind == Json::Kind::String || v.kind == Json::Kind::Number ? v.text : ""; }

std::vector<std::string> role_perms(const std::string& role)
{
    // Every role that enters vouchers may make each kind of entry, as the office's own roles do.
    if (role == "viewer") return {"view_reports"};
    if (role == "data_entry")
        return {"enter_vouchers", "expenses", "manage_masters", "payments", "purchase", "sales", "service", "view_reports"};
    if (role == "accountant")
        return {"alter_vouchers", "backup_data", "delete_vouchers", "enter_vouchers", "expenses", "import_data",
                "manage_masters", "payments", "purchase", "sales", "service", "view_reports"};
    // Owners and admins get the full list, and so does a role name not handled above. The
    // accountant's list lacks alter_company, manage_users and restore_data.
    return {"alter_company", "alter_vouchers", "backup_data",  "delete_vouchers", "enter_vouchers",
            "expenses",      "import_data",    "manage_masters", "manage_users",  "payments",
            "purchase",      "restore_data",   "sales",          "service",       "view_reports"};
}

}

// Starts with one staff login and one admin login. The admin counts as owner of every company,
// member or not, so role checks need the staff login.
OnlineStub::OnlineStub(int lifetime_ms)
    : m_users{{"u-demo", "demo@example.com", "secret", "Demo User", "staff", true},
              {"u-boss", "boss@example.com", "secret", "Office Boss", "admin", false}},
      m_http([this](const SeenRequest& r) { return handle(r); }, lifetime_ms)
{
}

std::string OnlineStub::base_url() const
{
    std::string u = m_http.url("");
    while (!u.empty() && u.back() == '/') u.pop_back();
    return u;
}

std::string OnlineStub::office_url() const { return base_url() + "/office"; }

void OnlineStub::add_user(const StubUser& u)
{
    std::lock_guard g(m_mutex);
    m_users.push_back(u);
}

// With an empty user id the company has no members, so only an office admin can see it.
void OnlineStub::add_company(const std::string& id, int64_t number, const std::string& name,
                             const std::string& user_id, const std::string& role)
{
    std::lock_guard g(m_mutex);
    Company c;
    c.id = id;
    c.number = number;
    c.name = name;
    if (!user_id.empty()) c.members.emplace_back(user_id, role);
    m_companies.push_back(std::move(c));
}

// Appends without looking for an earlier entry. For a user added twice the first role that is not
// empty counts, unlike the office action add_member, which replaces the role. An unknown company
// id changes nothing.
void OnlineStub::add_member(const std::string& company_id, const std::string& user_id, const std::string& role)
{
    std::lock_guard g(m_mutex);
    for (Company& c : m_companies)
        if (c.id == company_id) c.members.emplace_back(user_id, role);
}

// Changes only the expires_in told to clients in later token replies. The stub does not time
// tokens out; expire_access does that at once.
void OnlineStub::set_token_life(int64_t seconds)
{
    std::lock_guard g(m_mutex);
    m_token_life = seconds;
}

// Queues a fault for the next matching requests. An empty match takes any request; otherwise it
// must equal the path without its query, or the office action.
void OnlineStub::fail(int status, int times, const std::string& match)
{
    std::lock_guard g(m_mutex);
    m_switches.push_back({status, message("Server error"), match, times});
}

void OnlineStub::refuse(int status, const std::string& text, int times, const std::string& match)
{
    std::lock_guard g(m_mutex);
    m_switches.push_back({status, message(text), match, times});
}

void OnlineStub::hang_up(int times, const std::string& match)
{
    std::lock_guard g(m_mutex);
    // Status 0 is the mark by which handle closes the connection instead of answering.
    m_switches.push_back({0, {}, match, times});
}

// Refresh tokens are kept, so a client that is now told its access has expired can still renew it.
void OnlineStub::expire_access()
{
    std::lock_guard g(m_mutex);
    m_access.clear();
}

void OnlineStub::load_docs(const std::string& company_id, std::vector<StubDoc> docs)
{
    std::lock_guard g(m_mutex);
    for (Company& c : m_companies) {
        if (c.id != company_id) continue;
        c.docs.reserve(c.docs.size() + docs.size());
        for (StubDoc& d : docs) {
            // The stub gives its own revisions, whatever the caller filled in, so the list stays
            // in the rising order that pull searches by. Unlike put_docs, this does not replace a
            // document with the same kind and uid.
            d.rev = ++m_rev;
            c.docs.push_back(std::move(d));
        }
    }
}

std::vector<StubDoc> OnlineStub::docs(const std::string& company_id) const
{
    std::lock_guard g(m_mutex);
    for (const Company& c : m_companies)
        if (c.id == company_id) return c.docs;
    return {};
}

int64_t OnlineStub::revision() const
{
    std::lock_guard g(m_mutex);
    return m_rev;
}

// Counts the requests that got past the queued faults and the key, token and JSON checks, even if
// the action was then refused. After two queued failures of "pull" and one request that gets
// through, count gives 1 and asked gives 3.
int OnlineStub::count(const std::string& action) const
{
    std::lock_guard g(m_mutex);
    auto it = m_actions.find(action);
    return it == m_actions.end() ? 0 : it->second;
}

// Counts every office request that named the action, including those met by a queued fault or a
// rejected token.
int OnlineStub::asked(const std::string& action) const
{
    std::lock_guard g(m_mutex);
    auto it = m_asked.find(action);
    return it == m_asked.end() ? 0 : it->second;
}

// The serial makes each pair of tokens new, and earlier tokens stay valid. The access token has
// the three parts of a JWT, so a client can read the user and the level from the middle one; the
// last part is only a label, not a signature.
std::string OnlineStub::token_reply(const StubUser& u, const std::string& level, bool with_factors)
{
    const std::string n = std::to_string(++m_serial);
    const std::string access = "h." + b64url("{\"sub\":\"" + u.id + "\",\"aal\":\"" + level + "\"}") + ".s" + n;
    const std::string refresh = "r-" + u.id + "-" + n;
    m_access[access] = u.id;
    m_refresh[refresh] = u.id;
    std::string s = "{\"access_token\":\"" + access + "\",\"refresh_token\":\"" + refresh +
                    "\",\"expires_in\":" + std::to_string(m_token_life) + ",\"user\":{\"id\":\"" + u.id +
                    "\",\"email\":";
    json_quote(s, u.email);
    // Drops the first two characters of the user id to name the factor: "u-demo" has "f-demo". Ids
    // of two-step users therefore need at least two characters.
    if (with_factors && u.two_step)
        s += ",\"factors\":[{\"id\":\"f-" + u.id.substr(2) + "\",\"status\":\"verified\",\"factor_type\":\"totp\"}]";
    return s + "}}";
}

// Gives null for a token that was not issued or has been removed. The pointer leads into m_users,
// so it is good only while the lock is held.
const StubUser* OnlineStub::user_by_access(const std::string& token) const
{
    auto it = m_access.find(token);
    if (it == m_access.end()) return nullptr;
    for (const StubUser& u : m_users)
        if (u.id == it->second) return &u;
    return nullptr;
}

LoopbackAnswer OnlineStub::handle(const SeenRequest& r)
{
    std::lock_guard g(m_mutex);
    // Without a query the search finds nothing and the whole target is taken.
    const std::string path = r.target.substr(0, r.target.find('?'));
    std::string action;
    // A body that cannot be read leaves the action empty here; the request goes on, and office
    // answers for the bad JSON.
    if (path == "/office") try {
            action = text_of(json_read(r.body).get("action"));
        } catch (const std::exception&) {
        }
    if (!action.empty()) ++m_asked[action];
    // The first queued fault that matches and has uses left takes the request, so faults are used
    // up in the order they were queued, one per request.
    for (Switch& s : m_switches) {
        if (s.times <= 0 || !(s.match.empty() || s.match == path || s.match == action)) continue;
        --s.times;
        if (s.status == 0) return {{}, 0, true};
        return reply(s.status, s.body);
    }
    if (path == "/office") return office(r);
    return auth(r, path);
}

LoopbackAnswer OnlineStub::auth(const SeenRequest& r, const std::string& path)
{
    if (r.header("apikey") != api_key) return reply(401, message("Invalid API key"));
    Json body;
    try {
        // An empty body is let through, because the challenge and logout paths read nothing from
        // it.
        if (!r.body.empty()) body = json_read(r.body);
    } catch (const std::exception&) {
        return reply(400, message("bad JSON"));
    }
    // Skips the 7 characters of "Bearer ". The minimum keeps substr within range when the header
    // is absent or shorter.
    const std::string bearer = r.header("Authorization").substr(std::min<size_t>(7, r.header("Authorization").size()));
    if (path == "/auth/v1/token" && r.target.find("grant_type=password") != std::string::npos) {
        // Password sign-in gives level aal1 and lists the user's factors, from which a client
        // learns that a second step is due.
        for (const StubUser& u : m_users)
            if (u.email == text_of(body.get("email")) && u.password == text_of(body.get("password")))
                return reply(200, token_reply(u, "aal1", true));
        return reply(400, "{\"error\":\"invalid_grant\",\"error_description\":\"Invalid login credentials\"}");
    }
    if (path == "/auth/v1/token" && r.target.find("grant_type=refresh_token") != std::string::npos) {
        auto it = m_refresh.find(text_of(body.get("refresh_token")));
        if (it == m_refresh.end()) return reply(401, message("Invalid Refresh Token"));
        // The id is copied first because erasing ends the iterator. A refresh token works once: a
        // second use finds nothing and gets 401.
        const std::string id = it->second;
        m_refresh.erase(it);
        for (const StubUser& u : m_users)
            if (u.id == id) return reply(200, token_reply(u, u.two_step ? "aal2" : "aal1", false));
        return reply(401, message("Invalid Refresh Token"));
    }
    if (path.rfind("/auth/v1/factors/", 0) == 0) {
        const StubUser* u = user_by_access(bearer);
        if (!u) return reply(401, message("JWT expired"));
        // The size is tested first so that the subtraction cannot wrap round for a short path.
        if (path.size() > 10 && path.substr(path.size() - 10) == "/challenge")
            return reply(200, "{\"id\":\"ch-" + std::to_string(++m_serial) + "\"}");
        if (path.size() > 7 && path.substr(path.size() - 7) == "/verify") {
            // The one accepted code is 123456. The challenge id must be present but is not
            // compared with those handed out.
            if (text_of(body.get("code")) != "123456" || text_of(body.get("challenge_id")).empty())
                return reply(422, "{\"msg\":\"Invalid TOTP code entered\"}");
            return reply(200, token_reply(*u, "aal2", false));
        }
    }
    if (path == "/auth/v1/logout") {
        // Only the access token is removed. Logging out with an unknown token gets the same
        // answer.
        m_access.erase(bearer);
        return reply(204, "");
    }
    return reply(404, message("No such path"));
}

// Checks come in a fixed order: key, token, JSON, then the actions that need no company, then the
// company (404) and the caller's role in it (403). An action that works on a company belongs after
// those last two checks, where company is not null.
LoopbackAnswer OnlineStub::office(const SeenRequest& r)
{
    if (r.header("apikey") != office_key) return reply(401, message("Invalid API key"));
    const StubUser* u = user_by_access(r.header("x-office-token"));
    if (!u) return reply(401, message("JWT expired"));
    Json q;
    try {
        q = json_read(r.body);
    } catch (const std::exception&) {
        return reply(400, message("bad JSON"));
    }
    const std::string action = text_of(q.get("action"));
    ++m_actions[action];
    const bool admin = u->staff_role == "admin";
    Company* company = nullptr;
    std::string role;
    for (Company& c : m_companies)
        if (c.id == text_of(q.get("p_company"))) {
            // Points into m_companies. create_company may move that vector's contents, but it
            // returns without using the pointer again.
            company = &c;
            // An admin's role is set before the members are read, so a lesser role in the member
            // list does not replace it.
            role = admin ? "owner" : "";
            for (const auto& [who, what] : c.members)
                if (who == u->id && role.empty()) role = what;
        }
    auto quoted = [](const std::string& t) {
        std::string s;
        json_quote(s, t);
        return s;
    };

    if (action == "me")
        return reply(200, "{\"user_id\":" + quoted(u->id) + ",\"email\":" + quoted(u->email) +
                              ",\"full_name\":" + quoted(u->full_name) + ",\"is_admin\":" + (admin ? "true" : "false") +
                              "}");
    if (action == "my_companies") {
        std::string s = "[";
        for (const Company& c : m_companies) {
            std::string mine = admin ? "owner" : "";
            for (const auto& [who, what] : c.members)
                if (who == u->id && mine.empty()) mine = what;
            // Companies in which the user has no role are left out of the list instead of being
            // refused.
            if (mine.empty()) continue;
            // More than the opening bracket means an entry is already there and a comma is due.
            if (s.size() > 1) s += ',';
            // Stays 0 for a company without documents, which as a since value asks for everything.
            int64_t last = 0;
            for (const StubDoc& d : c.docs) last = std::max(last, d.rev);
            s += "{\"id\":" + quoted(c.id) + ",\"number\":" + std::to_string(c.number) + ",\"name\":" + quoted(c.name) +
                 ",\"role\":" + quoted(mine) + ",\"last_rev\":" + std::to_string(last) + ",\"perms\":[";
            bool first = true;
            for (const std::string& p : role_perms(mine)) {
                s += (first ? "" : ",") + quoted(p);
                first = false;
            }
            s += "],\"info\":{}}";
        }
        return reply(200, s + "]");
    }
    if (action == "office_staff") {
        std::string s = "[";
        for (const StubUser& x : m_users) {
            if (s.size() > 1) s += ',';
            s += "{\"id\":" + quoted(x.id) + ",\"email\":" + quoted(x.email) + ",\"full_name\":" + quoted(x.full_name) +
                 ",\"role\":" + quoted(x.staff_role) + "}";
        }
        return reply(200, s + "]");
    }
    if (action == "create_company") {
        Company c;
        // The id and the number come from the same counter, which is raised only after both are
        // read: at 7 the company is "c7" with number 7.
        c.id = "c" + std::to_string(m_next_number);
        c.number = m_next_number++;
        c.name = text_of(q.get("p_name"));
        c.members.emplace_back(u->id, "owner");
        m_companies.push_back(c);
        return reply(200, "{\"id\":" + quoted(c.id) + ",\"number\":" + std::to_string(c.number) +
                              ",\"name\":" + quoted(c.name) + "}");
    }
    if (!company) return reply(404, message("No such company"));
    if (role.empty()) return reply(403, message("No permission for this company"));
    const bool manages = role == "owner" || role == "admin";
    if (action == "company_users") {
        std::string s = "[";
        // A member whose id matches no known user is left out of the reply.
        for (const auto& [who, what] : company->members)
            for (const StubUser& x : m_users)
                if (x.id == who) {
                    if (s.size() > 1) s += ',';
                    s += "{\"user_id\":" + quoted(x.id) + ",\"email\":" + quoted(x.email) +
                         ",\"full_name\":" + quoted(x.full_name) + ",\"role\":" + quoted(what) + "}";
                }
        return reply(200, s + "]");
    }
    if (action == "add_member" || action == "remove_member") {
        if (!manages) return reply(403, message("No permission to manage users"));
        if (action == "add_member") {
            const StubUser* x = nullptr;
            for (const StubUser& y : m_users)
                if (y.email == text_of(q.get("p_email"))) x = &y;
            if (!x) return reply(404, message("No office login with that e-mail"));
            bool found = false;
            // Adding someone who is already a member changes the role in place, so no second entry
            // arises.
            for (auto& [who, what] : company->members)
                if (who == x->id) {
                    what = text_of(q.get("p_role"));
                    found = true;
                }
            if (!found) company->members.emplace_back(x->id, text_of(q.get("p_role")));
        } else {
            // Removing a user who is not a member changes nothing and still succeeds.
            std::erase_if(company->members, [&](const auto& m) { return m.first == text_of(q.get("p_user")); });
        }
        return reply(200, "");
    }
    if (action == "put_docs") {
        if (role == "viewer") return reply(403, message("No permission to change this company"));
        for (const Json& d : q.get("p_docs").items) {
            StubDoc doc;
            doc.kind = text_of(d.get("kind"));
            doc.uid = text_of(d.get("uid"));
            // A deleted document is kept with its flag, not dropped, so that later pulls can pass
            // the deletion on to other clients.
            doc.deleted = d.get("deleted").kind == Json::Kind::Bool && d.get("deleted").b;
            doc.data = json_dump(d.get("data"));
            doc.rev = ++m_rev;
            // The old copy is erased and the new one goes to the end under a higher revision,
            // which keeps the list sorted. With revisions 1, 2 and 3, rewriting the second leaves
            // 1, 3 and 4.
            std::erase_if(company->docs, [&](const StubDoc& x) { return x.kind == doc.kind && x.uid == doc.uid; });
            company->docs.push_back(std::move(doc));
        }
        // The reply is a bare number, the counter after the push; an empty push gives the current
        // value.
        return reply(200, std::to_string(m_rev));
    }
    if (action == "pull") {
        // The leading "0" makes a missing value read as 0 instead of throwing, while "42" becomes
        // "042" and still reads as 42.
        const int64_t since = std::stoll("0" + text_of(q.get("since")));
        int64_t limit = std::stoll("0" + text_of(q.get("limit")));
        if (limit <= 0) limit = 1000;
        // Documents are kept in revision order: a push appends under a higher one.
        const auto from = std::upper_bound(company->docs.begin(), company->docs.end(), since,
                                           [](int64_t r, const StubDoc& d) { return r < d.rev; });
        std::string s = "[";
        // With revisions 1, 3, 4, 6 and 9, since 3 and limit 2 send 4 and 6; asking again since 6
        // sends 9.
        for (auto it = from; it != company->docs.end() && it - from < limit; ++it) {
            const StubDoc& d = *it;
            if (it != from) s += ',';
            // The data goes out as JSON and not as quoted text, so documents given to load_docs
            // must hold valid JSON; empty data is sent as an empty object.
            s += "{\"kind\":" + quoted(d.kind) + ",\"uid\":" + quoted(d.uid) +
                 ",\"deleted\":" + (d.deleted ? "true" : "false") + ",\"rev\":" + std::to_string(d.rev) +
                 ",\"data\":" + (d.data.empty() ? "{}" : d.data) + "}";
        }
        return reply(200, s + "]");
    }
    return reply(400, message("Unknown action " + action));
}

// Points the client at this stub's addresses and keys. The transport captures only the time-out
// and does not refer to the stub, but requests are answered only while the stub lives.
void OnlineStub::connect(cloud::Client& client, int timeout_ms) const
{
    client.base_url = base_url();
    client.api_key = api_key;
    client.office_url = office_url();
    client.office_key = office_key;
    client.transport = [timeout_ms](std::string_view method, std::string_view url, const HttpHeaders& headers,
                                    std::string_view body) {
        return http_request(method, url, headers, body, timeout_ms);
    };
}

}
