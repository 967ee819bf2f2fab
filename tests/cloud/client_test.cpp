// The online-account client and the office actions over a scripted transport:
// token renewal, refresh failures, the error texts, two-step sign-in, pages of
// pulled documents, the exact bytes of requests, and the address rules.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "cloud/client.h"
#include "cloud/office.h"

namespace {

// Runs the cloud client without a network by giving it a transport and a clock that belong to a
// Script. A test queues replies in the order the requests will be made, calls a cloud function,
// then checks the recorded requests, the error thrown and the session fields left in the client.
// The order matters: a renewal or a retry takes a reply from the same queue as the call that
// caused it. The number of requests sent is therefore often the real proof of what the client did.
struct Sent {
    std::string method, url, body;
    HttpHeaders headers;
};

// A transport answering from a queue; every request is recorded.
struct Script {
    // Taken from the front, one for each request, whatever address the request went to.
    std::deque<HttpReply> replies;
    std::vector<Sent> sent;
    // Seconds, and it stands still unless a test changes it, so expiry times can be compared
    // exactly.
    int64_t now = 1000000;

    void add(int status, std::string body) { replies.push_back(HttpReply{status, std::move(body), {}, {}}); }
    // Status 0 with an error text stands for a request that never got an HTTP answer.
    void add_error(std::string why) { replies.push_back(HttpReply{0, {}, std::move(why), {}}); }

    // Both lambdas hold a pointer to this Script, so it must outlive the client and stay where it
    // is. The tests declare the Script first for that reason.
    cloud::Client client()
    {
        cloud::Client c;
        c.base_url = "https://acct.example";
        c.api_key = "ak";
        c.office_url = "https://office.example/rpc";
        c.office_key = "ok";
        c.transport = [this](std::string_view m, std::string_view u, const HttpHeaders& h, std::string_view b) {
            // Recorded before the queue is looked at, so a request nobody expected is counted too.
            // The views are copied into strings because they need not stay valid after the call.
            sent.push_back({std::string(m), std::string(u), std::string(b), h});
            // A request beyond the script gets a plain server error instead of reading from an
            // empty queue.
            if (replies.empty()) return HttpReply{500, "{}", {}, {}};
            HttpReply r = replies.front();
            replies.pop_front();
            return r;
        };
        c.clock = [this] { return now; };
        return c;
    }
};

// Builds a three-part token in which only the middle part is real. The first and last parts are
// plain words, so the client can use it only by reading the payload and not checking the
// signature.
std::string token(const std::string& aal_payload)
{
    // base64url of the payload, without padding
    static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char ch : aal_payload) {
        // Old bits run off the top of acc harmlessly: at most 4 are left over from the byte
        // before, so no more than 12 matter at once. For '{' (01111011) the top six bits give 30,
        // which is 'e', and the two bits 11 wait for the next byte.
        acc = (acc << 8) | ch;
        bits += 8;
        while (bits >= 6) out.push_back(a[(acc >> (bits -= 6)) & 63]);
    }
    // The 2 or 4 bits left over are moved up and filled with zeros to make a last character.
    if (bits) out.push_back(a[(acc << (6 - bits)) & 63]);
    return "hdr." + out + ".sig";
}

// The factors text goes in as raw JSON. When it is empty the key is left out altogether, not sent
// as an empty list.
std::string token_reply(const std::string& access, const std::string& factors = "")
{
    return "{\"access_token\":\"" + access + "\",\"refresh_token\":\"r2\",\"expires_in\":3600,"
           "\"user\":{\"id\":\"u1\",\"email\":\"a@b.in\"" + (factors.empty() ? "" : ",\"factors\":" + factors) + "}}";
}

// Sets up a session without sending anything, so the counts in a test start at zero.
void signed_in(cloud::Client& c, int64_t seconds_left, int64_t now)
{
    c.access_token = "old";
    c.refresh_token = "r1";
    c.expires_at = now + seconds_left;
}

TEST(CloudClient, TokenWithSixtySecondsLeftIsKeptAndFiftyNineRefreshed)
{
    // With now at 1000000, an expiry of 1000060 is still good and 1000059 is renewed before the
    // call. At 60 the staff call itself takes the token reply meant for a renewal and the second
    // reply stays unused, which is why the counts are 1 and 2.
    for (int64_t left : {60, 59}) {
        Script s;
        cloud::Client c = s.client();
        signed_in(c, left, s.now);
        s.add(200, token_reply("new"));
        s.add(200, "[]");
        cloud::office_staff(c);
        if (left == 60) {
            ASSERT_EQ(s.sent.size(), 1u);
            EXPECT_EQ(c.access_token, "old");
        } else {
            ASSERT_EQ(s.sent.size(), 2u);
            EXPECT_EQ(s.sent[0].url, "https://acct.example/auth/v1/token?grant_type=refresh_token");
            EXPECT_EQ(s.sent[0].body, "{\"refresh_token\":\"r1\"}");
            EXPECT_EQ(c.access_token, "new");
            EXPECT_EQ(c.expires_at, s.now + 3600);
        }
    }
}

TEST(CloudClient, RefreshFailuresAfterA401)
{
    struct Case {
        int refresh_status;
        bool tokens_kept;
    };
    // A server failure (500) says nothing about the refresh token, so the session is kept for
    // another try. A 401 or 400 refuses the token, so both tokens are dropped. The caller sees the
    // same text and status 401 in all three cases, not the status of the renewal.
    for (const Case& k : {Case{500, true}, Case{401, false}, Case{400, false}}) {
        Script s;
        cloud::Client c = s.client();
        // An hour is left, so the renewal can come only from the 401 and not from the expiry
        // check.
        signed_in(c, 3600, s.now);
        s.add(401, "{\"message\":\"JWT expired\"}");
        s.add(k.refresh_status, "{}");
        try {
            cloud::company_users(c, "c1");
            FAIL() << "no error";
        } catch (const cloud::Error& e) {
            EXPECT_STREQ(e.what(), "Session expired - please sign in again");
            EXPECT_EQ(e.status, 401);
        }
        EXPECT_EQ(!c.refresh_token.empty(), k.tokens_kept) << k.refresh_status;
        EXPECT_EQ(!c.access_token.empty(), k.tokens_kept) << k.refresh_status;
    }
}

TEST(CloudClient, A401IsRetriedOnceWithTheNewToken)
{
    Script s;
    cloud::Client c = s.client();
    signed_in(c, 3600, s.now);
    s.add(401, "{}");
    s.add(200, token_reply("fresh"));
    s.add(200, "[]");
    cloud::office_staff(c);
    // The refused call, the renewal and the repeated call.
    ASSERT_EQ(s.sent.size(), 3u);
    EXPECT_EQ(s.sent[2].headers[2], (std::pair<std::string, std::string>{"x-office-token", "fresh"}));
    // Without a refresh token the 401 is the error, and nothing more is sent.
    Script t;
    cloud::Client d = t.client();
    d.access_token = "a";
    d.expires_at = t.now + 3600;
    // The client has to work without a clock as well. There is no refresh token here, so nothing
    // could be renewed whatever the expiry says.
    d.clock = nullptr;
    t.add(401, "{\"msg\":\"Token gone\"}");
    try {
        cloud::cloud_request(d, "POST", "/x", "", true);
        FAIL();
    } catch (const cloud::Error& e) {
        // With no renewal to try, the server's own words are shown instead of the "Session
        // expired" text.
        EXPECT_STREQ(e.what(), "Token gone");
        EXPECT_EQ(e.status, 401);
    }
    EXPECT_EQ(t.sent.size(), 1u);
}

TEST(CloudClient, ErrorMessages)
{
    struct Case {
        int status;
        std::string body, error, want;
    };
    // A message field that is empty or not a string is passed over for the next one. A body that
    // is not wholly JSON, even "{}" with text after it, gives only the status number. With status
    // 0 the transport's own text is used.
    const Case cases[] = {
        {400, "{\"error_description\":\"Invalid login credentials\"}", "", "Wrong email or password"},
        {400, "{\"msg\":\"Invalid login credentials\"}", "", "Wrong email or password"},
        {422, "{\"msg\":\"\",\"message\":\"Use another\"}", "", "Use another"},
        {422, "{\"msg\":5,\"error\":\"bad\"}", "", "bad"},
        {503, "<html>", "", "Server error (503)"},
        {503, "{} x", "", "Server error (503)"},
        {0, "", "network unavailable", "network unavailable"},
    };
    for (const Case& k : cases) EXPECT_EQ(cloud::error_message(HttpReply{k.status, k.body, k.error, {}}), k.want);
}

TEST(CloudClient, WrongPasswordAndNoConnection)
{
    Script s;
    cloud::Client c = s.client();
    s.add(400, "{\"error\":\"invalid_grant\",\"error_description\":\"Invalid login credentials\"}");
    try {
        cloud::sign_in(c, "a@b.in", "pw");
        FAIL();
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "Wrong email or password");
        EXPECT_EQ(e.status, 400);
    }
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].body, "{\"email\":\"a@b.in\",\"password\":\"pw\"}");
    // The whole list is compared, so signing in must send no Authorization header.
    const HttpHeaders want{{"apikey", "ak"}, {"Content-Type", "application/json"}, {"Accept", "application/json"}};
    EXPECT_EQ(s.sent[0].headers, want);
    s.add_error("could not connect");
    try {
        cloud::sign_in(c, "a@b.in", "pw");
        FAIL();
    } catch (const cloud::Error& e) {
        // The call wraps the transport's text in a sentence, while error_message alone returns it
        // bare.
        EXPECT_STREQ(e.what(), "No internet connection to the server (could not connect)");
        EXPECT_EQ(e.status, 0);
    }
}

TEST(CloudClient, TwoStepIsAskedOnlyBelowAal2)
{
    const std::string verified = "[{\"id\":\"f9\",\"status\":\"verified\",\"factor_type\":\"totp\"}]";
    const std::string unverified = "[{\"id\":\"f9\",\"status\":\"unverified\",\"factor_type\":\"totp\"}]";
    struct Case {
        std::string access, factors, want_factor;
    };
    // A code is asked for only when a verified factor exists and the token does not show aal2. The
    // token without dots cannot be read, and it counts as not having reached aal2.
    const Case cases[] = {
        {token("{\"aal\":\"aal2\"}"), verified, ""},
        {token("{\"aal\":\"aal1\"}"), verified, "f9"},
        {token("{\"aal\":\"aal1\"}"), unverified, ""},
        {"no-dots", verified, "f9"},
    };
    for (const Case& k : cases) {
        Script s;
        cloud::Client c = s.client();
        s.add(200, token_reply(k.access, k.factors));
        cloud::sign_in(c, "a@b.in", "pw");
        EXPECT_EQ(c.factor_id, k.want_factor) << k.access;
        EXPECT_EQ(c.user_id, "u1");
    }
}

TEST(CloudClient, VerifyTakesTheCodeOrSaysItIsWrong)
{
    Script s;
    cloud::Client c = s.client();
    // Set by hand to the state sign_in leaves when a code is still owed.
    c.factor_id = "f9";
    c.access_token = "first";
    // Each attempt makes two requests, a challenge and then the code, so each needs two replies.
    s.add(200, "{\"id\":\"ch1\"}");
    s.add(422, "{\"msg\":\"Invalid TOTP code entered\"}");
    try {
        cloud::verify_factor(c, "111111");
        FAIL();
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(), "Wrong or expired code - try the current one");
        EXPECT_EQ(e.status, 422);
    }
    // A wrong code leaves the factor pending, so the user can try again. The next attempt asks for
    // a new challenge, ch2, and does not reuse ch1.
    EXPECT_EQ(c.factor_id, "f9");
    s.add(200, "{\"id\":\"ch2\"}");
    s.add(200, token_reply(token("{\"aal\":\"aal2\"}")));
    cloud::verify_factor(c, "123456");
    EXPECT_TRUE(c.factor_id.empty());
    ASSERT_EQ(s.sent.size(), 4u);
    EXPECT_EQ(s.sent[2].url, "https://acct.example/auth/v1/factors/f9/challenge");
    EXPECT_EQ(s.sent[2].body, "{}");
    EXPECT_EQ(s.sent[3].body, "{\"challenge_id\":\"ch2\",\"code\":\"123456\"}");
    // The code is sent with the token from before the check, since the new one arrives only in the
    // reply.
    EXPECT_EQ(s.sent[3].headers[2], (std::pair<std::string, std::string>{"Authorization", "Bearer first"}));
    // Nothing pending: nothing sent.
    cloud::verify_factor(c, "123456");
    EXPECT_EQ(s.sent.size(), 4u);
}

// Makes a page with revisions first_rev to first_rev + n - 1. The uids start again at u0 on every
// page, so pages share uids but not revisions.
std::string page(int64_t first_rev, int n)
{
    std::string s = "[";
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + std::string("{\"kind\":\"ledger\",\"uid\":\"u") + std::to_string(i) +
             "\",\"deleted\":false,\"rev\":" + std::to_string(first_rev + i) + ",\"data\":{\"name\":\"L\"}}";
    return s + "]";
}

TEST(CloudOffice, PullsPagesOfAThousandUntilAShortOne)
{
    Script s;
    cloud::Client c = s.client();
    signed_in(c, 3600, s.now);
    // A full page may have more behind it, so the client asks again from its last revision, 1000.
    // The 999 documents of the next page are fewer than the limit and end the pull at 1000 + 999 =
    // 1999.
    s.add(200, page(1, 1000));
    s.add(200, page(1001, 999));
    // Starts at a value no page holds, so the check below shows that pull set it.
    int64_t rev = -1;
    const std::vector<docsync::Doc> docs = cloud::pull(c, "c1", 0, rev);
    EXPECT_EQ(docs.size(), 1999u);
    EXPECT_EQ(rev, 1999);
    ASSERT_EQ(s.sent.size(), 2u);
    EXPECT_EQ(s.sent[0].body, "{\"action\":\"pull\",\"p_company\":\"c1\",\"since\":0,\"limit\":1000}");
    EXPECT_EQ(s.sent[1].body, "{\"action\":\"pull\",\"p_company\":\"c1\",\"since\":1000,\"limit\":1000}");
    EXPECT_EQ(json_dump(docs[5].data), "{\"name\":\"L\"}");
}

TEST(CloudOffice, AFullPageThatDoesNotRaiseTheRevisionFails)
{
    Script s;
    cloud::Client c = s.client();
    signed_in(c, 3600, s.now);
    s.add(200, page(1, 1000));
    // Its highest revision is 1000, no further than the one already asked from. Going on would ask
    // for the same page without end, so pull throws.
    s.add(200, page(1, 1000));  // the same page again
    int64_t rev = 0;
    EXPECT_THROW(cloud::pull(c, "c1", 0, rev), cloud::Error);
    EXPECT_EQ(s.sent.size(), 2u);
    // The revision reached by the first page is already in the caller's variable when the
    // exception arrives, though no documents are returned.
    EXPECT_EQ(rev, 1000);
}

TEST(CloudOffice, PutDocsBytesAndHeadersInOrder)
{
    Script s;
    cloud::Client c = s.client();
    signed_in(c, 3600, s.now);
    // The reply is a bare number, which put_docs returns.
    s.add(200, "42");
    std::vector<docsync::Doc> docs(2);
    docs[0].kind = "ledger";
    // The quote checks that uids are escaped in the request.
    docs[0].uid = "u\"1";
    // The odd spacing must vanish, because the data is parsed and written out again in compact
    // form.
    docs[0].data = json_read("{ \"name\" : \"Cash\", \"n\": [1, 2] }");
    docs[1].kind = "voucher";
    docs[1].uid = "v1";
    // No data is set for the deleted document, and it still goes out with an empty object.
    docs[1].deleted = true;
    EXPECT_EQ(cloud::put_docs(c, "c1", docs, "edit"), 42);
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].method, "POST");
    EXPECT_EQ(s.sent[0].url, "https://office.example/rpc");
    EXPECT_EQ(s.sent[0].body,
              "{\"action\":\"put_docs\",\"p_company\":\"c1\",\"p_mode\":\"edit\",\"p_docs\":["
              "{\"kind\":\"ledger\",\"uid\":\"u\\\"1\",\"deleted\":false,\"data\":{\"name\":\"Cash\",\"n\":[1,2]}},"
              "{\"kind\":\"voucher\",\"uid\":\"v1\",\"deleted\":true,\"data\":{}}]}");
    // Office calls carry the session token in a header of their own, not as Authorization.
    const HttpHeaders want{{"apikey", "ok"}, {"Content-Type", "application/json"}, {"x-office-token", "old"}};
    EXPECT_EQ(s.sent[0].headers, want);
    s.add(200, "");
    // An empty list is still sent, and an empty reply body reads as 0.
    EXPECT_EQ(cloud::put_docs(c, "c1", {}, "import"), 0);
    EXPECT_EQ(s.sent[1].body, "{\"action\":\"put_docs\",\"p_company\":\"c1\",\"p_mode\":\"import\",\"p_docs\":[]}");
}

TEST(CloudOffice, CompaniesAndCreation)
{
    Script s;
    cloud::Client c = s.client();
    signed_in(c, 3600, s.now);
    // The fields come in loose forms on purpose: last_rev as a string, 1.9e1 for 19, one
    // permission given twice and kept once, and a second company with most fields absent.
    s.add(200, "[{\"id\":\"c1\",\"number\":12,\"name\":\"Demo\",\"role\":\"owner\",\"last_rev\":\"7\","
               "\"perms\":[\"view_reports\",\"view_reports\"],\"info\":{\"a\":1}},{\"id\":\"c2\",\"number\":1.9e1}]");
    const std::vector<cloud::Company> list = cloud::my_companies(c);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].number, 12);
    EXPECT_EQ(list[0].last_rev, 7);
    EXPECT_EQ(list[0].perms.size(), 1u);
    EXPECT_EQ(json_dump(list[0].info), "{\"a\":1}");
    EXPECT_EQ(list[1].number, 19);
    EXPECT_TRUE(list[1].perms.empty());
    s.add(200, "{\"id\":\"c9\",\"number\":9,\"name\":\"New\"}");
    // Details that are not an object are sent as an empty one. The reply names no role or
    // permissions, so the client fills in the owner role and its ten permissions itself.
    const cloud::Company made = cloud::create_company(c, "New", Json::make_string("not an object"));
    EXPECT_EQ(s.sent[1].body, "{\"action\":\"create_company\",\"p_name\":\"New\",\"p_info\":{}}");
    EXPECT_EQ(made.role, "owner");
    EXPECT_EQ(made.perms.size(), 10u);
    EXPECT_EQ(made.number, 9);
    // MFA_REQUIRED alone becomes the two-step notice.
    s.add(403, "{\"message\":\"MFA_REQUIRED\"}");
    try {
        cloud::office_staff(c);
        FAIL();
    } catch (const cloud::Error& e) {
        EXPECT_STREQ(e.what(),
                     "This office login needs two-step verification. Set it up in the office software, then sign in "
                     "again.");
    }
}

TEST(CloudClient, NothingIsSentWithoutAnAccountOrToAPlainAddress)
{
    struct Case {
        std::string base, office;
        bool rest_sends, office_sends;
    };
    // Plain http is accepted only when the host is this machine. The last two begin like the
    // loopback address but name another host: one goes on with more labels, the other has it as
    // user info before the @. An office call needs both addresses to pass, so a plain base address
    // stops it even beside an https office address.
    const Case cases[] = {
        {"", "", false, false},
        {"http://acct.example", "https://o", false, false},
        {"https://acct.example", "http://office.example", true, false},
        {"http://127.0.0.1:8080", "http://localhost:9/office", true, true},
        {"http://127.0.0.1.evil.example", "https://o", false, false},
        {"http://127.0.0.1:80@evil.example", "https://o", false, false},
    };
    for (const Case& k : cases) {
        for (bool office : {false, true}) {
            Script s;
            cloud::Client c = s.client();
            c.base_url = k.base;
            c.office_url = k.office;
            signed_in(c, 3600, s.now);
            // A reply that suits the call, so a request that is let through succeeds.
            s.add(200, office ? "[]" : token_reply("x"));
            try {
                if (office)
                    cloud::office_staff(c);
                else
                    cloud::sign_in(c, "a@b.in", "pw");
            } catch (const cloud::Error& e) {
                if (k.base.empty()) {
                    EXPECT_STREQ(e.what(),
                                 "No online account is set up for this program (OnlineServer= in TamsoERPModern.ini)");
                }
            }
            // What decides the case is whether a request went out, not which error came back.
            EXPECT_EQ(!s.sent.empty(), office ? k.office_sends : k.rest_sends) << k.base << " " << k.office;
        }
    }
}

TEST(CloudClient, SignOutClearsTheSessionWhateverHappens)
{
    Script s;
    cloud::Client c = s.client();
    signed_in(c, 3600, s.now);
    c.full_name = "Asha";
    c.is_admin = true;
    // The sign-out request fails, yet sign_out neither throws nor keeps the tokens.
    s.add_error("down");
    cloud::sign_out(c);
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].url, "https://acct.example/auth/v1/logout");
    EXPECT_TRUE(c.access_token.empty() && c.refresh_token.empty() && c.user_id.empty() && c.email.empty());
    EXPECT_EQ(c.expires_at, 0);
    // The name and the admin flag are not part of what is cleared.
    EXPECT_EQ(c.full_name, "Asha");
    EXPECT_TRUE(c.is_admin);
    cloud::sign_out(c);
    // Without a token there is no session to end, so the second call sends nothing.
    EXPECT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(cloud::url_encode("a b/c-._~"), "a%20b%2Fc-._~");
}

}
