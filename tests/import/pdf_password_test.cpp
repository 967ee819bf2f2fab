// The password primitives: the revision 5/6 hash, the user-key check of
// revisions 2 to 4, and the AES padding rules.
#include <gtest/gtest.h>

#include <string>

#include "import/pdf/decrypt.h"
#include "import/pdf/password.h"

using namespace pdf;

TEST(PdfPassword, Primitives)
{
    EXPECT_EQ(password_hash_r6("secret", "saltsalt", "", false), sha256("secretsaltsalt"));
    const std::string h6 = password_hash_r6("secret", "saltsalt", "", true);
    EXPECT_EQ(h6.size(), 32u);
    EXPECT_NE(h6, sha256("secretsaltsalt"));
    EXPECT_EQ(h6, password_hash_r6("secret", "saltsalt", "", true));
    EXPECT_NE(h6, password_hash_r6("secret", "saltsalt", std::string(48, 'u'), true));

    EXPECT_EQ(rc4("key", rc4("key", "data")), "data");
    EXPECT_EQ(rc4("", "data"), "data");

    // Padding: a last byte from 1 to 16 (not past the length) drops that many bytes.
    const std::string key(16, 'k'), iv(16, 'i');
    struct Case {
        const char* id;
        std::string plain;
        std::string want;
    };
    const Case cases[] = {
        {"pad 4", std::string(12, 'a') + std::string(4, '\x04'), std::string(12, 'a')},
        {"pad 16", std::string(16, '\x10'), ""},
        {"pad 0", std::string(15, 'a') + '\0', std::string(15, 'a') + '\0'},
        {"pad 17", std::string(15, 'a') + '\x11', std::string(15, 'a') + '\x11'},
        {"others not compared", std::string(14, 'a') + "x\x02", std::string(14, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(aes_cbc_decrypt(key, iv, aes_cbc_encrypt(key, iv, c.plain), true), c.want);
    }
    // 40 bytes: two blocks, the last 8 bytes ignored.
    const std::string two = aes_cbc_encrypt(key, iv, std::string(32, 'z'));
    EXPECT_EQ(aes_cbc_decrypt(key, iv, two + "12345678", false), std::string(32, 'z'));
    EXPECT_EQ(aes_cbc_decrypt(key, iv.substr(0, 8), two, false), "");
}

TEST(PdfPassword, UserKeyCheck)
{
    const std::string key = "\x01\x02\x03\x04\x05";
    const std::string id0 = "0123456789abcdef";
    // Revision 2: the padding under the key.
    const std::string u2 = rc4(key, password_padding);
    EXPECT_TRUE(user_key_ok(2, u2, id0, key));
    EXPECT_FALSE(user_key_ok(2, u2, id0, "\x01\x02\x03\x04\x06"));
    // Revision 3: twenty RC4 passes over MD5(padding, ID); only 16 bytes compared.
    std::string x = rc4(key, md5(std::string(password_padding) + id0));
    for (int i = 1; i <= 19; ++i) {
        std::string k = key;
        for (char& c : k) c = static_cast<char>(c ^ i);
        x = rc4(k, x);
    }
    EXPECT_TRUE(user_key_ok(3, x + std::string(16, '?'), id0, key));
    EXPECT_FALSE(user_key_ok(3, x, "other id", key));
    EXPECT_FALSE(user_key_ok(3, "short", id0, key));
}

TEST(PdfPassword, KeyLength)
{
    // Revision 2 keys are 5 bytes, revision 3 with Length 128 16 bytes.
    HandlerValues h;
    h.r = 2;
    h.o = std::string(32, 'o');
    h.key_length = 5;
    EXPECT_EQ(file_key(h, "pw").size(), 5u);
    h.r = 3;
    h.key_length = 16;
    EXPECT_EQ(file_key(h, "pw").size(), 16u);
    EXPECT_NE(file_key(h, "pw"), file_key(h, "pw2"));
    // The messages never hold the password.
    NeedPassword none(false), wrong(true);
    EXPECT_STREQ(none.what(), "This PDF has a password");
    EXPECT_FALSE(none.password_given);
    EXPECT_STREQ(wrong.what(), "The password is not correct");
    EXPECT_TRUE(wrong.password_given);
}
