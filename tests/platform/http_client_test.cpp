// http_request's texts and tally_post's bytes, against a server of the test's own
// on 127.0.0.1. No request leaves the loopback address; the one name lookup asks
// for a name in the reserved ".invalid" domain.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/http_client.h"
#include "tests/kit/loopback_http.h"
#include "tests/kit/tempdir.h"

#include <filesystem>

namespace {

// Picks the server's behaviour from the path, so one server can play every case. "/slow" holds its
// answer back for 8000 ms, "/hangup" closes without answering, and a path not named here gets the
// good envelope.
kit::LoopbackAnswer answer_by_path(const kit::SeenRequest& r)
{
    if (r.target == "/missing") return {kit::http_response(404, "not here")};
    if (r.target == "/slow") return {kit::http_response(200, "late"), 8000};
    if (r.target == "/hangup") return {{}, 0, true};
    // Announces 104857600 bytes but sends four, so a refusal has to come from the declared length
    // and not from bytes received.
    if (r.target == "/huge") return {"HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\nzzzz"};
    if (r.target == "/fail") return {kit::http_response(500, "Tally broke")};
    return {kit::http_response(200, "<ENVELOPE>ok</ENVELOPE>")};
}

TEST(HttpRequest, StatusBodyAndErrorTexts)
{
    kit::LoopbackHttp server(answer_by_path);
    std::string closed = "http://127.0.0.1:" + std::to_string(kit::closed_loopback_port()) + "/";
    struct Case {
        const char* id;
        std::string url;
        int32_t receive_ms;
        int32_t status;
        std::string body, error;
    };
    // An HTTP error counts as an answer: 404 keeps its status and body and has no error text. When
    // no answer came, the status is 0 and the text gives the reason. An answer that is too large
    // keeps its status 200 but loses its body.
    const Case cases[] = {
        {"1.1 ok", server.url("/"), 5000, 200, "<ENVELOPE>ok</ENVELOPE>", ""},
        {"1.2 http error is no error", server.url("/missing"), 5000, 404, "not here", ""},
        {"1.3 closed port", closed, 5000, 0, "", "cannot connect"},
        {"1.4 silent server", server.url("/slow"), 700, 0, "", "timed out"},
        {"1.5 hang up", server.url("/hangup"), 5000, 0, "", "connection dropped"},
        {"1.6 too large", server.url("/huge"), 5000, 200, "", "reply too large"},
        {"1.7 no scheme", "127.0.0.1:" + std::to_string(server.port()) + "/", 5000, 0, "", "bad address"},
        {"1.8 malformed", "http://[127.0.0.1/", 5000, 0, "", "bad address"},
        {"1.9 unknown name", "http://nonexistent.invalid/", 5000, 0, "", "no internet / name not resolved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The last argument limits the wait for an answer; 700 ms against the server's 8000 makes
        // the silent case time out quickly.
        HttpResult r = http_request("GET", c.url, {}, {}, c.receive_ms);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(HttpRequest, ErrorCodeTexts)
{
    // Five codes have a text of their own. Others, zero and negative ones included, are put into a
    // general text with their number, so no code gives an empty message.
    const std::pair<int32_t, const char*> cases[] = {
        {12002, "timed out"},
        {12007, "no internet / name not resolved"},
        {12029, "cannot connect"},
        {12030, "connection dropped"},
        {12175, "secure connection failed"},
        {12038, "network error 12038"},
        {0, "network error 0"},
        {-5, "network error -5"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(http_error_text(code), text) << code;
}

TEST(TallyPost, SendsUtf16LittleEndianWithItsContentType)
{
    kit::LoopbackHttp server(answer_by_path);
    // "₹" is one UTF-16 unit, the musical G clef a surrogate pair.
    std::u16string xml = u"<ENVELOPE>₹ 𝄞</ENVELOPE>";
    kit::TempDir dir;
    // This address has no path and uses the name localhost, while the second call passes a full
    // URL with an empty document. Both must reach the server as proper requests.
    tally_post("http://localhost:" + std::to_string(server.port()), xml, dir.file("a"));
    EXPECT_EQ(kit::read_file(dir.file("a")), "<ENVELOPE>ok</ENVELOPE>");
    tally_post(server.url("/"), u"", dir.file("b"));
    EXPECT_EQ(kit::read_file(dir.file("b")), "<ENVELOPE>ok</ENVELOPE>");
    // The saved answer can be read and written by its owner and by nobody else.
    EXPECT_EQ(std::filesystem::status(dir.file("a")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    auto seen = server.seen();
    // Stops the test here if a request is missing, as the checks below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    std::string want;
    // Builds the expected bytes by hand, low byte first, whatever the byte order of the machine:
    // "<" is 0x003C and becomes 3C 00, the rupee sign 0x20B9 becomes B9 20. Each half of the
    // surrogate pair is written as a unit of its own.
    for (char16_t u : xml) {
        want += static_cast<char>(u & 0xFF);
        want += static_cast<char>(u >> 8);
    }
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, want);
    // The length 4 is given because the text holds zero bytes, which would otherwise end it after
    // the first character.
    EXPECT_EQ(seen[0].body.substr(0, 4), std::string("<\0E\0", 4)) << "little-endian, no byte-order mark";
    // The opening tag has ten characters of two bytes each, so the rupee sign starts at byte 20.
    EXPECT_EQ(seen[0].body.substr(20, 2), "\xb9\x20") << "U+20B9 low byte first";
    EXPECT_EQ(seen[0].header("Content-Type"), "text/xml;charset=utf-16");
    EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + std::to_string(server.port())) << "localhost goes to 127.0.0.1";
    EXPECT_EQ(seen[1].body, "");
    EXPECT_EQ(seen[1].header("Content-Length"), "0");
    EXPECT_EQ(seen[1].header("Content-Type"), "text/xml;charset=utf-16");
}

// A whole company's masters can be far larger than other replies: they go to the file as
// they arrive, past the cap of replies held in memory; one byte over the cap given is
// refused and leaves no file, and an existing file is never written over.
TEST(TallyPost, SavesLargeAnswersAndRefusesOverTheCap)
{
    // The tags add 21 characters, so the answer is just over the cap for replies held in memory.
    const std::string big = "<ENVELOPE>" + std::string(http_max_reply, 'x') + "</ENVELOPE>";
    // The handler refers to big without copying it. big is declared before the server and so
    // outlives it.
    kit::LoopbackHttp server([&big](const kit::SeenRequest& r) {
        return kit::LoopbackAnswer{kit::http_response(200, r.target == "/small" ? std::string(1000, 'y') : big)};
    });
    kit::TempDir dir;
    tally_post(server.url("/"), u"<ENVELOPE/>", dir.file("big"));
    EXPECT_EQ(std::filesystem::file_size(dir.file("big")), big.size());

    // The cap is inclusive: 1000 bytes pass a cap of 1000, and 999 below is one too few.
    tally_post(server.url("/small"), u"<ENVELOPE/>", dir.file("at-cap"), 1000);
    EXPECT_EQ(std::filesystem::file_size(dir.file("at-cap")), 1000u);
    const std::pair<uint64_t, std::string> caps[] = {
        {999, "Tally's answer is larger than 999 bytes, too large to import. Nothing of it was imported."},
        {512, "Tally's answer is larger than 512 bytes, too large to import. Nothing of it was imported."},
    };
    for (const auto& [cap, message] : caps) {
        try {
            tally_post(server.url("/small"), u"<ENVELOPE/>", dir.file("over"), cap);
            // Reached when no exception was thrown; without it a call that wrongly succeeds would
            // pass unnoticed.
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        // Also keeps the next round honest, since a file left here would make that call fail for
        // another reason.
        EXPECT_FALSE(std::filesystem::exists(dir.file("over")));
    }
    // The file still exists from the check at the cap. No cap is passed here, so the refusal must
    // come from the file and not from the size.
    try {
        tally_post(server.url("/small"), u"<ENVELOPE/>", dir.file("at-cap"));
        ADD_FAILURE() << "an existing file written over";
    } catch (const std::runtime_error& e) {
        // Compares the start of the message and leaves its ending open; a position of 0 means that
        // it begins with this text.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write " + dir.file("at-cap"), 0), 0u) << e.what();
    }
    EXPECT_EQ(std::filesystem::file_size(dir.file("at-cap")), 1000u);
}

TEST(TallyPost, FailuresRaiseTheirMessages)
{
    kit::LoopbackHttp server(answer_by_path);
    std::string closed = "http://localhost:" + std::to_string(kit::closed_loopback_port());
    // Unlike http_request, which hands a 404 back as an answer, tally_post raises an error for it.
    // The first message repeats the address just as the caller gave it.
    const std::pair<std::string, std::string> cases[] = {
        {closed, "Tally is not answering at " + closed +
                     " (cannot connect). Open Tally with the company loaded, and in Tally press F1 > Settings > "
                     "Connectivity: set 'TallyPrime acts as' Server, port 9000."},
        {server.url("/fail"), "Tally answered with error 500"},
        {server.url("/missing"), "Tally answered with error 404"},
    };
    kit::TempDir dir;
    for (const auto& [url, message] : cases) {
        SCOPED_TRACE(url);
        try {
            tally_post(url, u"<ENVELOPE/>", dir.file("answer"));
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        // An error page must not be left on disk, where it could pass for Tally's answer.
        EXPECT_FALSE(std::filesystem::exists(dir.file("answer")));
    }
}

}
