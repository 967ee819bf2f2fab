/*
 * Answers loopback requests with the test's own texts. A request's body is decoded from UTF-16LE,
 * its ID element picks the company list, the masters or the Day Book, and the chosen text goes
 * back encoded by utf16le. The running count of requests is checked first, so a fault replaces the
 * answer before the body is even read.
 */
#include "tests/kit/stub_tally.h"

#include "util/utf16.h"

namespace kit {

namespace {

// Joins two bytes to a unit, low byte first: 41 00 gives 0x0041. Going through unsigned char keeps
// bytes from 0x80 up from sign-extending over the other half. An odd last byte is dropped.
std::string from_utf16le(const std::string& bytes)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return u16_to_utf8(units);
}

std::string element(const std::string& text, const std::string& tag)
{
    const size_t at = text.find("<" + tag + ">");
    if (at == std::string::npos) return {};
    const size_t start = at + tag.size() + 2;
    const size_t stop = text.find("</" + tag + ">", start);
    return stop == std::string::npos ? std::string() : text.substr(start, stop - start);
}

}

StubTally::StubTally(StubTallyBooks books, int lifetime_ms) : m_books(std::move(books))
{
    // The handler holds this. m_http is the last member, so it is destroyed before the books the
    // handler reads.
    m_http = std::make_unique<LoopbackHttp>([this](const SeenRequest& r) { return answer(r); }, lifetime_ms);
}

std::string StubTally::utf16le(const std::string& utf8)
{
    std::string out("\xFF\xFE", 2);
    for (char16_t u : utf8_to_u16(utf8)) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::vector<std::string> StubTally::requests() const
{
    std::vector<std::string> out;
    for (const SeenRequest& r : m_http->seen()) out.push_back(from_utf16le(r.body));
    return out;
}

LoopbackAnswer StubTally::answer(const SeenRequest& r)
{
    ++m_count;
    // Zero means no fault is set. After fail_at(3, ...) requests 1 and 2 are answered normally,
    // and the third and later ones get the fault.
    if (m_fail_at != 0 && m_count >= m_fail_at) {
        switch (m_fault) {
        case Fault::Html: return {http_response(200, "<html><body>It works!</body></html>")};
        case Fault::Status500: return {http_response(500, "")};
        case Fault::HangUp: return {"", 0, true};
        case Fault::None: break;
        }
    }
    const std::string text = from_utf16le(r.body);
    const std::string id = element(text, "ID");
    std::string body;
    if (id == "QVBCompanies") body = m_books.companies;
    else if (id == "List of Accounts") body = m_books.masters();
    else if (id == "Day Book")
        body = m_books.day_book(std::stoi(element(text, "SVFROMDATE")), std::stoi(element(text, "SVTODATE")));
    else body = "<ENVELOPE><HEADER><STATUS>0</STATUS></HEADER></ENVELOPE>";
    return {http_response(200, utf16le(body), "Content-Type: text/xml; charset=utf-16\r\n")};
}

}
