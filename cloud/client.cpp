// The online-account client: the REST framing, the refresh-and-retry rule and
// the session kept in the client record.
#include "cloud/client.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace cloud {

namespace {

// Signs a user in to an online account and carries the HTTP calls of that session, renewing its
// tokens on the way. Every call passes through send, which checks the addresses before handing
// over to the client's transport. office_request, and cloud_request when authorised, start with
// ensure_token, repeat the call once with a refreshed token after a 401, and turn a failed reply
// into Error. sign_in, verify_factor and refresh_session all hand their reply to store_session,
// which fills in the tokens. A two-step sign-in runs sign_in, then verify_factor, with factor_id
// holding the pending state between them.
constexpr const char* kJson = "application/json";

std::string no_connection(const std::string& why) { return "No internet connection to the server (" + why + ")"; }

// Nothing is sent without a configured account, nor to an address that is
// neither https nor this machine.
HttpReply send(Client& client, std::string_view method, const std::string& url, const HttpHeaders& headers,
               std::string_view body)
{
    if (client.base_url.empty()) throw Error(no_account, 0);
    // The two addresses can differ: an office call goes to office_url, yet base_url must still be
    // set and allowed.
    if (!address_allowed(client.base_url) || !address_allowed(url)) throw Error("The online account's address must begin with https:// (" + url + ")", 0);
    if (!client.transport) {
        // A missing transport is reported as a reply with its error set, so callers treat it like
        // any failed connection.
        HttpReply r;
        r.error = "network unavailable";
        return r;
    }
    return client.transport(method, url, headers, body);
}

// Without a clock the time stands at 0 and store_session keeps the bare expires_in as expires_at;
// ensure_token does not compare it in that case.
int64_t now(const Client& client) { return client.clock ? client.clock() : 0; }

bool ok_status(int s) { return s >= 200 && s <= 299; }

// Standard base64 of a JWT part: "-" and "_" read as "+" and "/", anything
// outside the alphabet skipped.
std::string base64url_decode(std::string_view s)
{
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char ch : s) {
        if (ch == '-') ch = '+';
        if (ch == '_') ch = '/';
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+')
            v = 62;
        else if (ch == '/')
            v = 63;
        else
            continue;
        // Each character adds six bits, and bits counts those not yet written out. "QQ" gives 16
        // and 16: acc is 1040 with 12 bits, 1040 >> 4 is 65, so one byte "A" comes out and the
        // last 4 bits are dropped. Bits shifted off the top of acc were written earlier.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// The "aal" of an access token's payload; empty when it cannot be read.
std::string assurance_level(const std::string& token)
{
    // The payload lies between the first and the second dot; a token with fewer dots has no level.
    const size_t a = token.find('.');
    if (a == std::string::npos) return {};
    const size_t b = token.find('.', a + 1);
    if (b == std::string::npos) return {};
    // An unreadable payload counts as an unknown level, so sign_in goes on to look for a factor
    // instead of failing.
    try {
        const Json payload = json_read(base64url_decode(std::string_view(token).substr(a + 1, b - a - 1)));
        const Json& aal = payload.get("aal");
        if (aal.kind == Json::Kind::String || aal.kind == Json::Kind::Number) return aal.text;
        if (aal.kind == Json::Kind::Bool) return aal.b ? "true" : "false";
    } catch (const std::exception&) {
    }
    return {};
}

// Only replaces: a name that is not in the list stays absent, and the comparison is
// case-sensitive.
void set_header(HttpHeaders& h, std::string_view name, const std::string& value)
{
    for (auto& [n, v] : h)
        if (n == name) v = value;
}

}

// Kinds other than string and number read as empty text, so an access_token sent as null ends up
// empty and store_session refuses it.
std::string json_text(const Json& v)
{
    return v.kind == Json::Kind::String || v.kind == Json::Kind::Number ? v.text : std::string();
}

// Text is read up to the first character that does not fit: "+15" gives 15 and "12abc" gives 12. A
// number written 1.9e3 goes through double and gives 1900, while the string "1.9" stops at the
// point and gives 1.
int64_t json_int(const Json& v)
{
    auto decimal = [](const std::string& t) -> int64_t {
        int64_t n = 0;
        const char* p = t.data();
        const char* end = p + t.size();
        // from_chars does not accept a leading plus sign.
        if (p != end && *p == '+') ++p;
        // from_chars leaves n untouched when there are no digits or the value overflows, so both
        // cases return 0.
        std::from_chars(p, end, n);
        return n;
    };
    switch (v.kind) {
    case Json::Kind::Number:
        if (v.text.find_first_of(".eE") != std::string::npos) {
            const double d = std::strtod(v.text.c_str(), nullptr);
            // Casting a double beyond the range of int64_t is undefined, so the bounds sit just
            // inside its limit of about 9.22e18.
            if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return 0;
            return int64_t(std::trunc(d));
        }
        return decimal(v.text);
    case Json::Kind::Bool:
        return v.b ? 1 : 0;
    case Json::Kind::String:
        return decimal(v.text);
    default:
        return 0;
    }
}

// A number goes through json_int and loses its fraction, so 0.5 is false. A string is true
// whenever it is not empty, whatever it says.
bool json_flag(const Json& v)
{
    switch (v.kind) {
    case Json::Kind::Bool:
        return v.b;
    case Json::Kind::Number:
        return json_int(v) != 0;
    case Json::Kind::String:
        return !v.text.empty();
    default:
        return false;
    }
}

Json parse_reply(std::string_view body) { return json_read(body); }

bool address_allowed(std::string_view url)
{
    if (url.substr(0, 8) == "https://") return url.size() > 8;
    if (url.substr(0, 7) != "http://") return false;
    const std::string_view rest = url.substr(7);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Text before "@" is user information, not the host: in "localhost:1@other" the cut at ":"
    // below would see localhost although the call would go to other.
    if (authority.find('@') != std::string_view::npos) return false;
    const std::string_view host = authority.substr(0, authority.find(':'));
    return host == "127.0.0.1" || host == "localhost";
}

std::string url_encode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // A byte above 127 may be a negative char; unsigned, its upper half is 0 to 15 and fits
        // the hex table. A space becomes %20, and a two-byte UTF-8 letter becomes two escapes.
        const auto u = static_cast<unsigned char>(ch);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

// A transport error wins over the body. After that the first non-empty string among the four
// members counts, in the order listed, and a body that is not JSON falls back to the status
// number.
std::string error_message(const HttpReply& reply)
{
    if (!reply.error.empty()) return reply.error;
    try {
        const Json body = json_read(reply.body);
        for (const char* key : {"msg", "message", "error_description", "error"}) {
            const Json& m = body.get(key);
            if (m.kind != Json::Kind::String || m.text.empty()) continue;
            return m.text == "Invalid login credentials" ? "Wrong email or password" : m.text;
        }
    } catch (const std::exception&) {
    }
    return "Server error (" + std::to_string(reply.status) + ")";
}

void store_session(Client& client, const Json& reply)
{
    client.access_token = json_text(reply.get("access_token"));
    client.refresh_token = json_text(reply.get("refresh_token"));
    // The server sends a lifetime, kept here as a moment of the local clock: 3600 received at 1000
    // is stored as 4600.
    client.expires_at = now(client) + json_int(reply.get("expires_in"));
    const Json& user = reply.get("user");
    client.user_id = json_text(user.get("id"));
    client.email = json_text(user.get("email"));
    if (client.access_token.empty()) throw Error("Sign-in did not return a session", 0);
}

void refresh_session(Client& client)
{
    if (client.refresh_token.empty()) throw Error("Please sign in", 401);
    Json body = Json::make_object();
    body.set("refresh_token", Json::make_string(client.refresh_token));
    const HttpHeaders headers{{"apikey", client.api_key}, {"Content-Type", kJson}};
    const HttpReply r =
        send(client, "POST", client.base_url + "/auth/v1/token?grant_type=refresh_token", headers, json_dump(body));
    if (!r.error.empty()) throw Error(no_connection(r.error), 0);
    if (!ok_status(r.status)) {
        // Only these two statuses drop the tokens. After a 503, say, both stay, and a later call
        // can try the same refresh token again.
        if (r.status == 400 || r.status == 401) {
            client.access_token.clear();
            client.refresh_token.clear();
        }
        throw Error("Session expired - please sign in again", 401);
    }
    store_session(client, parse_reply(r.body));
    // Runs after store_session, so the callback finds the new tokens in the client.
    if (client.on_refresh) client.on_refresh();
}

void ensure_token(Client& client)
{
    if (client.access_token.empty()) {
        refresh_session(client);
        return;
    }
    // With no clock the expiry cannot be judged; the token is used until a 401 makes the request
    // functions refresh it.
    if (!client.clock) return;
    // With expires_at 1000 the token is still used at 940 and is refreshed from 941 on, so it does
    // not run out in the middle of a request.
    if (client.expires_at - 59 > client.clock()) return;
    refresh_session(client);
}

HttpReply cloud_request(Client& client, std::string_view method, std::string_view path, std::string_view body,
                        bool authorised)
{
    HttpHeaders headers{{"apikey", client.api_key}, {"Content-Type", kJson}, {"Accept", kJson}};
    if (authorised) {
        ensure_token(client);
        // Must stay the last header, because the retry below rewrites headers.back().
        headers.emplace_back("Authorization", "Bearer " + client.access_token);
    }
    const std::string url = client.base_url + std::string(path);
    HttpReply r = send(client, method, url, headers, body);
    if (!r.error.empty()) throw Error(no_connection(r.error), 0);
    // One retry only: a second 401 falls through to the Error at the end. A refresh that fails
    // raises its own Error from here.
    if (authorised && r.status == 401 && !client.refresh_token.empty()) {
        refresh_session(client);
        headers.back().second = "Bearer " + client.access_token;
        r = send(client, method, url, headers, body);
    }
    if (ok_status(r.status) && r.error.empty()) return r;
    throw Error(error_message(r), r.status);
}

HttpReply office_request(Client& client, std::string_view body)
{
    ensure_token(client);
    HttpHeaders headers{{"apikey", client.office_key}, {"Content-Type", kJson}, {"x-office-token", client.access_token}};
    HttpReply r = send(client, "POST", client.office_url, headers, body);
    if (!r.error.empty()) throw Error(no_connection(r.error), 0);
    if (r.status == 401 && !client.refresh_token.empty()) {
        refresh_session(client);
        set_header(headers, "x-office-token", client.access_token);
        r = send(client, "POST", client.office_url, headers, body);
    }
    if (ok_status(r.status) && r.error.empty()) return r;
    std::string message = error_message(r);
    // The server sends a code word here, which is replaced by a sentence the user can act on.
    if (message == "MFA_REQUIRED")
        message = "This office login needs two-step verification. Set it up in the office software, then sign in again.";
    throw Error(message, r.status);
}

void sign_in(Client& client, const std::string& email, const std::string& password)
{
    // Clears a factor left from an earlier attempt, so a failed sign-in leaves none pending.
    client.factor_id.clear();
    Json body = Json::make_object();
    body.set("email", Json::make_string(email));
    body.set("password", Json::make_string(password));
    // Sent unauthorised, as there is no token yet; a 401 is then reported at once and starts no
    // refresh.
    const HttpReply r = cloud_request(client, "POST", "/auth/v1/token?grant_type=password", json_dump(body), false);
    const Json reply = parse_reply(r.body);
    store_session(client, reply);
    if (assurance_level(client.access_token) == "aal2") return;
    for (const Json& f : reply.get("user").get("factors").items) {
        const std::string type = json_text(f.get("factor_type"));
        // The first match wins. A factor that gives no type is accepted as well.
        if (json_text(f.get("status")) == "verified" && (type == "totp" || type.empty())) {
            client.factor_id = json_text(f.get("id"));
            return;
        }
    }
}

// Calls send directly, so a 401 is reported without a refresh. Each attempt opens a new challenge,
// and factor_id is cleared only once the new session is stored, so after a wrong code the user can
// simply enter another.
void verify_factor(Client& client, const std::string& code)
{
    if (client.factor_id.empty()) return;
    const HttpHeaders headers{
        {"apikey", client.api_key}, {"Content-Type", kJson}, {"Authorization", "Bearer " + client.access_token}};
    const std::string base = client.base_url + "/auth/v1/factors/" + client.factor_id;
    HttpReply r = send(client, "POST", base + "/challenge", headers, "{}");
    if (!r.error.empty()) throw Error(no_connection(r.error), 0);
    if (!ok_status(r.status)) throw Error(error_message(r), r.status);
    Json body = Json::make_object();
    body.set("challenge_id", parse_reply(r.body).get("id"));
    body.set("code", Json::make_string(code));
    r = send(client, "POST", base + "/verify", headers, json_dump(body));
    if (!r.error.empty()) throw Error(no_connection(r.error), 0);
    if (r.status == 400 || r.status == 422) throw Error("Wrong or expired code - try the current one", r.status);
    if (!ok_status(r.status)) throw Error(error_message(r), r.status);
    store_session(client, parse_reply(r.body));
    client.factor_id.clear();
}

void sign_out(Client& client) noexcept
{
    // Telling the server is a best effort: its reply is ignored and exceptions are swallowed, and
    // the local session is cleared either way.
    if (!client.access_token.empty()) {
        try {
            const HttpHeaders headers{{"apikey", client.api_key}, {"Authorization", "Bearer " + client.access_token}};
            (void)send(client, "POST", client.base_url + "/auth/v1/logout", headers, "");
        } catch (...) {
        }
    }
    client.access_token.clear();
    client.refresh_token.clear();
    client.user_id.clear();
    client.email.clear();
    client.expires_at = 0;
}

}
