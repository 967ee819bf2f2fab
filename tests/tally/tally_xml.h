// Tally XML for the tests, written by hand in Tally's export envelope, and its three
// encodings as Tally files come: UTF-16LE with and without the byte-order mark, UTF-8.
#pragma once
#include "util/utf16.h"

#include <string>
#include <vector>

namespace tx {

// The envelope around TALLYMESSAGE blocks, one block per piece.
inline std::string envelope(const std::vector<std::string>& messages)
{
    std::string s = "<ENVELOPE>\r\n <HEADER>\r\n  <TALLYREQUEST>Import Data</TALLYREQUEST>\r\n </HEADER>\r\n"
                    " <BODY>\r\n  <IMPORTDATA>\r\n   <REQUESTDESC>\r\n    <REPORTNAME>All Masters</REPORTNAME>\r\n"
                    "   </REQUESTDESC>\r\n   <REQUESTDATA>\r\n";
    // Each message goes in as it stands, with nothing escaped, so callers pass finished XML. Two
    // strings give two TALLYMESSAGE blocks; one string may hold several masters or vouchers, which
    // then share a block.
    for (const std::string& m : messages)
        s += "    <TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\r\n" + m + "\r\n    </TALLYMESSAGE>\r\n";
    s += "   </REQUESTDATA>\r\n  </IMPORTDATA>\r\n </BODY>\r\n</ENVELOPE>\r\n";
    return s;
}

// Writes every UTF-16 unit low byte first, whatever the byte order of the machine: "A" becomes 41
// 00. With mark, FF FE comes first.
inline std::string utf16le(const std::string& utf8, bool mark)
{
    std::string out = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t u : utf8_to_u16(utf8)) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

struct Encoding {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    std::string (*bytes)(const std::string&);
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid.
inline const std::vector<Encoding>& encodings()
{
    static const std::vector<Encoding> all = {
        {"UTF-16LE with mark", [](const std::string& s) { return utf16le(s, true); }},
        {"UTF-16LE without mark", [](const std::string& s) { return utf16le(s, false); }},
        {"UTF-8", [](const std::string& s) { return s; }},
    };
    return all;
}

inline std::string ledger(const std::string& name, const std::string& parent, const std::string& extra = "")
{
    return "<LEDGER NAME=\"" + name + "\" ACTION=\"Create\"><NAME.LIST><NAME>" + name + "</NAME></NAME.LIST><PARENT>" +
           parent + "</PARENT>" + extra + "</LEDGER>";
}

// The sign of the amount sets ISDEEMEDPOSITIVE: "-50.00" gives Yes and "50.00" gives No. Only the
// first character is looked at, so the minus must come before anything else.
inline std::string entry(const std::string& ledger, const std::string& amount, const std::string& extra = "")
{
    return "<ALLLEDGERENTRIES.LIST><LEDGERNAME>" + ledger + "</LEDGERNAME><ISDEEMEDPOSITIVE>" +
           std::string(amount[0] == '-' ? "Yes" : "No") + "</ISDEEMEDPOSITIVE><AMOUNT>" + amount + "</AMOUNT>" +
           extra + "</ALLLEDGERENTRIES.LIST>";
}

// The date is written as YYYYMMDD, such as 20260412. Without a guid the GUID element is left out
// altogether, not written empty.
inline std::string voucher(const std::string& type, const std::string& date, const std::string& number,
                           const std::string& body, const std::string& guid = "")
{
    return "<VOUCHER VCHTYPE=\"" + type + "\" ACTION=\"Create\">" +
           (guid.empty() ? std::string() : "<GUID>" + guid + "</GUID>") + "<DATE>" + date +
           "</DATE><VOUCHERTYPENAME>" + type + "</VOUCHERTYPENAME><VOUCHERNUMBER>" + number + "</VOUCHERNUMBER>" +
           body + "</VOUCHER>";
}

}
