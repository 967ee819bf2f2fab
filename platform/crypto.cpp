// nettle behind plain byte-string functions.
#include "platform/crypto.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

namespace plat {

namespace {

const std::uint8_t* bytes(std::string_view s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// One body for all the digests: the nettle context and its three functions are template arguments,
// so each instance calls its algorithm directly. size must be that algorithm's digest size, as it
// sets both the length of the result and the bytes nettle writes.
template <class Ctx, void (*Init)(Ctx*), void (*Update)(Ctx*, std::size_t, const std::uint8_t*),
          void (*Digest)(Ctx*, std::size_t, std::uint8_t*)>
std::string digest(std::string_view data, std::size_t size)
{
    Ctx ctx;
    Init(&ctx);
    Update(&ctx, data.size(), bytes(data));
    std::string out(size, '\0');
    Digest(&ctx, size, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

// Runs one AES variant over data in one direction. Nothing is checked here: key must have exactly
// the length Ctx expects and iv at least 16 bytes, which aes_cbc() ensures.
template <class Ctx>
void cbc_run(std::string_view key, std::string_view iv, std::string_view data, std::string& out, bool encrypt,
             void (*set_enc)(Ctx*, const std::uint8_t*), void (*set_dec)(Ctx*, const std::uint8_t*),
             void (*enc)(const Ctx*, std::size_t, std::uint8_t*, const std::uint8_t*),
             void (*dec)(const Ctx*, std::size_t, std::uint8_t*, const std::uint8_t*))
{
    Ctx ctx;
    // nettle overwrites the chaining block as it goes, so it works on a copy and the caller's iv
    // stays intact.
    std::uint8_t chain[16];
    for (int i = 0; i < 16; ++i) chain[i] = static_cast<std::uint8_t>(iv[i]);
    // Rounds down to whole blocks: 37 bytes give 37 / 16 * 16 = 32, and the last 5 are dropped.
    std::size_t n = data.size() / 16 * 16;
    out.assign(n, '\0');
    if (n == 0) return;
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
    if (encrypt) {
        set_enc(&ctx, bytes(key));
        cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(enc), 16, chain, n, dst, bytes(data));
    } else {
        // Decrypting needs its own key schedule; one set up for encryption would give wrong
        // plaintext.
        set_dec(&ctx, bytes(key));
        cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(dec), 16, chain, n, dst, bytes(data));
    }
}

std::string aes_cbc(std::string_view key, std::string_view iv, std::string_view data, bool encrypt)
{
    std::string out;
    // cbc_run() reads iv[0] to iv[15] unchecked, so a shorter one must stop here.
    if (iv.size() < 16) return out;
    // The key length alone picks the variant, 24 bytes meaning AES-192; any other length falls
    // through with out still empty.
    switch (key.size()) {
    case 16:
        cbc_run<aes128_ctx>(key, iv, data, out, encrypt, aes128_set_encrypt_key, aes128_set_decrypt_key,
                            aes128_encrypt, aes128_decrypt);
        break;
    case 24:
        cbc_run<aes192_ctx>(key, iv, data, out, encrypt, aes192_set_encrypt_key, aes192_set_decrypt_key,
                            aes192_encrypt, aes192_decrypt);
        break;
    case 32:
        cbc_run<aes256_ctx>(key, iv, data, out, encrypt, aes256_set_encrypt_key, aes256_set_decrypt_key,
                            aes256_encrypt, aes256_decrypt);
        break;
    default:
        break;
    }
    return out;
}

}

std::string md5(std::string_view data)
{
    return digest<md5_ctx, md5_init, md5_update, md5_digest>(data, MD5_DIGEST_SIZE);
}

std::string sha256(std::string_view data)
{
    return digest<sha256_ctx, sha256_init, sha256_update, sha256_digest>(data, SHA256_DIGEST_SIZE);
}

std::string sha384(std::string_view data)
{
    return digest<sha384_ctx, sha384_init, sha384_update, sha384_digest>(data, SHA384_DIGEST_SIZE);
}

std::string sha512(std::string_view data)
{
    return digest<sha512_ctx, sha512_init, sha512_update, sha512_digest>(data, SHA512_DIGEST_SIZE);
}

std::string arcfour(std::string_view key, std::string_view data)
{
    // The key schedule repeats the key's bytes over its table, so it needs at least one.
    if (key.empty()) return std::string(data);
    if (key.size() > ARCFOUR_MAX_KEY_SIZE) key = key.substr(0, ARCFOUR_MAX_KEY_SIZE);
    // A fresh context restarts the key stream on every call: data split over two calls does not
    // give the same bytes as one call over the whole.
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), bytes(key));
    std::string out(data.size(), '\0');
    if (!data.empty()) arcfour_crypt(&ctx, data.size(), reinterpret_cast<std::uint8_t*>(out.data()), bytes(data));
    return out;
}

// The final chaining block is not handed back; to continue a message, pass the last ciphertext
// block as the next iv.
std::string aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data)
{
    return aes_cbc(key, iv, data, true);
}

std::string aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data)
{
    return aes_cbc(key, iv, data, false);
}

}
