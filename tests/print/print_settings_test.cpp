// The print settings: lookups and defaults, Base64, and storing a form's
// values including the logo's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/picture_file.h"
#include "print/print_settings.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

namespace {

// The picture is encoded first and then padded with zero bytes, so the result still begins as a
// JPEG while its length is exactly `size`. It is never cut: a size below the encoded length
// returns the longer encoded picture as it is.
std::string jpeg_of_size(size_t size)
{
    std::vector<uint32_t> px(8 * 6, 0x00336699);
    std::string bytes = plat::encode_jpeg(px.data(), 8, 6, 8 * 4, 90);
    if (bytes.size() < size)
        bytes.resize(size, '\0');  // trailing bytes after the picture's end
    return bytes;
}

std::string write(const kit::TempDir& dir, const std::string& name, const std::string& bytes)
{
    std::string path = dir.path() + "/" + name;
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the path is handed to a reader.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(PrintSettings, TableHasEveryOptionInFormOrder)
{
    const auto& t = print_option_table();
    // Asserted rather than expected, since front() and back() below need a table that is not
    // empty.
    ASSERT_EQ(t.size(), 49u);
    EXPECT_EQ(t.front().key, "logo");
    EXPECT_EQ(t.back().key, "rpt_printed");
    int right = 0;
    for (const PrintOption& o : t)
        right += o.column;
    EXPECT_EQ(right, 14);  // "words" to "copy3"
}

TEST(PrintSettings, LookupsAndDefaults)
{
    kit::Company co;
    Books& b = co.books();
    EXPECT_EQ(print_setting(b, "sign"), "Authorised Signatory");
    // A value stored empty counts as unset in both lookups: print_setting goes back to the
    // built-in caption and print_setting_or to the caller's fallback.
    b.meta_set("prt.sign", "");
    EXPECT_EQ(print_setting(b, "sign"), "Authorised Signatory");
    EXPECT_EQ(print_setting_or(b, "sign", "fallback"), "fallback");
    b.meta_set("prt.sign", "Proprietor");
    EXPECT_EQ(print_setting(b, "sign"), "Proprietor");

    struct Flag {
        const char* stored;
        bool on;
    };
    // The match is exact in case, so "yes" and "YES" are off. The empty value is on because
    // "words" then takes its default.
    for (Flag f : {Flag{"Yes", true}, Flag{"yes", false}, Flag{"YES", false}, Flag{"No", false}, Flag{"", true}}) {
        b.meta_set("prt.words", f.stored);
        EXPECT_EQ(print_flag(b, "words"), f.on) << f.stored;
    }
    EXPECT_EQ(print_setting(b, "no_such_key"), "");
    EXPECT_FALSE(print_flag(b, "no_such_key"));
    EXPECT_EQ(print_setting(b, "paper"), "A4");
    EXPECT_EQ(print_setting(b, "copy2"), "DUPLICATE FOR TRANSPORTER");
}

TEST(PrintSettings, Base64RoundTripsAndSkipsForeignCharacters)
{
    // Lengths 0 to 4 cover each remainder of a division by three, and so each amount of padding.
    // The last string needs its explicit length of 10, as a plain literal would end at its leading
    // zero byte.
    for (std::string s : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                          std::string("foob"), std::string("\0\xff\x10 binary", 10)}) {
        EXPECT_EQ(base64_decode(base64_encode(s)), s);
    }
    EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
    EXPECT_EQ(base64_decode("Zm9v\r\nYg =="), "foob");
}

TEST(PrintSettings, LogoFieldKeepsRemovesOrReadsAFile)
{
    struct Case {
        const char* field;
        LogoChoice::Kind kind;
        const char* path;
    };
    // Outer blanks go and "none" matches in any case. Quotes are stripped only as a pair, so a
    // lone quote stays as the path itself.
    const Case cases[] = {
        {"", LogoChoice::keep, ""},          {"(kept)", LogoChoice::keep, ""},
        {"  NoNe ", LogoChoice::remove, ""}, {"none", LogoChoice::remove, ""},
        {"\"/a b/logo.png\"", LogoChoice::file, "/a b/logo.png"},
        {" /x/logo.jpg ", LogoChoice::file, "/x/logo.jpg"},
        {"\"", LogoChoice::file, "\""},
    };
    for (const Case& c : cases) {
        LogoChoice l = logo_choice(c.field);
        EXPECT_EQ(l.kind, c.kind) << c.field;
        EXPECT_EQ(l.path, c.path) << c.field;
    }
}

TEST(PrintSettings, StoringTheLogoChecksSizeAndPicture)
{
    kit::Company co;
    kit::TempDir dir;
    Books& b = co.books();
    std::map<std::string, std::string> v;

    // 2097152 is 2 x 1024 x 1024, the largest size accepted; over.jpg below has one byte more and
    // is refused.
    std::string exact = jpeg_of_size(2097152);
    v["logo"] = "\"" + write(dir, "exact.jpg", exact) + "\"";
    store_print_settings(b, "invoice", v);
    EXPECT_EQ(print_logo(b), exact);
    // Switching logo_show off hides the logo but keeps the stored picture: after "Yes" the loop
    // below still reads it back.
    b.meta_set("prt.logo_show", "No");
    EXPECT_EQ(print_logo(b), "");
    b.meta_set("prt.logo_show", "Yes");

    struct Refused {
        std::string path;
        std::string message;
    };
    std::string over = write(dir, "over.jpg", jpeg_of_size(2097153));
    std::string text = write(dir, "notes.txt", "this is no picture");
    std::string missing = dir.path() + "/missing.png";
    // A FIFO with no writer would block a plain open for ever.
    std::string fifo = dir.path() + "/logo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A PNG header of 5000 x 10 pixels.
    std::string wide("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\0\x0a\x08\x06\0\0\0\0\0\0\0", 33);
    // From here `wide` holds the path, no longer the bytes. The file ends after the header, so its
    // width of 5000 (0x1388), above 4096, has to be refused without any picture data to decode.
    wide = write(dir, "wide.png", wide);
    for (const Refused& r : {Refused{over, "Logo file is larger than 2 MB; use a smaller picture"},
                             Refused{text, "The logo file is not a PNG or JPEG picture: " + text},
                             Refused{missing, "Cannot open the logo file: " + missing},
                             Refused{fifo, "The logo file is not a regular file: " + fifo},
                             Refused{dir.path(), "The logo file is not a regular file: " + dir.path()},
                             Refused{wide, "The logo picture is too large (more than 4096 pixels wide or high); "
                                           "use a smaller picture: " + wide}}) {
        v["logo"] = r.path;
        // A title goes along with each bad logo, so the checks after the catch can tell whether a
        // refusal leaves part of the form stored.
        v["title"] = "Should not be stored";
        try {
            store_print_settings(b, "invoice", v);
            ADD_FAILURE() << r.path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), r.message);
        }
        EXPECT_EQ(print_logo(b), exact) << "a refused logo keeps the old one";
        EXPECT_EQ(print_setting(b, "title"), "") << "nothing of the form is stored";
    }
    // The assignment replaces the whole map, so the form now carries just these two values.
    v = {{"logo", "(kept)"}, {"title", "  Retail Invoice \t"}};
    store_print_settings(b, "invoice", v);
    EXPECT_EQ(print_logo(b), exact);
    EXPECT_EQ(b.meta_get("prt.title", ""), "Retail Invoice");
    v["logo"] = "NONE";
    store_print_settings(b, "invoice", v);
    // The fallback "x" tells a missing key from an empty value: removing the logo stores an empty
    // one. "sign" is not in the map at all and is stored empty too.
    EXPECT_EQ(b.meta_get("prt.logo", "x"), "");
    EXPECT_EQ(b.meta_get("prt.sign", "unset"), "") << "an emptied caption is stored empty";
    EXPECT_EQ(print_setting(b, "sign"), "Authorised Signatory");
}

TEST(PrintSettings, StoringNeedsTheRightToAlterTheCompany)
{
    kit::Company co;
    Books& b = co.books();
    // Other permissions pass, so the test holds only if storing asks for "alter_company", and does
    // so before the account number is written.
    b.perm_check = [](const std::string& perm) {
        if (perm == "alter_company")
            throw std::runtime_error("Your role (Viewer) cannot alter the company in this company");
    };
    std::map<std::string, std::string> v{{"bank_acno", "000111222"}};
    EXPECT_THROW(store_print_settings(b, "bank", v), std::runtime_error);
    EXPECT_EQ(b.meta_get("prt.bank_acno", ""), "");
}

}
