// Small helpers of everything that writes a file for the user or prints the
// company's name: writing a file whole, the time stamp and safe name of
// exported files, opening a file with its program, the XML and JSON escapes,
// the two number formats of the GST files, and the name printed on documents.
#pragma once
#include <string>
#include <string_view>

class Books;

// Writes the bytes to path, making missing folders first. The bytes go to a
// temporary file beside it, which replaces path only when every byte and the
// close succeeded; otherwise it is removed and "Cannot write " + path +
// " (is it open in another program?)" is raised, the old file left as it was.
void write_file_utf8(const std::string& path, const std::string& bytes);

// The local date and time now as "%Y%m%d-%H%M%S".
std::string file_time_stamp();

// Every byte that is not an ASCII letter, digit or "-" made "_".
std::string safe_file_name(std::string_view text);

// Opens the file with the program the desktop associates with its type.
void shell_open(const std::string& path);

// "&", "<", ">" and '"' as entities; control bytes other than tab, line feed
// and carriage return dropped (XML cannot hold them); all else unchanged.
std::string xml_escape(std::string_view text);

// A JSON string's inside: '"' and "\" escaped, line feed, carriage return,
// tab, backspace and form feed as \n \r \t \b \f, other bytes below 0x20 as \u00XX.
std::string json_text_escape(std::string_view text);

// Rupees rounded to paise (halves away from zero) with two decimals.
std::string format_money(double rupees);
// The number with two decimals, no rounding step of its own.
std::string format_2dp(double v);

// The company's mailing name as stored when it is not blank, else its name.
std::string company_print_name(const Books& books);
