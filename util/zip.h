// Reading ZIP archives through their central directory: the container of an
// .xlsx workbook. Stored and deflated entries are unpacked in memory; the
// messages name the Excel workbook, the only archive the system reads.
#pragma once
#include <cstddef>
#include <map>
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
