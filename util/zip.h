// Reading ZIP archives through their central directory: the container of an
// .xlsx workbook. Stored and deflated entries are unpacked in memory; the
// messages name the Excel workbook, the only archive the system reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "util/inflate.h"

// Every stored or deflated entry, by name (bytewise order). A name that occurs
// twice keeps its later entry; entries of other methods, or lying outside the
// archive, are left out. Zip64 archives are read. Errors throw
// std::runtime_error: "Not an Excel (.xlsx) file", "Not an Excel (.xlsx) file
// (save it as Excel Workbook)", "damaged Excel file" (also for an entry whose
// CRC-32 does not match, or entries that together read more bytes than the
// archive holds), or the inflate error of an entry. All entries together may
// unpack to at most limit bytes ("damaged file (too large)").
std::map<std::string, std::string> unzip(std::string_view archive, std::size_t limit = inflate_limit);

// One stored or deflated entry as the central directory gives it.
struct ZipPart {
    std::string name{};
    unsigned method = 0;        // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t data = 0;     // offset of its bytes in the archive
    std::uint64_t csize = 0;    // bytes in the archive
    std::uint64_t usize = 0;    // unpacked size the directory claims
};

// The entries of those names (a name that occurs twice: its later entry), without
// unpacking anything; the errors of unzip about the archive itself.
std::map<std::string, ZipPart> zip_find(std::string_view archive, const std::set<std::string>& names);
// Unpacks one entry, handing its bytes to sink in pieces of about a megabyte, so only a
// piece is held at a time; at most limit bytes ("damaged file (too large)"), and
// "damaged Excel file" when its CRC-32 does not match (after the last piece).
void unzip_stream(std::string_view archive, const ZipPart& part, std::size_t limit,
                  const std::function<void(std::string_view)>& sink);
