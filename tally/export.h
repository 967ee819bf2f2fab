// The company written as two Tally import files: its masters ("All Masters") and its
// vouchers ("Vouchers"), for Tally's Import > Masters and Import > Transactions. Each
// master and voucher is one record with the action Create in its own TALLYMESSAGE;
// records are written to the sink as they are made, so only one is held at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class Books;
class TallySink;

// Groups, units, stock groups, godowns, cost centres, ledgers, stock items and voucher
// types; reserved groups and ledgers, "Main Location", units no item uses and voucher
// types named like their base are left out. Parents come before their children.
void write_tally_masters(Books& books, std::string_view company, TallySink& out);
std::string tally_masters_xml(Books& books, std::string_view company);

// Told as the vouchers file is written: the vouchers read so far and in all (0 of the total
// once counted, then after each voucher). Answering false stops the writing.
using TallyExportProgress = std::function<bool(int64_t done, int64_t total)>;

// The vouchers dated from `from` to `to` (0: no end), in date then id order, each written as
// it is read from the books. False when `progress` stopped it (the file is then not whole).
bool write_tally_vouchers(Books& books, std::string_view company, int32_t from, int32_t to, TallySink& out,
                          const TallyExportProgress& progress = {});
std::string tally_vouchers_xml(Books& books, std::string_view company, int32_t from, int32_t to);

// The company name with every byte but an ASCII letter or digit made "_".
std::string tally_file_base(std::string_view company);
// Writes base + "-Masters.xml" and base + "-Vouchers.xml" (every voucher) into the folder,
// made when missing, each under a temporary name first: both appear under their names once
// both are whole. False when `progress` stopped it; then neither file is written and no
// temporary is left. Raises "Cannot write " + path; a whole masters file stays after the
// vouchers file failed.
bool write_tally_files(Books& books, const std::string& company, const std::string& folder,
                       const TallyExportProgress& progress = {});
