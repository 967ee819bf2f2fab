// Password-protected files: one generated statement encrypted by qpdf with
// every revision of the standard security handler opens with its user and its
// owner password to the pages of the plain file; no password, a wrong one and
// certificate protection give their messages.
#include <gtest/gtest.h>

#include <string>

#include "import/pdf/page_text.h"
#include "tests/import/pdf_maker.h"
#include "tests/import/statement_files.h"

namespace {

// What reading gives: the pages' text, or the message with the password flag.
std::string outcome(const std::string& bytes, const std::string& password)
{
    // Handlers are tried in order, so the one for NeedPassword has to come first: behind the
    // general one it would never see an exception derived from std::exception, and the password
    // flag would be lost.
    try {
        return pdftest::pages_text(read_pdf(bytes, password));
    } catch (const pdf::NeedPassword& e) {
        // The suffix keeps apart a file read without a password and one read with a wrong
        // password, so a test checks the flag and the words in one comparison.
        return std::string(e.what()) + (e.password_given ? " (given)" : " (none)");
    } catch (const std::exception& e) {
        // Other failures come back as the bare message, so a text without a suffix also proves
        // that no NeedPassword was thrown.
        return e.what();
    }
}

}

TEST(PdfEncryption, QpdfRevisions)
{
    kit::TempDir dir;
    const std::string plain = pdftest::make_statement(dir, 60);
    // Every later check compares with this file's text, so the test stops here if it could not be
    // made.
    ASSERT_FALSE(plain.empty());
    const std::string want = pdftest::pages_text(read_pdf(plain, ""));
    // Without this a reader that finds no text at all would pass, as empty text would equal empty
    // text for every variant.
    ASSERT_NE(want.find("Narration"), std::string::npos);
    // qpdf reads the statement from disk, not from the string above, so make_statement has to run
    // first and leave it under this name.
    const std::string in = pdftest::quoted(dir.file("statement.pdf"));
    struct Variant {
        const char* id;
        const char* options;   // key length and options
    };
    // The key length alone does not settle the revision. At 128 bits AES or --force-V4 raises it
    // from 3 to 4, and at 256 bits --force-R5 lowers it from 6 to 5.
    const Variant variants[] = {
        {"R2 40", "40"},
        {"R3 128", "128 --use-aes=n"},
        {"R4 RC4", "128 --force-V4 --use-aes=n"},
        {"R4 AES", "128 --use-aes=y"},
        {"R4 AES clear metadata", "128 --use-aes=y --cleartext-metadata"},
        {"R5", "256 --force-R5"},
        {"R6", "256"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.id);
        const std::string out = dir.file("enc.pdf");
        // The options go between the owner password and the closing "--", as in "--encrypt u5er
        // 0wner 40 --". A failure ends the whole test, because enc.pdf is reused on each turn and
        // going on could read the previous variant's file.
        ASSERT_EQ(kit::run_tool(std::string("qpdf --allow-weak-crypto --encrypt u5er 0wner ") + v.options + " -- " + in +
                                " " + pdftest::quoted(out)),
                  0);
        const std::string bytes = kit::read_file(out);
        EXPECT_TRUE(pdf::is_encrypted(bytes));
        EXPECT_EQ(outcome(bytes, "u5er"), want);
        EXPECT_EQ(outcome(bytes, "0wner"), want);
        // An empty password counts as none given, so the flag must be unset here and set for the
        // wrong one below.
        EXPECT_EQ(outcome(bytes, ""), "This PDF has a password (none)");
        EXPECT_EQ(outcome(bytes, "wrong"), "The password is not correct (given)");
    }
    // An empty user password opens without one.
    for (const char* bits : {"40", "128 --use-aes=y", "256"}) {
        SCOPED_TRACE(bits);
        const std::string out = dir.file("open.pdf");
        // The quotes keep an empty argument in the command. Without them 0wner would become the
        // user password and the key length the owner password.
        ASSERT_EQ(kit::run_tool(std::string("qpdf --allow-weak-crypto --encrypt '' 0wner ") + bits + " -- " + in + " " +
                                pdftest::quoted(out)),
                  0);
        const std::string bytes = kit::read_file(out);
        EXPECT_EQ(outcome(bytes, ""), want);
        // The owner password must still be accepted where none is needed.
        EXPECT_EQ(outcome(bytes, "0wner"), want);
    }
    EXPECT_FALSE(pdf::is_encrypted(plain));
}

TEST(PdfEncryption, Certificates)
{
    // The page tree is empty because the result depends on the encryption dictionary alone.
    std::string pdf = pdftest::make_pdf(
        {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
            {3, "<< /Filter /Adobe.PubSec /SubFilter /adbe.pkcs7.s5 /V 4 /R 4 /Recipients [<3082>] >>"},
        },
        "/Encrypt 3 0 R /ID [<0102> <0102>]");
    EXPECT_TRUE(pdf::is_encrypted(pdf));
    EXPECT_EQ(outcome(pdf, ""), "This PDF is locked with a certificate - it cannot be read");
    // The text must match exactly, so a NeedPassword with its suffix would fail: no password can
    // help with such a file.
    EXPECT_EQ(outcome(pdf, "secret"), "This PDF is locked with a certificate - it cannot be read");
}

// Revisions and crypt filters the reader does not know are named as such, with
// or without a password; a known handler with a wrong password still asks for one.
TEST(PdfEncryption, UnknownRevisionsAndCryptFilters)
{
    // 64 hex digits make 32 bytes, all 0xAA for /O and all 0xBB for /U.
    const std::string o(64, 'A'), u(64, 'B');
    const std::string ou = " /O <" + o + "> /U <" + u + "> /P -4 ";
    // Makes a table with the single crypt filter StdCF. The /StmF and /StrF entries of a case then
    // choose a filter by name for streams and for strings.
    auto cf = [](const std::string& cfm) { return " /CF << /StdCF << /CFM /" + cfm + " /Length 16 >> >> "; };
    struct Case {
        const char* id;
        std::string dict;
        std::string want;
    };
    const std::string unknown = "This PDF uses an encryption this program cannot read";
    // Case 9 is the control. Cases 4, 5 and 7 differ from it only in the method and case 6 only in
    // the name after /StmF, so each of them fails for that one reason.
    const Case cases[] = {
        {"1 revision 7", "/V 5 /R 7" + cf("AESV3") + "/StmF /StdCF /StrF /StdCF", unknown},
        {"2 version 3", "/V 3 /R 3 /Length 128", unknown},
        {"3 revision 1", "/V 1 /R 1", unknown},
        {"4 an unknown method", "/V 4 /R 4" + cf("SM4") + "/StmF /StdCF /StrF /StdCF", unknown},
        {"5 method None", "/V 4 /R 4" + cf("None") + "/StmF /StdCF /StrF /StdCF", unknown},
        {"6 a filter that is not there", "/V 4 /R 4" + cf("AESV2") + "/StmF /Other /StrF /StdCF", unknown},
        {"7 AES-256 under revision 4", "/V 4 /R 4" + cf("AESV3") + "/StmF /StdCF /StrF /StdCF", unknown},
        {"8 AES-128 under revision 6", "/V 5 /R 6" + cf("AESV2") + "/StmF /StdCF /StrF /StdCF", unknown},
        {"9 known, no key", "/V 4 /R 4" + cf("AESV2") + "/StmF /StdCF /StrF /StdCF", "This PDF has a password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string pdf = pdftest::make_pdf(
            {
                {1, "<< /Type /Catalog /Pages 2 0 R >>"},
                {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                {3, "<< /Filter /Standard " + c.dict + ou + ">>"},
            },
            "/Encrypt 3 0 R /ID [<0102> <0102>]");
        // Only the start is compared, since case 9 ends in " (none)". A shorter message is taken
        // whole by substr and still fails.
        EXPECT_EQ(outcome(pdf, "").substr(0, c.want.size()), c.want);
        // Case 9 stays out, as a given password changes its message. For the others the match is
        // exact, so a suffix that the prefix check lets through fails here.
        if (c.want == unknown) {
            EXPECT_EQ(outcome(pdf, "secret"), unknown);
        }
    }
}
