// SHA-256 and HMAC-SHA256 against the published vectors (FIPS 180-4 examples,
// RFC 4231) and against the block-size edges of the key and the padding.
#include <gtest/gtest.h>

#include <string>

#include "tests/kit/hex.h"
#include "util/sha256.h"

using kit::hex;
using kit::unhex;

TEST(Sha256, PublishedVectors)
{
    struct Case {
        const char* id;
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Padding edges: 55 bytes fit one block, 56 need two, 64 fill one exactly.
        {"55 bytes", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 bytes", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"64 bytes", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"zero byte", std::string(1, '\0'), "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string d = sha256(c.input);
        EXPECT_EQ(d.size(), 32u);
        EXPECT_EQ(hex(d), c.digest);
    }
}

TEST(Sha256, BlockAppliesOneCompression)
{
    // "abc" padded by hand into one block gives the digest as the state.
    unsigned char block[64] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    std::uint32_t st[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    sha256_block(st, block);
    EXPECT_EQ(st[0], 0xba7816bfu);
    EXPECT_EQ(st[7], 0xf20015adu);
}

TEST(HmacSha256, Rfc4231)
{
    struct Case {
        const char* id;
        std::string key;
        std::string data;
        const char* mac;
        std::size_t bytes;  // test case 5 compares a truncated output
    };
    const Case cases[] = {
        {"1", std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7", 32},
        {"2", "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843", 32},
        {"3", std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe", 32},
        {"4", unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b", 32},
        {"5", std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b", 16},
        {"6", std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54", 32},
        {"7", std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2", 32},
        {"empty key and message", "", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string mac = hmac_sha256(c.key, c.data);
        ASSERT_EQ(mac.size(), 32u);
        EXPECT_EQ(hex(mac).substr(0, 2 * c.bytes), c.mac);
    }
}

TEST(HmacSha256, KeyOfBlockSizeIsUsedAsItComes)
{
    // 64 bytes: used directly, so it differs from using its digest as the key.
    std::string k64(64, 'k');
    EXPECT_NE(hmac_sha256(k64, "m"), hmac_sha256(sha256(k64), "m"));
    // 65 bytes: hashed first, so it equals using its digest as the key.
    std::string k65(65, 'k');
    EXPECT_EQ(hmac_sha256(k65, "m"), hmac_sha256(sha256(k65), "m"));
    // Zero bytes are part of the key and the message.
    EXPECT_NE(hmac_sha256(std::string("a\0b", 3), "m"), hmac_sha256("a", "m"));
    EXPECT_NE(hmac_sha256("k", std::string("m\0", 2)), hmac_sha256("k", "m"));
}
