// Raw DEFLATE decoding (RFC 1951) without a compression library: the HSN/SAC
// resource, the entries of .xlsx workbooks and PDF streams go through here.
// A plain bit-by-bit canonical Huffman decoder, strict unless asked to be lenient.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Largest output one call may produce, and the most an archive may unpack in
// total: a hostile file fails with "damaged file (too large)" instead of
// exhausting memory.
inline constexpr std::size_t inflate_limit = std::size_t(256) << 20;

// Decodes one raw DEFLATE stream (no zlib or gzip wrapper), refusing what zlib
// refuses. The output is reserved at size_hint (4 times the input when 0),
// never beyond what the input can produce or a fixed cap.
// Errors throw std::runtime_error ("damaged file ..."); with lenient set, any
// error ends decoding and the bytes decoded so far are returned instead.
std::string inflate_raw(const unsigned char* data, std::size_t size, std::size_t size_hint, bool lenient,
                        std::size_t limit = inflate_limit);
std::string inflate_raw(std::string_view data, std::size_t size_hint, bool lenient,
                        std::size_t limit = inflate_limit);

// The same decoding with the output handed to sink in pieces (about a megabyte each) as
// it is made: only the last 32 KiB, which later copies may reach, are kept, so a stream
// of any size is read in bounded memory. At most limit bytes in all; strict.
void inflate_stream(const unsigned char* data, std::size_t size, std::size_t limit,
                    const std::function<void(std::string_view)>& sink);
