// The bounds on the work one PDF file may cause. A crafted file can describe
// endless page trees, forms that draw themselves, streams that inflate without
// end or maps of millions of codes; every such path counts against these limits,
// and a file that passes a file-wide one is refused as a whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace pdf {

inline constexpr std::size_t max_file_size = std::size_t(256) << 20;            // the file itself
inline constexpr int max_nesting = 256;                                   // arrays and dictionaries inside each other
inline constexpr std::uint64_t max_stream_output = std::uint64_t(32) << 20;   // one stream, decoded (past it: too large)
inline constexpr std::uint64_t max_file_output = std::uint64_t(256) << 20;    // all decoding of one file
inline constexpr std::uint64_t max_operators = 10'000'000;                // content operators of one file
inline constexpr std::uint64_t max_pieces = 2'000'000;                    // text pieces of one file
inline constexpr std::uint64_t max_work = 200'000'000;                    // parser steps of one file
inline constexpr std::size_t max_font_codes = 1'000'000;                  // codes mapped (texts, widths) by a font
inline constexpr std::size_t max_items = 1'000'000;                       // elements of one array or dictionary
inline constexpr std::size_t max_xref_entries = 1'000'000;                // object numbers of one file
inline constexpr int max_xref_width = 8;                                  // bytes of one xref stream field
inline constexpr std::size_t max_loading = 64;                            // objects loading inside each other
inline constexpr std::size_t max_pages = 10'000;                          // pages: more than any statement runs to
inline constexpr std::uint64_t max_held = std::uint64_t(96) << 20;      // bytes held while a file is read (below)
inline constexpr std::size_t max_code_text = 512;                         // bytes of UTF-16 one code of a font stands for
inline constexpr std::uint64_t max_operand_parts = 65'536;                // objects inside the operands of one content operator or CMap block,
                                                                          // or inside one object read in passing
inline constexpr std::size_t max_page_content = std::size_t(32) << 20;    // decoded content of one page
inline constexpr std::uint64_t max_passing_text = std::uint64_t(32) << 20; // bytes of text one object read in passing (not kept) builds

// What is held while a file is read, as counted against max_held: each value
// or key of an object kept from the file, each entry of a font's maps, each
// piece of text, plus the bytes of their texts, counted as they are read; the
// slots of the xref table; and decoded data (a page's content, a form, an
// object or xref stream) while it is read.
inline constexpr std::uint64_t kept_cost = 256;
inline constexpr std::uint64_t map_entry_cost = 96;
inline constexpr std::uint64_t piece_cost = 96;

// Raised when a file-wide limit is passed; it ends the whole reading, through
// every place that otherwise treats a damaged part as absent.
struct TooLarge : std::runtime_error {
    TooLarge() : std::runtime_error("This PDF is too large to read") {}
};

static_assert(max_pages == 10'000, "the message names the limit");
// Raised as soon as the page tree says it has more than max_pages pages.
struct TooManyPages : std::runtime_error {
    TooManyPages() : std::runtime_error("This PDF has more pages than a bank statement runs to (at most 10,000)") {}
};

// Raised for a security handler, revision or crypt filter the reader does not
// know: no password would open it.
struct UnknownEncryption : std::runtime_error {
    UnknownEncryption() : std::runtime_error("This PDF uses an encryption this program cannot read") {}
};

// What one reading of one file has spent so far.
struct Budget {
    std::uint64_t output = 0;     // decoded bytes
    std::uint64_t operators = 0;  // content operators interpreted
    std::uint64_t pieces = 0;     // text pieces made
    std::uint64_t work = 0;       // objects parsed, plus bytes scanned / 32
    std::uint64_t held = 0;       // bytes held while the file is read, as counted above

    void add_output(std::uint64_t n)
    {
        output += n;
        if (output > max_file_output) throw TooLarge();
    }
    void add_work(std::uint64_t n)
    {
        work += n;
        if (work > max_work) throw TooLarge();
    }
    void add_held(std::uint64_t bytes)
    {
        held += bytes;
        if (held > max_held) throw TooLarge();
    }
    // What is left of max_held.
    std::uint64_t held_room() const { return held < max_held ? max_held - held : 0; }
};

// Bytes counted as held for as long as the guard lives: decoded data while it
// is read.
class HeldWhile {
public:
    explicit HeldWhile(Budget& budget, std::uint64_t bytes = 0) : budget_(budget) { add(bytes); }
    HeldWhile(const HeldWhile&) = delete;
    HeldWhile& operator=(const HeldWhile&) = delete;
    ~HeldWhile() { budget_.held -= bytes_; }
    void add(std::uint64_t bytes)
    {
        bytes_ += bytes;
        budget_.add_held(bytes);
    }
    // Counts bytes in all from now on.
    void set(std::uint64_t bytes)
    {
        if (bytes >= bytes_) {
            add(bytes - bytes_);
        } else {
            budget_.held -= bytes_ - bytes;
            bytes_ = bytes;
        }
    }

private:
    Budget& budget_;
    std::uint64_t bytes_ = 0;
};

// A double from a file as an integer: NaN gives 0, values out of range the
// nearest end, so no cast is ever undefined.
inline std::int64_t to_int(double v)
{
    if (!(v == v)) return 0;
    if (v >= 9.0e18) return INT64_C(9000000000000000000);
    if (v <= -9.0e18) return -INT64_C(9000000000000000000);
    return static_cast<std::int64_t>(v);
}

inline std::int32_t to_int32(double v)
{
    std::int64_t i = to_int(v);
    if (i > INT32_MAX) return INT32_MAX;
    if (i < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(i);
}

}
