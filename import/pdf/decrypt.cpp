// The standard security handler.
#include "import/pdf/decrypt.h"

#include <algorithm>

#include "import/pdf/password.h"

namespace pdf {

namespace {

// Works out the file key of an encrypted document from a password and decrypts its strings with
// it. setup_decryption reads the encryption dictionary, refuses schemes it does not know, and
// obtains the key through key_r4 or key_r6, which try the password as the user's and then as the
// owner's. The result lives in doc.crypt, which decrypt_string and decrypt_strings read, so setup
// has to succeed before either is called on an encrypted document.
std::string padded(std::string_view password)
{
    std::string p(password.substr(0, 32));
    p.append(password_padding.substr(0, 32 - p.size()));
    return p;
}

// Gives the key of one RC4 pass by mixing the pass number into every byte; pass 0 uses the key
// unchanged.
std::string xor_key(std::string_view key, int i)
{
    std::string k(key);
    for (char& c : k) c = static_cast<char>(c ^ i);
    return k;
}

// Revisions 2 to 4: the password as the user's, then as the owner's.
std::string key_r4(const HandlerValues& h, std::string_view password)
{
    std::string key = file_key(h, password);
    if (user_key_ok(h.r, h.u, h.id0, key)) return key;
    // The owner's password does not give the file key directly: its digest unlocks the user's
    // password held in O, and the file key is then made from that.
    std::string digest = md5(padded(password));
    if (h.r >= 3)
        for (int i = 0; i < 50; ++i) digest = md5(digest);
    // The cap at 16 matches the size of an MD5 digest.
    const std::string owner_key = digest.substr(0, static_cast<std::size_t>(std::min(h.key_length, 16)));
    std::string user = h.o.substr(0, 32);
    if (h.r == 2) {
        user = rc4(owner_key, user);
    } else {
        // The O entry was encrypted in twenty passes numbered 0 to 19, so they are undone from 19
        // down to 0; another order gives garbage.
        for (int i = 19; i >= 0; --i) user = rc4(xor_key(owner_key, i), user);
    }
    // The recovered text is already padded to 32 bytes, so the padding in file_key adds nothing to
    // it.
    key = file_key(h, user);
    if (user_key_ok(h.r, h.u, h.id0, key)) return key;
    // An empty key means that the password fits neither role; setup_decryption turns it into
    // NeedPassword.
    return {};
}

// Revisions 5 and 6.
std::string key_r6(const HandlerValues& h, std::string_view password, const Obj* oe, const Obj* ue)
{
    // These revisions use at most 127 bytes of a password.
    password = password.substr(0, 127);
    // U and O each hold a 32-byte hash, an 8-byte salt for checking the password and an 8-byte
    // salt for the key. Shorter entries would make the substr calls below throw or compare too
    // little.
    if (h.u.size() < 48 || h.o.size() < 48) return {};
    const bool r6 = h.r >= 6;
    const std::string zero_iv(16, '\0');
    std::string_view u(h.u), o(h.o);
    if (password_hash_r6(password, u.substr(32, 8), "", r6) == u.substr(0, 32) && ue && ue->kind == kind_string) {
        // The second salt, at offset 40, yields the key that unwraps the file key from UE; the
        // hash checked above is not reused.
        std::string k = password_hash_r6(password, u.substr(40, 8), "", r6);
        return aes_cbc_decrypt(k, zero_iv, std::string_view(ue->text).substr(0, 32), false);
    }
    // The owner's hashes also take in the first 48 bytes of U, both for the check and for the key.
    if (password_hash_r6(password, o.substr(32, 8), u.substr(0, 48), r6) == o.substr(0, 32) && oe &&
        oe->kind == kind_string) {
        std::string k = password_hash_r6(password, o.substr(40, 8), u.substr(0, 48), r6);
        return aes_cbc_decrypt(k, zero_iv, std::string_view(oe->text).substr(0, 32), false);
    }
    return {};
}

}

std::string file_key(const HandlerValues& h, std::string_view password)
{
    // The order of the parts is fixed by the format: padded password, O, permissions, file
    // identifier, then the metadata marker. Any change gives a different key.
    std::string in = padded(password);
    in += h.o.substr(0, 32);
    // The permissions go in as four bytes, lowest first: -4 becomes FC FF FF FF.
    for (int i = 0; i < 4; ++i) in += static_cast<char>((static_cast<std::uint32_t>(h.p) >> (8 * i)) & 0xFF);
    in += h.id0;
    if (h.r >= 4 && !h.encrypt_metadata) in.append(4, '\xFF');
    // The clamp keeps n within the 16 bytes of the digest.
    const std::size_t n = static_cast<std::size_t>(std::clamp(h.key_length, 0, 16));
    std::string digest = md5(in);
    // Each further round hashes only the first n bytes, unlike the owner's digest in key_r4, which
    // is hashed whole.
    if (h.r >= 3)
        for (int i = 0; i < 50; ++i) digest = md5(digest.substr(0, n));
    return digest.substr(0, n);
}

void setup_decryption(Document& doc, std::string_view password)
{
    Obj* raw = dict_get(doc.trailer.get(), "Encrypt");
    Obj* enc = resolve(doc, raw);
    // A document without an encryption dictionary returns here with doc.crypt unchanged.
    if (!enc || enc->kind != kind_dict) return;
    Encryption& c = doc.crypt;
    if (raw->kind == kind_ref) c.encrypt_num = raw->ref_num;
    if (lookup_text(doc, enc, "Filter") != "Standard")
        throw std::runtime_error("This PDF is locked with a certificate - it cannot be read");
    HandlerValues h;
    c.v = to_int32(lookup_number(doc, enc, "V", 0));
    c.r = h.r = to_int32(lookup_number(doc, enc, "R", 2));
    h.o = lookup_text(doc, enc, "O");
    h.u = lookup_text(doc, enc, "U");
    // The casts keep the low 32 bits, so permissions written as 4294967292 and as -4 come out the
    // same.
    h.p = static_cast<std::int32_t>(static_cast<std::uint32_t>(to_int(lookup_number(doc, enc, "P", 0))));
    // Length is given in bits and kept in bytes: 128 becomes 16. Version 1 always has 40-bit keys,
    // hence the 5 below.
    int length = to_int32(lookup_number(doc, enc, "Length", 40)) / 8;
    if (c.v == 1) length = 5;
    if (Obj* id = lookup(doc, doc.trailer.get(), "ID"); id && id->kind == kind_array && !id->items.empty()) {
        Obj* first = resolve(doc, id->items[0].get());
        if (first && first->kind == kind_string) h.id0 = first->text;
    }
    Obj* em = lookup(doc, enc, "EncryptMetadata");
    // Only an explicit false switches this off; a missing entry or one of another type counts as
    // true.
    h.encrypt_metadata = !(em && em->kind == kind_bool && em->number == 0);
    // Revisions 2 to 6 of the standard handler, with RC4 or AES crypt filters.
    if (h.r < 2 || h.r > 6 || c.v < 0 || c.v == 3 || c.v > 5 || (h.r >= 5) != (c.v == 5)) throw UnknownEncryption();
    if (c.v >= 4) {
        const std::string string_filter = lookup_text(doc, enc, "StrF"), stream_filter = lookup_text(doc, enc, "StmF");
        c.strings_plain = string_filter == "Identity";
        c.streams_plain = stream_filter == "Identity";
        Obj* cf = lookup(doc, enc, "CF");
        // The method of each filter named; both must be one the reader has.
        std::string method;
        for (const std::string& named : {string_filter, stream_filter}) {
            if (named == "Identity") continue;
            Obj* filter = cf && cf->kind == kind_dict ? lookup(doc, cf, named.empty() ? "StdCF" : named) : nullptr;
            if (!filter || filter->kind != kind_dict) throw UnknownEncryption();
            const std::string cfm = lookup_text(doc, filter, "CFM");
            if (cfm != "V2" && cfm != "AESV2" && cfm != "AESV3") throw UnknownEncryption();
            // The flags aes and aes256 serve strings and streams alike, so two filters with
            // different methods cannot be represented.
            if (!method.empty() && method != cfm) throw UnknownEncryption();
            method = cfm;
            if (dict_get(filter, "Length")) {
                int l = to_int32(lookup_number(doc, filter, "Length", 16));
                // Files write this length in bytes or in bits. Values up to 32 are taken as bytes,
                // larger ones as bits, so 16 and 128 both give 16.
                length = l <= 32 ? l : l / 8;
            }
        }
        c.aes = method == "AESV2";
        c.aes256 = method == "AESV3";
        // AESV3 belongs to revisions 5 and 6, and these accept no other method; a method left
        // empty means that both filters are Identity.
        if ((c.aes256 && h.r < 5) || (h.r >= 5 && !method.empty() && !c.aes256)) throw UnknownEncryption();
        if (length <= 4 && !c.aes && !c.aes256) length = 16;
    }
    h.key_length = length;
    c.key_length = length;
    std::string key;
    if (h.r >= 5) {
        // Set here as well because no method was read if both filters are Identity.
        c.aes256 = true;
        key = key_r6(h, password, lookup(doc, enc, "OE"), lookup(doc, enc, "UE"));
    } else {
        key = key_r4(h, password);
    }
    // The flag tells a wrong password from one not yet given.
    if (key.empty()) throw NeedPassword(!password.empty());
    c.file_key = key;
    // Set last, so a refused scheme or password does not mark the document as ready for
    // decryption.
    c.encrypted = true;
}

std::string decrypt_string(const Document& doc, std::string_view data, int num, int gen)
{
    const Encryption& c = doc.crypt;
    std::string key;
    // AES-256 uses the file key for every object; the older methods mix in the object and
    // generation numbers to get a key for each object.
    if (c.aes256) {
        key = c.file_key;
    } else {
        std::string in = c.file_key;
        for (int i = 0; i < 3; ++i) in += static_cast<char>((static_cast<std::uint32_t>(num) >> (8 * i)) & 0xFF);
        for (int i = 0; i < 2; ++i) in += static_cast<char>((static_cast<std::uint32_t>(gen) >> (8 * i)) & 0xFF);
        if (c.aes) in += "sAlT";
        // The object key is five bytes longer than the file key, up to 16: a 5-byte file key gives
        // 10 bytes.
        key = md5(in).substr(0, std::min<std::size_t>(16, c.file_key.size() + 5));
    }
    if (!c.aes && !c.aes256) return rc4(key, data);
    // AES data starts with a 16-byte initialisation vector followed by at least one 16-byte block;
    // anything shorter yields an empty string.
    if (data.size() < 32) return {};
    return aes_cbc_decrypt(key, data.substr(0, 16), data.substr(16), true);
}

// Strings are replaced in place, so this must run once per object: a second pass would scramble
// them again. Nested strings use num and gen of the enclosing object, which is why both pass down
// unchanged, and references are not followed.
void decrypt_strings(const Document& doc, Obj& obj, int num, int gen)
{
    if (doc.crypt.strings_plain) return;
    if (obj.kind == kind_string) {
        obj.text = decrypt_string(doc, obj.text, num, gen);
    } else if (obj.kind == kind_array) {
        for (auto& item : obj.items)
            if (item) decrypt_strings(doc, *item, num, gen);
    } else if (obj.kind == kind_dict) {
        for (auto& [key, value] : obj.dict)
            if (value) decrypt_strings(doc, *value, num, gen);
    }
}

}
