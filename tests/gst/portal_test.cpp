// The GST portal search client against a stand-in portal on 127.0.0.1: the
// three requests with their headers and one cookie jar, the captcha's checks,
// every kind of answer to the query, and how the details are read.
#include <gtest/gtest.h>

#include <stdexcept>

#include "gst/portal.h"
#include "tests/kit/gst_portal_stub.h"
#include "tests/kit/loopback_http.h"

namespace {

// Runs the real client code over loopback HTTP and compares what the stub received and what the
// caller got back. A session is built from a root address, fetch_captcha collects the cookies and
// the picture, and fetch_taxpayer posts the GSTIN with the typed captcha and fills a GstinDetails.
// The two report failure differently: fetch_captcha sets an error text, while fetch_taxpayer
// throws std::runtime_error whose message is the text for the user. The table-driven tests build a
// fresh stub and session for each row, so no cookie or prepared answer carries over from one row
// to the next.
const std::string kGstin = "08AABCK1234F1Z5";

// Returns the message of the error thrown, or an empty string when the query succeeds, so a table
// can hold both outcomes in one column. No captcha is fetched first: the query does not depend on
// an earlier request in the session.
std::string query_error(kit::GstPortalStub& stub, const std::string& gstin = kGstin)
{
    PortalSession s(stub.root());
    GstinDetails d;
    // A marker value: if a failed query had written part of its answer into d, the check in the
    // handler would see it change.
    d.legal_name = "untouched";
    try {
        fetch_taxpayer(s, gstin, "abc12", d);
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(d.legal_name, "untouched");
        return e.what();
    }
    return "";
}

TEST(GstPortal, OnlyHttpsOrThisMachine)
{
    // Plain http is refused for a named host, and the next line shows that a loopback address does
    // not excuse another scheme.
    EXPECT_THROW(PortalSession("http://services.gst.gov.in/services/"), std::invalid_argument);
    EXPECT_THROW(PortalSession("ftp://127.0.0.1/services/"), std::invalid_argument);
    EXPECT_THROW(PortalSession("http://127.0.0.1.example.com/services/"), std::invalid_argument);
    // Without an argument the session points at the live portal; nothing is sent here, as only its
    // address parts and headers are read.
    PortalSession real;
    EXPECT_EQ(real.root(), "https://services.gst.gov.in/services/");
    EXPECT_EQ(real.origin(), "https://services.gst.gov.in");
    EXPECT_EQ(real.host(), "services.gst.gov.in");
    const HttpHeaders h = portal_headers(real, "image/png,image/*,*/*");
    // Stops the test here if the count is off, because the lines below index the headers by
    // position; their order is therefore part of what is checked.
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].first, "User-Agent");
    EXPECT_EQ(h[1], (std::pair<std::string, std::string>{"Accept", "image/png,image/*,*/*"}));
    EXPECT_EQ(h[2], (std::pair<std::string, std::string>{"Referer", "https://services.gst.gov.in/services/searchtp"}));
    EXPECT_EQ(h[3], (std::pair<std::string, std::string>{"Origin", "https://services.gst.gov.in"}));
}

TEST(GstPortal, ThreeRequestsShareOneCookieJar)
{
    kit::GstPortalStub stub;
    stub.answer(200, kit::taxpayer_json(kGstin, "Cancelled"));
    PortalSession s(stub.root());
    std::string png, error;
    // One call makes two requests, the search page and then the picture. The page has to come
    // first because its answer sets the sid cookie that the picture request carries.
    fetch_captcha(s, png, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(png, kit::tiny_png());
    GstinDetails d;
    fetch_taxpayer(s, kGstin, "abc12", d);

    const auto page = stub.seen("searchtp");
    const auto captcha = stub.seen("captcha?rnd=");
    const auto query = stub.seen("api/search/taxpayerDetails");
    ASSERT_EQ(page.size(), 1u);
    ASSERT_EQ(captcha.size(), 1u);
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(page[0].header("Accept"), "text/html,*/*");
    // The jar starts empty, so the first request of a session carries no cookie.
    EXPECT_EQ(page[0].header("Cookie"), "");
    EXPECT_EQ(captcha[0].header("Accept"), "image/png,image/*,*/*");
    EXPECT_EQ(captcha[0].header("Cookie"), "sid=S1");
    EXPECT_EQ(captcha[0].header("Referer"), stub.root() + "searchtp");
    EXPECT_EQ(query[0].method, "POST");
    // The picture's answer added cap to the jar. It is sent ahead of sid although it arrived
    // later, so the expected text does not follow the order of arrival.
    EXPECT_EQ(query[0].header("Cookie"), "cap=C1; sid=S1");
    EXPECT_EQ(query[0].header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(query[0].header("Accept"), "application/json, text/plain, */*");
    // Compared as exact text, so the order of the keys and the absence of blanks count too.
    EXPECT_EQ(query[0].body, "{\"gstin\":\"" + kGstin + "\",\"captcha\":\"abc12\"}");

    EXPECT_EQ(d.gstin, kGstin);
    EXPECT_EQ(d.legal_name, "Ramesh Kumar");
    EXPECT_EQ(d.trade_name, "Kumar Fans");
    EXPECT_EQ(d.status, "Cancelled");
    EXPECT_EQ(d.taxpayer_type, "Regular");
    EXPECT_EQ(d.constitution, "Proprietorship");
    EXPECT_EQ(d.registration_date, "01/07/2017");
    // "Tower" and "mg road" are inside what came before them.
    EXPECT_EQ(d.address, "12, Shree Tower, MG Road, Near Park");
    EXPECT_EQ(d.city, "Jaipur");
    EXPECT_EQ(d.district, "Jaipur");
    EXPECT_EQ(d.state, "Rajasthan");
    EXPECT_EQ(d.pin, "302001");
}

TEST(GstPortal, CaptchaFailures)
{
    struct Row {
        const char* id;
        int status;
        std::string body;
        std::string want;
    };
    // Row 1 is shorter than the eight-byte PNG signature and is reported as an outage even with
    // status 200. Row 2 sends a good picture, so only the status can refuse it. Row 4 starts as a
    // good PNG and passes the limit by just that picture's length, which leaves size as the only
    // reason.
    const std::vector<Row> rows = {
        {"1 seven bytes", 200, "1234567", "GST portal is not answering (error 200) - it may be down for maintenance"},
        {"2 status 503", 503, kit::tiny_png(), "GST portal is not answering (error 503) - it may be down for maintenance"},
        {"3 not a PNG", 200, "\xFF\xD8\xFF\xE0 JFIF picture",
         "GST portal sent a captcha that is not a picture this program shows"},
        {"4 over 1 MiB", 200, kit::tiny_png() + std::string(gst_captcha_max_bytes, 'x'),
         "GST portal sent a captcha picture too large to show"},
        {"5 a huge picture's header", 200, [] {
             std::string p = kit::tiny_png();
             // A PNG has 8 signature bytes, then 4 of length and 4 of chunk type, so the width
             // starts at byte 16, highest byte first. Changing that byte turns a width of 8 into
             // 2130706440, which must be refused from the header.
             p[16] = '\x7f';  // width 0x7f000008
             return p;
         }(),
         "GST portal sent a captcha that is not a picture this program shows"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        kit::GstPortalStub stub;
        stub.captcha(r.status, r.body);
        PortalSession s(stub.root());
        std::string png, error;
        fetch_captcha(s, png, error);
        EXPECT_EQ(error, r.want);
        EXPECT_EQ(png, "");
    }
    // Nothing listens on this port, so the connection itself fails and the message differs from
    // that for a portal that answers with an error.
    PortalSession nobody("http://127.0.0.1:" + std::to_string(kit::closed_loopback_port()) + "/services/");
    std::string png, error;
    fetch_captcha(nobody, png, error);
    EXPECT_EQ(error, "GST portal not reachable (cannot connect)");
}

TEST(GstPortal, QueryAnswers)
{
    struct Row {
        const char* id;
        int status;
        std::string body;
        std::string want;
    };
    // Shared by the rows where status 200 comes with a body that is not exactly one JSON value;
    // these count as an outage, not as missing details.
    const std::string bad200 = "GST portal answered with error 200 - it may be down for maintenance, try later";
    // The error code is looked at before the details (row 1) and even under status 400 (row 3).
    // For an unknown code the portal's message is shown, or the code itself when the message is
    // empty (rows 4 and 5). The answer's GSTIN must be the one asked for, letter case aside (rows
    // 10 and 12). An empty want means the query succeeds.
    const std::vector<Row> rows = {
        {"1 wrong captcha wins over details", 200, "{\"errorCode\":\"SWEB_9000\",\"lgnm\":\"X\"}",
         "The captcha does not match - type the new one"},
        {"2 no taxpayer", 200, "{\"errorCode\":\"SWEB_9035\"}", "No taxpayer is registered with this GSTIN/UIN"},
        {"3 no taxpayer FO8000", 400, "{\"errorCode\":\"FO8000\"}", "No taxpayer is registered with this GSTIN/UIN"},
        {"4 other code, no message", 200, "{\"errorCode\":\"X1\",\"message\":\"\"}", "GST portal: X1"},
        {"5 other code with message", 200, "{\"errorCode\":\"X1\",\"message\":\"Try later\"}", "GST portal: Try later"},
        {"6 empty object", 200, "{}", "GST portal sent no details for this GSTIN/UIN"},
        {"7 HTML page", 502, "<html>down</html>",
         "GST portal answered with error 502 - it may be down for maintenance, try later"},
        {"8 empty body", 200, "", bad200},
        {"9 text after the value", 200, "{} {}", bad200},
        {"10 another GSTIN", 200, kit::taxpayer_json("27AABCK1234F1Z5"),
         "GST portal answered about another GSTIN/UIN (27AABCK1234F1Z5)"},
        {"11 over 256 KiB", 200, "{\"lgnm\":\"" + std::string(gst_answer_max_bytes, 'a') + "\"}",
         "GST portal sent an answer too large to read"},
        {"12 same GSTIN in small letters", 200, kit::taxpayer_json("08aabck1234f1z5"), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        kit::GstPortalStub stub;
        stub.answer(r.status, r.body);
        EXPECT_EQ(query_error(stub), r.want);
    }
    PortalSession nobody("http://127.0.0.1:" + std::to_string(kit::closed_loopback_port()) + "/services/");
    GstinDetails d;
    try {
        fetch_taxpayer(nobody, kGstin, "x", d);
        // Without this, a call that returned normally would let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "GST portal not reachable (cannot connect)");
    }
}

TEST(GstPortal, ReadingTheDetails)
{
    struct Row {
        const char* id;
        std::string gstin, body;
        // A pointer to member lets each row name the one field it checks.
        std::string GstinDetails::*field;
        std::string want;
    };
    const std::string g25 = "25AAAAA0000A1Z5";
    // The state comes from the address if its name can be read, otherwise from the GSTIN's first
    // two digits, and stays empty when neither is known (rows 2 to 4). Row 1 passes because a
    // blank name still counts as details, unlike an empty object. In row 6 "MG Road" holds the
    // earlier "MG" and is kept; only a part already contained in what precedes it is dropped.
    // Blanks are trimmed from the address but not from the status.
    const std::vector<Row> rows = {
        {"1 blank legal name passes", kGstin, "{\"lgnm\":\"   \"}", &GstinDetails::legal_name, ""},
        {"2 state in other words", kGstin, "{\"lgnm\":\"A\",\"pradr\":{\"addr\":{\"stcd\":\"Jammu and Kashmir\"}}}",
         &GstinDetails::state, "Jammu & Kashmir"},
        {"3 state from the GSTIN", g25, "{\"lgnm\":\"A\"}", &GstinDetails::state,
         "Dadra & Nagar Haveli and Daman & Diu"},
        {"4 no state at all", "99AAAAA0000A1Z5", "{\"lgnm\":\"A\",\"pradr\":{\"addr\":{\"stcd\":\"Atlantis\"}}}",
         &GstinDetails::state, ""},
        {"5 address from adr", kGstin, "{\"lgnm\":\"A\",\"pradr\":{\"adr\":\"  Plot 4, Kota \"}}",
         &GstinDetails::address, "Plot 4, Kota"},
        {"6 a part holding an earlier one is kept", kGstin,
         "{\"lgnm\":\"A\",\"pradr\":{\"addr\":{\"st\":\"MG\",\"loc\":\"MG Road\"}}}", &GstinDetails::address,
         "MG, MG Road"},
        {"7 gstin missing takes the one sent", kGstin, "{\"tradeNam\":\"T\"}", &GstinDetails::gstin, kGstin},
        {"8 a number reads as its text", kGstin, "{\"lgnm\":\"A\",\"pradr\":{\"addr\":{\"pncd\":302001}}}",
         &GstinDetails::pin, "302001"},
        {"9 status untrimmed", kGstin, "{\"lgnm\":\"A\",\"sts\":\" Active \"}", &GstinDetails::status, " Active "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        kit::GstPortalStub stub;
        stub.answer(200, r.body);
        PortalSession s(stub.root());
        GstinDetails d;
        fetch_taxpayer(s, r.gstin, "c", d);
        EXPECT_EQ(d.*r.field, r.want);
    }
}

}
