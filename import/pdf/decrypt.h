// Decryption of files protected by the standard security handler (revisions 2
// to 4 with RC4 or AES-128, 5 and 6 with AES-256): the password is checked as
// the user's, then as the owner's, the file key made, and each object's strings
// and streams decrypted as it is loaded. No password ever enters a message.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "import/pdf/document.h"

namespace pdf {

// The file cannot be opened with the password given: "This PDF has a password"
// when none was given, "The password is not correct" when one was.
struct NeedPassword : std::runtime_error {
    bool password_given;
    explicit NeedPassword(bool given)
        : std::runtime_error(given ? "The password is not correct" : "This PDF has a password"), password_given(given)
    {
    }
};

// The values of the encryption dictionary that the key is made from.
struct HandlerValues {
    int r = 2;
    std::string o, u;
    std::int32_t p = 0;
    int key_length = 5;
    bool encrypt_metadata = true;
    std::string id0;
};

// Reads the trailer's encryption dictionary, if any, and fills doc.crypt with the
// key the password opens; throws the certificate message or NeedPassword.
void setup_decryption(Document& doc, std::string_view password);
// The file key of revisions 2 to 4 for a password.
std::string file_key(const HandlerValues& h, std::string_view password);
// One string or stream of object num, generation gen.
std::string decrypt_string(const Document& doc, std::string_view data, int num, int gen);
// Every string inside obj, in place, unless strings are not encrypted.
void decrypt_strings(const Document& doc, Obj& obj, int num, int gen);

}
