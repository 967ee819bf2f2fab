// Reading a company out of a running Tally through its HTTP XML port: the three export
// requests (the open companies, all masters of one, its Day Book between two dates), the
// company list read from Tally's answer, and the whole import done in one call. Requests
// go out through a `TallyPost` the caller gives (the shell's `tally_post` bound to the
// address typed), which saves each answer in a file, read from there and then removed;
// every answer must be Tally XML (hold "<ENVELOPE") or the step fails.
#pragma once
#include "tally/import.h"
#include "tally/temp_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tally_live {

// One company open in Tally.
struct Company {
    std::string name{};
    int32_t starting_from = 0; // start of its first financial year; 0 when unknown
    int32_t books_from = 0;    // books beginning; starting_from when Tally gave none
};

}

// Sends one request (UTF-16) and saves Tally's raw answer in a new file at answer_path;
// throws the user's text (and leaves no file).
using TallyPost = std::function<void(const std::u16string& request, const std::string& answer_path)>;

std::u16string tally_request(const std::string& type, const std::string& id, const std::string& statics,
                             const std::string& extra);
std::u16string tally_companies_request();
std::u16string tally_masters_request(const std::string& company);
std::u16string tally_day_book_request(const std::string& company, int32_t from, int32_t to);

// The address typed, trimmed, with "http://" in front unless it has a scheme of http
// (in any case: "HTTP://host" stays as it is).
std::string tally_address(const std::string& typed);

// The decoded text of Tally's answer in a file; throws kNotTallyXml when it holds no "<ENVELOPE".
std::string tally_answer_text(const std::string& answer_path);
// The answer's file is made in folder.
std::vector<tally_live::Company> tally_company_list(const TallyPost& post, const std::string& folder);
std::vector<tally_live::Company> parse_tally_companies(const std::string& text);
// The eight digits inside the first element whose tag begins with `tag`, else 0.
int32_t tally_tag_date(const std::string& text, const std::string& tag);

// Whether a live import writes Tally's financial-year and books dates into the company:
// only into a company made for the run.
enum class TallyDates { Keep, FromTally };

// The masters, then the Day Book one calendar month at a time from the books beginning up
// to `end` (0: no vouchers), each answer imported on its own; the counts summed. Failures
// are thrown; what earlier answers saved stays. The masters are reloaded at the end. The
// answers are saved in the company's folder while they are read.
TallyImportResult tally_live_import(Books& books, const TallyPost& post, const tally_live::Company& company,
                                    int32_t end, const TallyProgress& progress, TallyDates dates = TallyDates::Keep);

// Adds the counts of one import into a total and appends its issues.
void add_tally_result(TallyImportResult& total, const TallyImportResult& part);
