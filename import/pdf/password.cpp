// The standard security handler's digests and ciphers, over platform/crypto.
#include "import/pdf/password.h"

#include "platform/crypto.h"

namespace pdf {

const std::string_view password_padding("\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
                                        "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
                                        32);

std::string md5(std::string_view data) { return plat::md5(data); }
std::string sha256(std::string_view data) { return plat::sha256(data); }
std::string sha384(std::string_view data) { return plat::sha384(data); }
std::string sha512(std::string_view data) { return plat::sha512(data); }
std::string rc4(std::string_view key, std::string_view data) { return plat::arcfour(key, data); }

std::string aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data, bool remove_padding)
{
    std::string out = plat::aes_cbc_decrypt(key, iv, data);
    if (remove_padding && !out.empty()) {
        unsigned n = static_cast<unsigned char>(out.back());
        if (n >= 1 && n <= 16 && n <= out.size()) out.resize(out.size() - n);
    }
    return out;
}

std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data)
{
    return plat::aes_cbc_encrypt(key, iv, data);
}

// Revision 5 ends at the first digest; revision 6 puts it through at least 64 rounds, each
// replacing k with a digest of 32, 48 or 64 bytes.
std::string password_hash_r6(std::string_view password, std::string_view salt, std::string_view extra, bool revision6)
{
    std::string k = sha256(std::string(password) + std::string(salt) + std::string(extra));
    if (!revision6) return k;
    std::string k1;
    for (int round = 0;; ++round) {
        std::string one = std::string(password) + k + std::string(extra);
        k1.clear();
        k1.reserve(one.size() * 64);
        for (int i = 0; i < 64; ++i) k1 += one;
        // k holds at least 32 bytes here, enough for the AES key and the IV. The 64 repeats make
        // the length a multiple of 16, so no padding is needed.
        std::string e = aes_cbc_encrypt(std::string_view(k).substr(0, 16), std::string_view(k).substr(16, 16), k1);
        unsigned sum = 0;
        // 256 leaves 1 when divided by 3, so the byte sum has the same remainder as the 16 bytes
        // read as one big-endian number.
        for (int i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[i]);
        switch (sum % 3) {
        case 0: k = sha256(e); break;
        case 1: k = sha384(e); break;
        default: k = sha512(e); break;
        }
        // Rounds count from 0, so round 63 is the 64th and stops on a last byte of 32 or less; by
        // round 286 any byte ends the loop.
        if (round >= 63 && static_cast<int>(static_cast<unsigned char>(e.back())) < round - 30) break;
    }
    return k.substr(0, 32);
}

bool user_key_ok(int revision, std::string_view u, std::string_view id0, std::string_view key)
{
    if (revision == 2) {
        if (u.size() < 32) return false;
        return rc4(key, password_padding) == u.substr(0, 32);
    }
    if (u.size() < 16) return false;
    std::string x = rc4(key, md5(std::string(password_padding) + std::string(id0)));
    std::string k(key);
    for (int i = 1; i <= 19; ++i) {
        // Each pass alters the original key, not the previous k: a byte 0x5A becomes 0x5B in pass
        // 1 and 0x58 in pass 2.
        for (std::size_t j = 0; j < key.size(); ++j) k[j] = static_cast<char>(key[j] ^ i);
        x = rc4(k, x);
    }
    // Only 16 bytes are compared, the length of the MD5 digest that x carries through the 20 RC4
    // passes.
    return x.substr(0, 16) == u.substr(0, 16);
}

}
