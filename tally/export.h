// The company written as two Tally import files: its masters ("All Masters") and its
// vouchers ("Vouchers"), for Tally's Import > Masters and Import > Transactions. Each
// master and voucher is one record with the action Create in its own TALLYMESSAGE;
// records are written to the sink as they are made, so only one is held at a time.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class Books;
class TallySink;

// Groups, units, stock groups, godowns, cost centres, ledgers, stock items and voucher
// types; reserved groups and ledgers, "Main Location", units no item uses and voucher
// types named like their base are left out. Parents come before their children.
void write_tally_masters(Books& books, std::string_view company, TallySink& out);
std::string tally_masters_xml(Books& books, std::string_view company);

// The vouchers dated from `from` to `to` (0: no end), in date then id order.
void write_tally_vouchers(Books& books, std::string_view company, int32_t from, int32_t to, TallySink& out);
std::string tally_vouchers_xml(Books& books, std::string_view company, int32_t from, int32_t to);

// The company name with every byte but an ASCII letter or digit made "_".
std::string tally_file_base(std::string_view company);
// Writes base + "-Masters.xml", then base + "-Vouchers.xml" (every voucher) into the
// folder, made when missing; each file appears under its name only once whole. Raises
// "Cannot write " + path; a masters file written before a failure stays.
void write_tally_files(Books& books, const std::string& company, const std::string& folder);
