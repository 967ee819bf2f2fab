// Reading a company out of a running Tally: the exact request envelopes, the company list
// read from Tally's answer, and the whole import against a stub Tally that answers from a
// source company through our own writers, into a new company that then equals the source;
// a Tally that hangs up, answers a web page or an error, and the address in capitals; the
// answers saved to files and removed, and an answer over the cap that imports nothing.
#include "core/books.h"
#include "platform/http_client.h"
#include "tally/export.h"
#include "tally/live.h"
#include "tests/kit/company.h"
#include "tests/kit/stub_tally.h"
#include "tests/tally/export_fixture.h"
#include "util/utf16.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Lets UTF-16 requests be compared with plain literals and with the requests the stub recorded.
std::string utf8(const std::u16string& s) { return u16_to_utf8(s); }

// The envelopes are compared whole, so a change in the order of elements fails as surely as a
// changed value.
TEST(TallyLive, Requests)
{
    EXPECT_EQ(utf8(tally_companies_request()),
              "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>Collection</TYPE><ID>"
              "QVBCompanies</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>"
              "</STATICVARIABLES><TDL><TDLMESSAGE><COLLECTION NAME=\"QVBCompanies\"><TYPE>Company</TYPE><FETCH>NAME,"
              "STARTINGFROM,BOOKSFROM</FETCH></COLLECTION></TDLMESSAGE></TDL></DESC></BODY></ENVELOPE>");
    // The company's name must be escaped on its way into SVCURRENTCOMPANY: a raw & or < would
    // break the envelope.
    EXPECT_EQ(utf8(tally_masters_request("A & B <Co>")),
              "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>Data</TYPE><ID>List of "
              "Accounts</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>"
              "<SVCURRENTCOMPANY>A &amp; B &lt;Co&gt;</SVCURRENTCOMPANY><ACCOUNTTYPE>All Masters</ACCOUNTTYPE>"
              "</STATICVARIABLES></DESC></BODY></ENVELOPE>");
    EXPECT_EQ(utf8(tally_day_book_request("Demo", 20240401, 20240430)),
              "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>Data</TYPE><ID>Day Book"
              "</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>"
              "<SVCURRENTCOMPANY>Demo</SVCURRENTCOMPANY><SVFROMDATE>20240401</SVFROMDATE><SVTODATE>20240430</SVTODATE>"
              "</STATICVARIABLES></DESC></BODY></ENVELOPE>");
    // A character beyond 16 bits reaches Tally as one surrogate pair.
    EXPECT_NE(tally_masters_request("\xf0\x9f\x98\x80").find(u"\xD83D\xDE00"), std::u16string::npos);
}

TEST(TallyLive, CompanyList)
{
    // Five start tags must give three companies. The one with an empty name is dropped, and of
    // "None" and the unclosed "Cut" just one is kept.
    const auto list = parse_tally_companies(
        "<ENVELOPE><COMPANY NAME=\"A &amp; B &#38; C &quot;x&quot; & y\"><STARTINGFROM>20240401</STARTINGFROM>"
        "</COMPANY><COMPANY NAME=\"\"><BOOKSFROM>20240401</BOOKSFROM></COMPANY><COMPANY NAME=\"Demo\">"
        "<STARTINGFROM>1-Apr-2024</STARTINGFROM><BOOKSFROM>2024-04-15</BOOKSFROM></COMPANY><COMPANY NAME=\"None\">"
        "</COMPANY><COMPANY NAME=\"Cut\"></ENVELOPE>");
    ASSERT_EQ(list.size(), 3u);
    // The named entities &amp; and &quot; are decoded, while the numeric &#38; and the bare & stay
    // as they were sent.
    EXPECT_EQ(list[0].name, "A & B &#38; C \"x\" & y");
    EXPECT_EQ(list[0].starting_from, 20240401);
    // This company has no BOOKSFROM, so its books begin on its starting date.
    EXPECT_EQ(list[0].books_from, 20240401);
    EXPECT_EQ(list[1].name, "Demo");
    // "1-Apr-2024" is not taken as a date and gives 0, while "2024-04-15" below is. The fallback
    // does not work the other way: a missing start is not filled from BOOKSFROM.
    EXPECT_EQ(list[1].starting_from, 0);
    EXPECT_EQ(list[1].books_from, 20240415);
    EXPECT_EQ(list[2].books_from, 0);
    EXPECT_TRUE(parse_tally_companies("<ENVELOPE></ENVELOPE>").empty());
}

TEST(TallyLive, Address)
{
    EXPECT_EQ(tally_address("  localhost:9000 "), "http://localhost:9000");
    // A scheme in capitals must be recognised, or a second one would be put in front of it.
    EXPECT_EQ(tally_address("HTTP://127.0.0.1:9000"), "HTTP://127.0.0.1:9000");
    EXPECT_EQ(tally_address("http://h:9000"), "http://h:9000");
}

// A stub Tally answering from the fixture company, whose books begin on 1-Apr-26.
struct Source {
    kit::Company co{kit::company_info("A & B Co.")};
    // Declared after the company because its answers read that company's books: members are
    // destroyed in reverse order, so the stub goes first.
    std::unique_ptr<kit::StubTally> tally;
    Source()
    {
        tfx::fill(co);
        Books* b = &co.books();
        tally = std::make_unique<kit::StubTally>(kit::StubTallyBooks{
            "<ENVELOPE><COMPANY NAME=\"A &amp; B Co.\"><STARTINGFROM>20260401</STARTINGFROM><BOOKSFROM>20260401"
            "</BOOKSFROM></COMPANY></ENVELOPE>",
            [b] { return tally_masters_xml(*b, "A & B Co."); },
            [b](int32_t from, int32_t to) { return tally_vouchers_xml(*b, "A & B Co.", from, to); }});
    }
    // Gives the import the way to reach the stub. The address passes through tally_address as a
    // typed one would, and the function keeps its own copy of the URL, so it does not depend on
    // `typed`.
    TallyPost post(const std::string& typed) const
    {
        const std::string url = tally_address(typed);
        return [url](const std::u16string& request, const std::string& path) { tally_post(url, request, path); };
    }
};

// Follows the run from the company list to the finished copy. From 1 April to 15 June the stub
// must see five requests in this order: companies, masters, then April, May and the first half of
// June.
TEST(TallyLive, ImportsTheCompanyMonthByMonth)
{
    Source src;
    const TallyPost post = src.post("HTTP://127.0.0.1:" + std::to_string(src.tally->port()));
    const auto companies = tally_company_list(post, folder_of(src.co.db_path()));
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].name, "A & B Co.");

    kit::Company copy(kit::company_info("A & B Co."));
    std::vector<std::string> progress;
    const TallyImportResult r = tally_live_import(copy.books(), post, companies[0], 20260615,
                                                  [&](const std::string& s) { progress.push_back(s); },
                                                  TallyDates::FromTally);
    // The front of the list is read only when the check fails, that is, when there is an issue to
    // show.
    EXPECT_TRUE(r.issues.empty()) << r.issues.front();
    EXPECT_EQ(r.vouchers, 16);
    const std::vector<std::string> seen = src.tally->requests();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], utf8(tally_companies_request()));
    EXPECT_EQ(seen[1], utf8(tally_masters_request("A & B Co.")));
    EXPECT_EQ(seen[2], utf8(tally_day_book_request("A & B Co.", 20260401, 20260430)));
    EXPECT_EQ(seen[3], utf8(tally_day_book_request("A & B Co.", 20260501, 20260531)));
    // The last month is cut at the day given to the import, not asked to its end.
    EXPECT_EQ(seen[4], utf8(tally_day_book_request("A & B Co.", 20260601, 20260615)));
    EXPECT_EQ(progress.front(), "Reading masters from Tally...");
    // All 16 vouchers fall in April, so the count is already full when May is asked for.
    EXPECT_NE(std::find(progress.begin(), progress.end(), "Reading vouchers 1-May-26 to 31-May-26  (16 so far)"),
              progress.end());
    // The source may close only now, after the last request, since the stub answers from its
    // books.
    src.co.close();
    copy.close();
    EXPECT_EQ(tfx::dump(src.co.db_path()), tfx::dump(copy.db_path()));
}

// Only a company made for the run takes Tally's dates.
TEST(TallyLive, DatesOnlyForANewCompany)
{
    Source src;
    // The two dates differ from each other and from the 20260401 of the new company, so each check
    // shows which date went where: BOOKSFROM to books_from, STARTINGFROM to fy_from.
    tally_live::Company c{"A & B Co.", 20250401, 20250601};
    for (const TallyDates dates : {TallyDates::Keep, TallyDates::FromTally}) {
        kit::Company into(kit::company_info("Into"));
        tally_live_import(into.books(), src.post(src.tally->url()), c, 0, {}, dates);
        EXPECT_EQ(into.books().info.books_from, dates == TallyDates::Keep ? 20260401 : 20250601);
        EXPECT_EQ(into.books().info.fy_from, dates == TallyDates::Keep ? 20260401 : 20250401);
    }
}

// Each fault must stop the import at the request it hits, with a message that tells the user what
// went wrong.
TEST(TallyLive, ATallyThatFails)
{
    const struct {
        const char* what;
        kit::StubTally::Fault fault;
        // Counted from 1. The company list is not asked for in this test, so 1 is the masters, 2
        // is April and 4 is June, the third month.
        int at;
        // Only the start of the message is compared, as the address that follows changes with the
        // stub's port.
        std::string message;
    } cases[] = {
        {"hang-up in month 3", kit::StubTally::Fault::HangUp, 4, "Tally is not answering at "},
        {"a web page for the masters", kit::StubTally::Fault::Html, 1, kNotTallyXml},
        {"a web page in month 2", kit::StubTally::Fault::Html, 3, kNotTallyXml},
        {"error 500", kit::StubTally::Fault::Status500, 2, "Tally answered with error 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Source src;
        src.tally->fail_at(c.at, c.fault);
        kit::Company copy(kit::company_info("Copy"));
        tally_live::Company company{"A & B Co.", 20260401, 20260401};
        try {
            // The range runs over six months, so there are further requests the import could make
            // after the failing one.
            tally_live_import(copy.books(), src.post(src.tally->url()), company, 20260930, {});
            FAIL() << "no failure";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        // A count equal to `at` proves that the failing request was neither repeated nor followed
        // by another.
        EXPECT_EQ(src.tally->requests().size(), size_t(c.at));
    }
}

// Each answer is saved to a file in the company's folder and removed once read. A Day Book
// answer over the cap (a small one here, 1 GB in use) fails with its message: the masters
// before it stay, nothing of that month is imported and no file is left behind.
TEST(TallyLive, AnswersGoThroughFilesAndOneOverTheCapImportsNothing)
{
    Source src;
    const std::string url = src.tally->url();
    kit::Company copy(kit::company_info("Copy"));
    const std::string folder = folder_of(copy.db_path());
    std::vector<std::string> seen_files;
    // Stands between the import and tally_post to note where each answer is saved and to lower the
    // cap for one kind of request.
    const TallyPost post = [&](const std::u16string& request, const std::string& path) {
        seen_files.push_back(path);
        const bool day_book = utf8(request).find("<ID>Day Book</ID>") != std::string::npos;
        // The masters keep the normal cap, so they get through and the failure falls on the first
        // month.
        tally_post(url, request, path, day_book ? 512 : tally_max_reply);
    };
    tally_live::Company company{"A & B Co.", 20260401, 20260401};
    try {
        tally_live_import(copy.books(), post, company, 20260930, {});
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Tally's answer is larger than 512 bytes, too large to import. Nothing of it was imported.");
    }
    // The two files are the masters and April; a third would mean the import went on to May after
    // the failure.
    ASSERT_EQ(seen_files.size(), 2u);
    EXPECT_EQ(folder_of(seen_files[0]), folder);
    EXPECT_FALSE(copy.books().ledgers.empty());
    EXPECT_EQ(copy.scalar("SELECT COUNT(*) FROM vouchers"), 0);
    // The folder also holds the company's own database, so only names beginning with "tally-"
    // count as files left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("tally-", 0), std::string::npos) << entry.path();
}

}
