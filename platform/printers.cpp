// lpstat and lp with argument lists: printer names, titles and paths are
// passed as single arguments, never through a shell.
#include "platform/printers.h"

#include "platform/spawn.h"

#include <algorithm>

namespace plat {
namespace {

// Runs two command-line tools through run_program, counting exit status 0 as success, and works on
// the text they print. lines_of serves both callers: it cuts printer listings and error output at
// newlines, strips trailing spaces and carriage returns, and drops lines left empty. Nothing is
// kept between calls, so each listing asks CUPS again.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? text.size() : nl + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

}

PrinterList list_printers()
{
    PrinterList list;
    std::string names;
    // A failed listing returns at once with no names and no default, without asking for the
    // default.
    if (run_program({"lpstat", "-e"}, &names) != 0)
        return list;
    list.names = lines_of(names);
    std::string def;
    if (run_program({"lpstat", "-d"}, &def) == 0) {
        // "system default destination: NAME", or a line saying there is none.
        for (const std::string& line : lines_of(def)) {
            size_t colon = line.find(": ");
            if (colon == std::string::npos)
                continue;
            std::string name = line.substr(colon + 2);
            // Only a name already listed can become the default, so other text after a colon is
            // not taken for a printer.
            if (std::find(list.names.begin(), list.names.end(), name) != list.names.end())
                list.default_name = name;
        }
    }
    return list;
}

LpResult lp_print(const LpRequest& request)
{
    std::vector<std::string> argv = {"lp"};
    if (!request.printer.empty())
        argv.insert(argv.end(), {"-d", request.printer});
    // The count is held to 1 to 999: 0 becomes 1 and 5000 becomes 999.
    argv.insert(argv.end(), {"-n", std::to_string(std::clamp(request.copies, 1, 999))});
    if (!request.media.empty())
        argv.insert(argv.end(), {"-o", "media=" + request.media});
    if (!request.title.empty())
        argv.insert(argv.end(), {"-t", request.title});
    // A name starting with "-" would be read as an option.
    argv.push_back(!request.file.empty() && request.file[0] == '-' ? "./" + request.file : request.file);
    std::string ignored, errors;
    LpResult result;
    result.ok = run_program(argv, &ignored, &errors) == 0;
    // Joined with single spaces into one line; it stays empty when lp failed without a message.
    if (!result.ok)
        for (const std::string& line : lines_of(errors))
            result.error += (result.error.empty() ? "" : " ") + line;
    return result;
}

}
