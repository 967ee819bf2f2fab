// The text forms of the Tally import files this program writes: escaped values, money in
// Tally's sign convention (a debit negative), decimals, quantities and rates with their
// unit, one element, one record wrapped in its TALLYMESSAGE and the import envelope.
// Values are kept well-formed XML 1.0: control bytes other than tab, line feed and
// carriage return are left out, and bytes that are not UTF-8 become U+FFFD; the element
// values a caller passes unescaped (Tally's "&#4;" marker among them) go in as they are.
// The files are written through a `TallySink`, so a whole file never sits in memory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class Books;

std::string tally_xml_escape(std::string_view text);
// "-" for a debit (above 0), then rupees and two digits of paise: 12345 is "-123.45".
std::string tally_amount(int64_t paise);
// At most four decimals, trailing zeros and a trailing point removed: 2.00004 is "2".
std::string tally_decimal(double value);
// " 10 Nos": a blank, the quantity, a blank and the item's unit symbol (empty when none).
std::string tally_qty_unit(const Books& books, int64_t item, double qty);
// "250/Nos": the rate, "/" and the item's unit symbol.
std::string tally_rate_unit(const Books& books, int64_t item, double rate);
// "<TAG>value</TAG>" with the value unchanged.
std::string xml_element(std::string_view tag, std::string_view value);
// The record inside its TALLYMESSAGE, each of the three lines ended by a line feed.
std::string tally_message(std::string_view record);
// The whole file around the wrapped records: the head, the body, the tail.
std::string tally_envelope(std::string_view report, std::string_view company, std::string_view body);
std::string tally_envelope_head(std::string_view report, std::string_view company);
std::string_view tally_envelope_tail();

// Where a file's text goes, piece by piece.
class TallySink {
public:
    virtual ~TallySink() = default;
    virtual void put(std::string_view text) = 0;
};

class StringSink : public TallySink {
public:
    void put(std::string_view text) override { out.append(text); }
    std::string out;
};

// The file at `path`, written under a temporary name of this process's own
// ("<path>.part<pid>-<n>", which start-up removes once its process has ended) and renamed
// to its name by `commit` once whole. Opening or any write failing raises "Cannot write " + path; a file never
// committed is removed, so nothing is left under the final name.
class TallyFile : public TallySink {
public:
    explicit TallyFile(std::string path);
    ~TallyFile() override;
    TallyFile(const TallyFile&) = delete;
    TallyFile& operator=(const TallyFile&) = delete;

    void put(std::string_view text) override;
    void commit();

private:
    void flush();
    void fail();

    std::string m_path;
    std::string m_tmp;
    std::FILE* m_file = nullptr;
    std::string m_buffer;
};
