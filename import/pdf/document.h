// One open PDF file: its cross-reference data and trailer, objects loaded on
// demand (from the file or from object streams) into a cache, a guard against
// objects that need themselves, and the repair of a damaged file by a scan for
// object headers. What cannot be read becomes an absent object; only a file
// without any trailer is refused.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "import/pdf/object.h"

namespace pdf {

struct XrefEntry {
    std::uint32_t type = 0;     // 0 free, 1 at an offset, 2 in an object stream
    std::uint64_t offset = 0;
    std::uint32_t stream = 0;
    std::uint32_t index = 0;
};

// The cross-reference entries by object number, in an open-addressing table of
// 16 bytes a slot at most half full: a million objects cost 32 MB.
class XrefTable {
public:
    // The entry of that number; false when it has none.
    bool find(int num, XrefEntry& out) const;
    bool count(int num) const;
    // Adds the entry unless the number already has one.
    void add(int num, const XrefEntry& e);
    // Adds the entry, or replaces the one the number has.
    void set(int num, const XrefEntry& e);
    std::size_t size() const { return used_; }
    // The bytes its slots take.
    std::size_t bytes() const { return slots_.capacity() * sizeof(Slot); }
    bool empty() const { return used_ == 0; }
    void clear();
    // The numbers that have entries, ascending.
    std::vector<int> numbers() const;

private:
    struct Slot {
        std::int32_t num = -1;      // -1: empty
        std::uint32_t type = 0;
        std::uint64_t where = 0;    // the offset, or the stream and index
    };
    std::size_t slot_of(int num) const;
    void grow();
    void put(int num, const XrefEntry& e, bool replace);
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// The encryption state set once after the cross-reference data is read.
struct Encryption {
    bool encrypted = false;
    int v = 0;
    int r = 0;
    std::string file_key;
    bool aes = false;
    bool aes256 = false;
    bool strings_plain = false;
    bool streams_plain = false;
    int encrypt_num = -1;
    int key_length = 5;
};

struct Font;

struct Document {
    std::string owned;        // the file, when the document was given it to keep
    std::string_view bytes;   // the file: owned, or the caller's (which outlives the document)
    XrefTable xref;
    std::map<int, ObjPtr> cache;
    ObjPtr trailer;
    std::set<int> busy;
    Encryption crypt;
    Budget budget;
    std::uint64_t xref_held = 0;   // the bytes of the xref table counted as held
    std::map<const Obj*, std::shared_ptr<Font>> fonts;   // each font dictionary's font, built once

    // A file the caller keeps is read where it lies, not copied.
    explicit Document(const std::string& data) : bytes(data) {}
    explicit Document(std::string&& data) : owned(std::move(data)), bytes(owned) {}
    explicit Document(const char* data) : owned(data), bytes(owned) {}
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    // The object with that number, from the cache or loaded now (decrypted);
    // empty when it is absent, damaged or already being loaded.
    ObjPtr get_object(int num);
    // A lexer over the file, reading in passing: its lists and texts are bounded.
    Lexer lexer(std::uint64_t pos)
    {
        Lexer lex{bytes, pos, &budget};
        lex.part_limit = max_operand_parts;
        return lex;
    }
};

// The indirect object whose header starts at offset (not decrypted). With a
// build depth of 1 a dictionary's arrays and dictionaries are skipped, so its
// plain entries are read without building its lists; kept counts the object
// against the budget of objects the document holds.
ObjPtr read_object_at(Document& doc, std::uint64_t offset, int* num = nullptr, int* gen = nullptr,
                      int build_depth = max_nesting, bool kept = false);
// Follows references, at most 32 steps.
Obj* resolve(Document& doc, Obj* obj);
Obj* lookup(Document& doc, const Obj* dict, std::string_view key);
std::string lookup_text(Document& doc, const Obj* dict, std::string_view key);
double lookup_number(Document& doc, const Obj* dict, std::string_view key, double fallback);

// Reads the cross-reference data and trailer, repairing when needed; throws
// "This is not a PDF file, or it is damaged" when no trailer is found.
void load_xref(Document& doc);
void read_xref_section(Document& doc, std::uint64_t offset, std::set<std::uint64_t>& visited);
void rebuild_xref(Document& doc);

// Whether the file has an encryption dictionary; false for what cannot be read.
bool is_encrypted(const std::string& bytes);

}
