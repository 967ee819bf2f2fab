// The requests and answers of a running Tally, and the live import done in one call.
#include "tally/live.h"

#include "core/books.h"
#include "tally/export_forms.h"
#include "tally/xml_reader.h"
#include "util/dates.h"
#include "util/text.h"
#include "util/utf16.h"

#include <algorithm>
#include <stdexcept>

// Builds the XML requests sent to Tally, reads its list of companies and runs a whole import over
// a caller-supplied post function. Each request is wrapped in one envelope and sent as UTF-16;
// statics and extra go in as raw XML, so callers escape any text they put there. Each answer is
// written to a temporary file and read back from it. The import may first set the books' dates,
// then fetches masters, then vouchers a month at a time, adding every part to one result.
std::u16string tally_request(const std::string& type, const std::string& id, const std::string& statics,
                             const std::string& extra)
{
    const std::string text = "<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>" + type +
                             "</TYPE><ID>" + id +
                             "</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>" +
                             statics + "</STATICVARIABLES>" + extra + "</DESC></BODY></ENVELOPE>";
    return utf8_to_u16(text);
}

// The collection defined in the TDL must carry the same name as the request's ID, and the fetched
// fields are those parse_tally_companies reads.
std::u16string tally_companies_request()
{
    return tally_request("Collection", "QVBCompanies", "",
                         "<TDL><TDLMESSAGE><COLLECTION NAME=\"QVBCompanies\"><TYPE>Company</TYPE>"
                         "<FETCH>NAME,STARTINGFROM,BOOKSFROM</FETCH></COLLECTION></TDLMESSAGE></TDL>");
}

// The company name is escaped because a name such as A & B would otherwise break the XML.
std::u16string tally_masters_request(const std::string& company)
{
    return tally_request("Data", "List of Accounts",
                         "<SVCURRENTCOMPANY>" + tally_xml_escape(company) +
                             "</SVCURRENTCOMPANY><ACCOUNTTYPE>All Masters</ACCOUNTTYPE>",
                         "");
}

// Dates go out as plain yyyymmdd numbers, such as 20240401, and both ends belong to the range.
std::u16string tally_day_book_request(const std::string& company, int32_t from, int32_t to)
{
    return tally_request("Data", "Day Book",
                         "<SVCURRENTCOMPANY>" + tally_xml_escape(company) + "</SVCURRENTCOMPANY><SVFROMDATE>" +
                             std::to_string(from) + "</SVFROMDATE><SVTODATE>" + std::to_string(to) + "</SVTODATE>",
                         "");
}

// Only the first four letters are compared, in any case, so an https address also passes
// unchanged.
std::string tally_address(const std::string& typed)
{
    const std::string url = trim(typed);
    return lower(url.substr(0, 4)) == "http" ? url : "http://" + url;
}

// Throws when the text has no envelope tag, so a reply that is not Tally XML is not mistaken for
// an empty list.
std::string tally_answer_text(const std::string& answer_path)
{
    std::string text = read_tally_file(answer_path);
    if (lower(text).find("<envelope") == std::string::npos) throw std::runtime_error(kNotTallyXml);
    return text;
}

std::vector<tally_live::Company> tally_company_list(const TallyPost& post, const std::string& folder)
{
    const TallyTempFile answer(folder, "answer");
    post(tally_companies_request(), answer.path());
    return parse_tally_companies(tally_answer_text(answer.path()));
}

namespace {

// Decodes in a single pass, so text produced by one entity is not decoded again: &amp;lt; becomes
// &lt; and not <.
std::string decode_name(const std::string& raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const size_t semi = raw.find(';', i + 1);
        // With no semicolon ahead this is a bare ampersand, kept as it stands. An unrecognised
        // entity is likewise copied whole.
        if (semi == std::string::npos) {
            out += '&';
            continue;
        }
        const std::string entity = raw.substr(i + 1, semi - i - 1);
        if (entity == "amp") out += '&';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else out += raw.substr(i, semi - i + 1);
        // Leaves i on the semicolon, and the loop's own step moves past it.
        i = semi;
    }
    return out;
}

}

// Tag names are found without regard to case, in a lower-cased copy of the text.
std::vector<tally_live::Company> parse_tally_companies(const std::string& text)
{
    std::vector<tally_live::Company> out;
    static const std::string open = "<company name=\"";
    // Positions found in the folded copy are used to cut the original text, so lower must keep the
    // byte length unchanged.
    const std::string folded = lower(text);
    size_t pos = 0;
    while (true) {
        const size_t at = folded.find(open, pos);
        if (at == std::string::npos) break;
        const size_t start = at + open.size();
        const size_t quote = text.find('"', start);
        if (quote == std::string::npos) break;
        // A company without a closing tag ends the scan; those already collected are still
        // returned.
        const size_t close = folded.find("</company>", quote);
        if (close == std::string::npos) break;
        pos = close;
        tally_live::Company c;
        c.name = decode_name(text.substr(start, quote - start));
        const std::string block = text.substr(quote, close - quote);
        c.starting_from = tally_tag_date(block, "STARTINGFROM");
        c.books_from = tally_tag_date(block, "BOOKSFROM");
        // A company that gives no books date is taken to start its books with its year. If both
        // are absent the date stays 0, meaning unknown.
        if (c.books_from == 0) c.books_from = c.starting_from;
        if (!c.name.empty()) out.push_back(std::move(c));
    }
    return out;
}

// Returns yyyymmdd, or 0 for no usable date. The tag is matched without its closing bracket so
// that it may carry attributes. Only digits are gathered and there must be eight: 20240401 is
// accepted, while 1-Apr-2024 leaves 12024 and gives 0.
int32_t tally_tag_date(const std::string& text, const std::string& tag)
{
    const size_t at = lower(text).find("<" + lower(tag));
    if (at == std::string::npos) return 0;
    const size_t gt = text.find('>', at);
    if (gt == std::string::npos) return 0;
    const size_t lt = text.find('<', gt);
    if (lt == std::string::npos) return 0;
    std::string digits;
    for (size_t i = gt + 1; i < lt; ++i)
        if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    if (digits.size() != 8) return 0;
    return std::stoi(digits);
}

// A counter added to TallyImportResult has to be summed here too, or the live import's total will
// lack it.
void add_tally_result(TallyImportResult& total, const TallyImportResult& part)
{
    total.groups += part.groups;
    total.ledgers += part.ledgers;
    total.units += part.units;
    total.stock_groups += part.stock_groups;
    total.godowns += part.godowns;
    total.items += part.items;
    total.vtypes += part.vtypes;
    total.cost_centres += part.cost_centres;
    total.vouchers += part.vouchers;
    total.skipped += part.skipped;
    total.failed += part.failed;
    total.issues.insert(total.issues.end(), part.issues.begin(), part.issues.end());
}

TallyImportResult tally_live_import(Books& books, const TallyPost& post, const tally_live::Company& company,
                                    int32_t end, const TallyProgress& progress, TallyDates dates)
{
    TallyImportResult result;
    if (company.books_from != 0 && dates == TallyDates::FromTally) {
        CompanyInfo info = books.info;
        info.books_from = company.books_from;
        // The year start is used only when it is earlier than the books date: a year from 20230401
        // with books from 20230701 gives 20230401, otherwise both dates are the same.
        info.fy_from = company.starting_from != 0 && company.starting_from < company.books_from ? company.starting_from
                                                                                              : company.books_from;
        books.alter_company(info);
    }
    const std::string folder = folder_of(books.path);
    // Each request gets its own temporary file, which stays in scope until the import has read it.
    auto import_answer = [&](const std::u16string& request, bool day_book) {
        const TallyTempFile answer(folder, "answer");
        post(request, answer.path());
        const TallyFileRules rules{.tally_answer = true, .day_book = day_book};
        add_tally_result(result, import_tally_file(books, answer.path(), progress, rules));
    };
    if (progress) progress("Reading masters from Tally...");
    // Masters come first because vouchers look up their ledgers, items and godowns by name and
    // fail on one that is not found.
    import_answer(tally_masters_request(company.name), false);
    // Tally's own books date sets the first voucher day even when the books' dates were left
    // alone. If neither side has a date, no vouchers are asked for.
    int32_t cursor = company.books_from != 0 ? company.books_from : books.info.books_from;
    while (end != 0 && cursor != 0 && cursor <= end) {
        // Windows follow calendar months, cut at end: 20240415 to 20240610 is read as 15 to 30
        // April, all of May, then 1 to 10 June. The cursor then moves to 20240701, past end, and
        // the loop stops.
        const int32_t to = std::min(month_end(cursor), end);
        // A month_end of 0 would give a window with no last day, so the loop stops there.
        if (to == 0) break;
        if (progress)
            progress("Reading vouchers " + fmt_date(cursor) + " to " + fmt_date(to) + "  (" +
                     std::to_string(result.vouchers) + " so far)");
        import_answer(tally_day_book_request(company.name, cursor, to), true);
        cursor = add_days(month_end(cursor), 1);
    }
    // Runs once, after the last answer, rather than after each month.
    books.load_masters();
    return result;
}
