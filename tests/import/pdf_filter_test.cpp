// The stream filters, each on a few bytes, and the filter lists of stream
// dictionaries.
#include <gtest/gtest.h>

#include <string>

#include "import/pdf/filters.h"
#include "tests/import/pdf_maker.h"
#include "tests/import/zlib_data.h"

namespace {

using namespace pdf;

// Packs codes of the given widths, most significant bit first.
std::string pack_codes(const std::vector<std::pair<unsigned, int>>& codes)
{
    // For example {256, 9} and {65, 9} make the bits 100000000 001000001, which come out as 0x80,
    // 0x10 and, with the last two bits padded, 0x40.
    std::string out;
    unsigned long long buf = 0;
    int bits = 0;
    for (auto [code, width] : codes) {
        // A code must fit its width, or its upper bits would be mixed into the code before it.
        // Bits already written stay in buf, and the mask below cuts them off.
        buf = (buf << width) | code;
        bits += width;
        // Fewer than 8 bits are left after this loop, so buf has ample room for the next code.
        while (bits >= 8) {
            out += static_cast<char>((buf >> (bits - 8)) & 0xFF);
            bits -= 8;
        }
    }
    // The last bits move to the top of their byte and zeros fill the rest.
    if (bits) out += static_cast<char>((buf << (8 - bits)) & 0xFF);
    return out;
}

ObjPtr parse(const std::string& s)
{
    Lexer lex{s, 0, nullptr};
    return parse_object(lex);
}

// The decoded data of a stream with the dictionary entries given.
std::string decode(const std::string& dict_entries, const std::string& data)
{
    // This document has a header and no objects, so the entries given have to be direct values.
    Document doc("%PDF-1.7\n");
    ObjPtr o = parse("<< " + dict_entries + " >>");
    // The parser saw only a dictionary, so the stream is attached by hand. That way the data needs
    // no /Length and no stream keywords.
    o->has_stream = true;
    o->stream = data;
    return decode_stream(doc, o.get());
}

}

TEST(PdfFilters, SingleFilters)
{
    // One MiB is far above what these cases give, so only the case with its own limit of 100 can
    // reach a limit.
    const std::size_t big = 1 << 20;
    struct Case {
        const char* id;
        std::string got;
        std::string want;
    };
    // The decoders run while this table is built, before any trace is set. In LZW the first free
    // code is 258, so after A and B it names "AB", while right after a single A it is not defined
    // yet and means "AA". A run length byte of 0xFE repeats 257 - 254 = 3 times. The literal
    // "\x02" "abc" is split because a hex escape would swallow the letters after it.
    const Case cases[] = {
        {"a85 zeros", ascii85_decode("!!!!!", big), std::string(4, '\0')},
        {"a85 z", ascii85_decode("z", big), std::string(4, '\0')},
        {"a85 word", ascii85_decode("9jqo^~>", big), "Man "},
        {"a85 last group of four", ascii85_decode("9jqo~", big), "Man"},
        {"a85 last group of two", ascii85_decode("9`~", big), "M"},
        {"a85 single digit", ascii85_decode("9~", big), ""},
        {"a85 <~ start", ascii85_decode("<~87cURD]i,\"Ebo80~>", big), ""},
        {"a85 spaces", ascii85_decode("9jq o^\nBlb~>", big), "Man is"},
        {"hex pair", ascii_hex_decode("4 1 >"), "A"},
        {"hex odd", ascii_hex_decode("4 >"), "@"},
        {"hex junk", ascii_hex_decode("4x1y42"), "AB"},
        {"rle literal", run_length_decode(std::string("\x02" "abc\x80", 5), big), "abc"},
        {"rle repeat", run_length_decode(std::string("\xFE" "z", 2), big), "zzz"},
        {"rle cut", run_length_decode(std::string("\x05" "ab", 3), big), "ab"},
        {"lzw AB AB", lzw_decode(pack_codes({{256, 9}, {65, 9}, {66, 9}, {258, 9}, {257, 9}}), true, big), "ABAB"},
        {"lzw first code unknown", lzw_decode(pack_codes({{300, 9}, {65, 9}}), true, big), ""},
        {"lzw repeat of new code", lzw_decode(pack_codes({{65, 9}, {258, 9}, {257, 9}}), true, big), "AAA"},
        {"lzw cut", lzw_decode(pack_codes({{65, 9}, {66, 9}}), true, big), "AB"},
        {"flate zlib", flate_decode(pdftest::deflate("hello hello"), big), "hello hello"},
        {"flate raw", flate_decode(pdftest::deflate("raw data", false), big), "raw data"},
        {"flate damaged", flate_decode(pdftest::deflate(std::string(50, 'a') + "b").substr(0, 5), big).size() <= 51 ? "ok" : "", "ok"},
        {"flate past its limit is too large",
         [] {
             // The exception is caught here because it would otherwise end the test while the
             // table is being built. If nothing is thrown, the size shows up in the failure.
             try {
                 return std::to_string(flate_decode(pdftest::deflate(std::string(10000, 'x')), 100).size());
             } catch (const pdf::TooLarge& e) {
                 return std::string(e.what());
             }
         }(),
         "This PDF is too large to read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(PdfFilters, Predictors)
{
    // Two rows of a tag byte and four data bytes. Tag 2 adds the byte above, so the first row
    // gives ones and the second 1 + 1 = 2.
    const std::string rows("\x02\x01\x01\x01\x01\x02\x01\x01\x01\x01", 10);
    struct Case {
        const char* id;
        std::string params;
        std::string data;
        std::string want;
    };
    // Lengths are explicit since a zero byte would end a plain literal. Average: 2 + (0 + 4) / 2 =
    // 4, then 2 + (4 + 6) / 2 = 7. Paeth: 1 + 10 = 11, then 1 + 20 = 21, as the byte above is
    // nearest to 11 + 20 - 10. With two colours the left neighbour is two bytes back, so 3 + 1 = 4
    // and 4 + 2 = 6.
    const Case cases[] = {
        {"12 up", "<< /Predictor 12 /Columns 4 >>", rows, std::string("\x01\x01\x01\x01\x02\x02\x02\x02", 8)},
        {"2 unchanged", "<< /Predictor 2 /Columns 4 >>", rows, rows},
        {"none", "<< /Columns 4 >>", rows, rows},
        {"sub", "<< /Predictor 11 /Columns 3 >>", std::string("\x01\x05\x01\x01", 4), "\x05\x06\x07"},
        {"average", "<< /Predictor 13 /Columns 2 >>", std::string("\x00\x04\x06\x03\x02\x02", 6),
         std::string("\x04\x06\x04\x07", 4)},
        {"paeth", "<< /Predictor 14 /Columns 2 >>", std::string("\x00\x0A\x14\x04\x01\x01", 6),
         std::string("\x0A\x14\x0B\x15", 4)},
        {"partial row dropped", "<< /Predictor 12 /Columns 4 >>", rows.substr(0, 7), std::string(4, '\x01')},
        {"two colours", "<< /Predictor 11 /Columns 2 /Colors 2 /BitsPerComponent 8 >>",
         std::string("\x01\x01\x02\x03\x04", 5), std::string("\x01\x02\x04\x06", 4)},
        {"huge columns", "<< /Predictor 12 /Columns 2147483648 >>", rows, ""},
        {"indirect columns", "<< /Predictor 12 /Columns 4 0 R >>", rows, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The parsed object is a temporary that lasts to the end of this statement, long enough
        // for the raw pointer. No document is passed, so a reference such as 4 0 R cannot be
        // looked up and gives empty data.
        EXPECT_EQ(apply_predictor(c.data, parse(c.params).get()), c.want);
    }
    // A negative row length is an error for the caller.
    EXPECT_THROW(apply_predictor(rows, parse("<< /Predictor 12 /Columns -4 >>").get()), std::runtime_error);
}

TEST(PdfFilters, FilterLists)
{
    const std::string z = pdftest::deflate("text");
    struct Case {
        const char* id;
        std::string dict;
        std::string data;
        std::string want;
    };
    // Filters run in the order of the array. The null in /DecodeParms holds the place of the hex
    // filter, so that the predictor falls to the second one. An image filter such as DCTDecode
    // gives no data even after a step that worked, whereas a /Filter that is neither a name nor an
    // array leaves the data as it is.
    const Case cases[] = {
        {"no filter", "", "as is", "as is"},
        {"flate", "/Filter /FlateDecode", z, "text"},
        {"short names", "/Filter [/AHx /Fl]", "789c2b49ad280100046701c6>", "text"},
        {"hex then flate", "/Filter [/ASCIIHexDecode /FlateDecode]", "789c2b49ad280100046701c6>", "text"},
        {"then DCT", "/Filter [/FlateDecode /DCTDecode]", z, ""},
        {"crypt", "/Filter /Crypt", "as is", "as is"},
        {"params by position", "/Filter [/AHx /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 2 >>]",
         "789c6362640200000d0006>", std::string("\x01\x02", 2)},
        {"not a name skipped", "/Filter [1 /AHx]", "41>", "A"},
        {"filter of another kind", "/Filter 5", "as is", "as is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(decode(c.dict, c.data), c.want);
    }
}
