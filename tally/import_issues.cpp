// Every issue of a Tally import, written out: the status line has room for the first
// only, so the whole list goes into a text file in the exports folder, import by import
// in the order they ran, each issue in the order the import met it.
#include "tally/export.h"
#include "tally/export_forms.h"
#include "tally/import.h"

#include <filesystem>
#include <stdexcept>

std::string tally_issues_file(const std::string& folder, std::string_view company)
{
    return folder + "/" + tally_file_base(company) + "-Import issues.txt";
}

std::string write_tally_issues(const std::string& folder, std::string_view company,
                               const std::vector<TallyImportPart>& parts)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = tally_issues_file(folder, company);
    TallyFile out(path);
    out.put("Tally import into " + std::string(company) + "\n");
    for (const TallyImportPart& part : parts) {
        out.put("\n" + part.source + "\n" + tally_import_summary(*part.result) + "\n");
        int n = 0;
        for (const std::string& issue : part.result->issues) out.put(std::to_string(++n) + ". " + issue + "\n");
    }
    out.commit();
    return path;
}

std::string tally_issues_note(const std::string& folder, std::string_view company,
                              const std::vector<TallyImportPart>& parts)
{
    size_t count = 0;
    for (const TallyImportPart& part : parts) count += part.result->issues.size();
    if (count == 0 || folder.empty()) return {};
    try {
        return std::to_string(count) + (count == 1 ? " issue" : " issues") + " listed in " +
               write_tally_issues(folder, company, parts);
    } catch (const std::exception& e) {
        return std::string("The issues could not be listed: ") + e.what();
    }
}
