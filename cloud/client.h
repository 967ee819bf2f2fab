// The online-account client: sign-in with password and two-step code, the
// session's tokens kept fresh, sign-out, and the framing of every REST and
// office request. Failures the user is to see leave as cloud::Error. Calls
// block for the whole exchange: they run on background jobs holding the
// application lock.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_client.h"
#include "util/json.h"

using HttpReply = HttpResult;

namespace cloud {

struct Client {
    std::string base_url;    // the account service; REST paths are appended unchanged
    std::string api_key;     // "apikey" of REST calls
    std::string office_url;  // the office endpoint, called as it is
    std::string office_key;  // "apikey" of office calls
    // method, URL, headers (sent in order), body -> the reply
    std::function<HttpReply(std::string_view method, std::string_view url, const HttpHeaders& headers,
                            std::string_view body)>
        transport;
    // Seconds since 1970; may be empty.
    std::function<int64_t()> clock;
    std::string access_token;
    std::string refresh_token;  // signed in while set and factor_id is empty
    std::string user_id;
    std::string email;
    std::string full_name;
    bool is_admin = false;
    int64_t expires_at = 0;
    std::string factor_id;  // a two-step sign-in waits for this factor's code
    // Called on the requesting thread right after a refresh replaced the tokens: the old
    // refresh token is spent, so whoever keeps the session keeps the new one at once.
    std::function<void()> on_refresh;
};

// One online company of the signed-in user; a default one stands for none.
struct Company {
    std::string id;
    std::string name;
    std::string role;
    int64_t number = 0;
    int64_t last_rev = 0;
    std::set<std::string> perms;
    Json info;
};

// What every online action says while no account address is configured.
inline constexpr const char* no_account =
    "No online account is set up for this program (OnlineServer= in TamsoERPModern.ini)";

struct Error : std::runtime_error {
    Error(const std::string& message, int http_status) : std::runtime_error(message), status(http_status) {}
    int status = 0;  // the failed reply's status; 401 for a missing or expired session; 0 without a reply
};

// The three readings of a reply value: its text (a string's or a number's),
// as an integer, and as a flag.
std::string json_text(const Json& v);
int64_t json_int(const Json& v);
bool json_flag(const Json& v);

// One reply body: one JSON value, then only blanks; the reader's errors pass as they are.
Json parse_reply(std::string_view body);

// Signs in; afterwards either the session is complete or factor_id names the
// factor whose code verify_factor must be given.
void sign_in(Client& client, const std::string& email, const std::string& password);
// Completes a pending two-step sign-in; nothing when none is pending.
void verify_factor(Client& client, const std::string& code);
// Ends the session at the server when there is one and clears it here; never raises.
void sign_out(Client& client) noexcept;

void refresh_session(Client& client);
void ensure_token(Client& client);
// One REST call; only replies of status 200 to 299 come back.
HttpReply cloud_request(Client& client, std::string_view method, std::string_view path, std::string_view body,
                        bool authorised);
// One call of the office endpoint; only replies of status 200 to 299 come back.
HttpReply office_request(Client& client, std::string_view body);
void store_session(Client& client, const Json& reply);
std::string error_message(const HttpReply& reply);
std::string url_encode(std::string_view text);

// The addresses a client may talk to: https, or http to 127.0.0.1 or
// localhost only. An empty address is not allowed either.
bool address_allowed(std::string_view url);

// The online calls made by the company list; the rest are in cloud/office.h.
void load_profile(Client& client);
std::vector<Company> my_companies(Client& client);

}
