// A stand-in online account and office on 127.0.0.1 (over LoopbackHttp), for
// tests of the online-account client, the session, the sync and the users
// screen.
//
// Use:
//   kit::OnlineStub stub;                       // accounts below
//   stub.connect(client);  // REST at base_url() + /auth/v1/..., office actions POST office_url()
//
// Accounts: "demo@example.com" / "secret" ("Demo User", id "u-demo", office
// staff, two-step: a password sign-in gives an "aal1" token and one verified
// "totp" factor "f-demo"; the code "123456" verifies it, any other gets 422;
// a refresh gives "aal2") and "boss@example.com" / "secret" ("Office Boss",
// id "u-boss", office administrator, no two-step). Access tokens are
// "h." + base64url({"sub":id,"aal":level}) + ".s" + serial.
// Office staff logins can be added with add_user.
//
// The office keeps companies (add_company / create_company), members with
// roles, and documents: a pushed kind+uid replaces its earlier document under a
// new revision (one counter for the whole stub); "pull" returns documents after
// "since" in revision order, "limit" at a time.
//
// Switches, each for the next `times` requests that match (path part of the
// target such as "/office" or "/auth/v1/token", or an office action name such
// as "put_docs"; empty matches every request):
//   fail(500, times, match)           answer status with {"message":"Server error"}
//   refuse(403, "No permission ...")  answer status with {"message": text}
//   hang_up(times, match)             close the connection without answering
//   expire_access()                   every access token now answers 401
// All members are thread-safe; the server thread answers one request at a time.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/client.h"
#include "tests/kit/loopback_http.h"

namespace kit {

struct StubDoc {
    std::string kind, uid;
    bool deleted = false;
    std::string data;  // compact JSON as pushed
    int64_t rev = 0;
};

struct StubUser {
    std::string id, email, password, full_name;
    std::string staff_role = "staff";  // "admin": an office administrator
    bool two_step = false;
};

class OnlineStub {
public:
    static constexpr const char* api_key = "stub-api-key";
    static constexpr const char* office_key = "stub-office-key";

    explicit OnlineStub(int lifetime_ms = 600000);

    std::string base_url() const;    // "http://127.0.0.1:<port>"
    std::string office_url() const;  // base_url() + "/office"
    // Points `client` at this stub: both addresses, both keys, and real HTTP requests
    // that give up after `timeout_ms`.
    void connect(cloud::Client& client, int timeout_ms = 20000) const;

    void add_user(const StubUser& u);
    // A company with a fixed id and number; user_id gets the role in it.
    void add_company(const std::string& id, int64_t number, const std::string& name, const std::string& user_id,
                     const std::string& role);
    void add_member(const std::string& company_id, const std::string& user_id, const std::string& role);
    // Seconds an access token is said to live ("expires_in").
    void set_token_life(int64_t seconds);

    void fail(int status, int times = 1, const std::string& match = {});
    void refuse(int status, const std::string& message, int times = 1, const std::string& match = {});
    void hang_up(int times = 1, const std::string& match = {});
    void expire_access();

    // What the office holds and what it was asked.
    std::vector<StubDoc> docs(const std::string& company_id) const;
    int64_t revision() const;
    std::vector<SeenRequest> seen() const { return m_http.seen(); }
    size_t seen_count() const { return m_http.seen_count(); }
    // Office requests of that action seen so far.
    int count(const std::string& action) const;
    // The same, counting also those a switch answered.
    int asked(const std::string& action) const;
    // Stores documents of kinds+uids it does not hold yet, each under a new revision, as
    // a push would but without a request (for benches of large companies).
    void load_docs(const std::string& company_id, std::vector<StubDoc> docs);

private:
    struct Switch {
        int status = 0;  // 0: hang up
        std::string body, match;
        int times = 0;
    };
    struct Company {
        std::string id, name;
        int64_t number = 0;
        std::vector<std::pair<std::string, std::string>> members;  // user id, role
        std::vector<StubDoc> docs;
    };
    LoopbackAnswer handle(const SeenRequest& r);
    LoopbackAnswer auth(const SeenRequest& r, const std::string& path);
    LoopbackAnswer office(const SeenRequest& r);
    std::string token_reply(const StubUser& u, const std::string& level, bool with_factors);
    const StubUser* user_by_access(const std::string& token) const;

    mutable std::mutex m_mutex;
    std::vector<StubUser> m_users;
    std::vector<Company> m_companies;
    std::map<std::string, std::string> m_access;   // token -> user id
    std::map<std::string, std::string> m_refresh;  // token -> user id
    std::map<std::string, int> m_actions;
    std::map<std::string, int> m_asked;
    std::vector<Switch> m_switches;
    int64_t m_rev = 0;
    int64_t m_serial = 0;
    int64_t m_next_number = 101;
    int64_t m_token_life = 3600;
    LoopbackHttp m_http;  // last: stops before the state above goes
};

}
