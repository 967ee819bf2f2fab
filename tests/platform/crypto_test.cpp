// The digests and ciphers against their published vectors: RFC 1321 (MD5),
// FIPS 180-4 "abc" and "" (SHA-2), RFC 6229 (RC4), NIST SP 800-38A F.2 (AES-CBC).
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto.h"
#include "tests/kit/hex.h"

using kit::hex;
using kit::unhex;

// Each input is hashed and its digest compared as lowercase hex text, 32 digits for 16 bytes. A
// change in how hex prints would therefore fail these checks as surely as a wrong digest.
TEST(Crypto, Md5Rfc1321)
{
    struct Case {
        const char* input;
        const char* digest;
    };
    // The lengths cross MD5's 64-byte block edge. The 62-character input leaves no room in its
    // block for the padding byte and the 8-byte length, so a second block is needed, and the
    // 80-character input fills one block and runs into another.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        // Names the input in a failure message, since all the cases share one comparison line.
        SCOPED_TRACE(c.input);
        EXPECT_EQ(hex(plat::md5(c.input)), c.digest);
    }
}

TEST(Crypto, Sha2Fips180)
{
    // For both inputs the message, its padding and its length fit in one block, so these checks
    // cover padding and the final output but not the chaining of several blocks.
    EXPECT_EQ(hex(plat::sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(plat::sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(plat::sha384("")),
              "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b");
    EXPECT_EQ(hex(plat::sha384("abc")),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
    // The two adjacent literals join into one string of 128 hex digits, the 64 bytes of the
    // digest.
    EXPECT_EQ(hex(plat::sha512("")),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
              "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    EXPECT_EQ(hex(plat::sha512("abc")),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
}

// RFC 6229: the key stream (RC4 of zeros) at offsets 0, 240 and 4080.
TEST(Crypto, Arcfour6229)
{
    // Each expected value is 64 hex digits, that is 32 bytes of key stream starting at the named
    // byte offset.
    struct Case {
        const char* key;
        const char* at0;
        const char* at240;
        const char* at4080;
    };
    // The keys are 5, 16 and 32 bytes long, so the key schedule is tried with keys that repeat
    // many times over its 256 steps.
    const Case cases[] = {
        {"0102030405", "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919",
         "28cb1132c96ce286421dcaadb8b69eae1cfcf62b03eddb641d77dfcf7f8d8c93",
         "068326a2118416d21f9d04b2cd1ca050ff25b58995996707e51fbdf08b34d875"},
        {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c",
         "065902e4b620f6cc36c8589f66432f2bd39d566bc6bce3010768151549f3873f",
         "ff38265c1642c1abe8d3c2fe5e572bf8a36a4c301ae8ac13610ccbc12256cacc"},
        {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",
         "eaa6bd25880bf93d3f5d1e4ca2611d91cfa45c9f7e714b54bdfa80027cb14380",
         "114ae344ded71b35f2e60febad727fd802e1e7056b0f623900496422943e97b6",
         "a13a7c79c7e119b5ab0296ab28c300b9f3e4c0a2e02d1d01f7f0a74618af2b48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // XOR with zero bytes leaves the key stream itself. The length is 4112 because the last
        // sample starts at byte 4080 and takes 32 bytes. The string is built from a count, as a
        // literal would end at its first zero byte.
        std::string stream = hex(plat::arcfour(unhex(c.key), std::string(4112, '\0')));
        EXPECT_EQ(stream.substr(0, 64), c.at0);
        // Positions in hex text are twice the byte offsets: byte 240 is digit 480 and byte 4080 is
        // digit 8160.
        EXPECT_EQ(stream.substr(480, 64), c.at240);
        EXPECT_EQ(stream.substr(8160, 64), c.at4080);
    }
    // An empty key leaves the data unchanged; the key schedule would have no byte to take.
    EXPECT_EQ(plat::arcfour("", "plain"), "plain");
    // Encrypting and decrypting are the same XOR, so applying the function twice with one key
    // gives the text back.
    EXPECT_EQ(plat::arcfour("k", plat::arcfour("k", "round trip")), "round trip");
}

// NIST SP 800-38A F.2.1 to F.2.6: CBC with 128, 192 and 256-bit keys, both ways.
TEST(Crypto, AesCbcSp800_38a)
{
    const std::string iv = unhex("000102030405060708090a0b0c0d0e0f");
    // The plaintext is 64 bytes, four whole AES blocks, so chaining from block to block is covered
    // too.
    const std::string plain = unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        const char* key;
        const char* cipher;
    };
    // Keys of 16, 24 and 32 bytes. The functions get no separate size argument, so the key's
    // length alone has to select the variant.
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string key = unhex(c.key);
        // The ciphertext is as long as the plaintext, 64 bytes each: no padding block is added.
        EXPECT_EQ(hex(plat::aes_cbc_encrypt(key, iv, plain)), c.cipher);
        EXPECT_EQ(plat::aes_cbc_decrypt(key, iv, unhex(c.cipher)), plain);
        // A trailing partial block is ignored.
        EXPECT_EQ(plat::aes_cbc_decrypt(key, iv, unhex(c.cipher).substr(0, 40)), plain.substr(0, 32));
    }
    const std::string key = unhex(cases[0].key);
    // An IV or key of the wrong length gives an empty result. Here the IV is one byte short; the
    // next checks use an empty IV and a 15-byte key.
    EXPECT_EQ(plat::aes_cbc_decrypt(key, iv.substr(0, 15), unhex(cases[0].cipher)), "");
    EXPECT_EQ(plat::aes_cbc_encrypt(key, "", plain), "");
    EXPECT_EQ(plat::aes_cbc_decrypt(key.substr(0, 15), iv, unhex(cases[0].cipher)), "");
    // Five bytes hold no whole block, so nothing is left to decrypt.
    EXPECT_EQ(plat::aes_cbc_decrypt(key, iv, "short"), "");
}
