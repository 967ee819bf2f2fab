// Stream filters: the stored data of a stream through its filters in order.
// FlateDecode and LZWDecode (with PNG predictors), ASCII85Decode,
// ASCIIHexDecode and RunLengthDecode are read; Crypt passes the data; any
// other filter (the image codecs) makes the whole stream empty. One stream
// decodes to at most max_stream_output bytes, a file to max_file_output.
#pragma once
#include <string>
#include <string_view>

#include "import/pdf/document.h"

namespace pdf {

std::string decode_stream(Document& doc, const Obj* stream);
// Undoes a PNG predictor (Predictor 10 and above) described by params; the
// bytes unchanged otherwise. Throws for parameters that make no sense.
std::string apply_predictor(std::string_view data, const Obj* params);

// The single filters, each producing at most limit bytes.
std::string flate_decode(std::string_view data, std::size_t limit);
std::string lzw_decode(std::string_view data, bool early_change, std::size_t limit);
std::string ascii85_decode(std::string_view data, std::size_t limit);
std::string ascii_hex_decode(std::string_view data);
std::string run_length_decode(std::string_view data, std::size_t limit);

}
