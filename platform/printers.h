// The printers of this machine, reached through CUPS's own commands: lpstat
// lists them and lp takes a job. Both are started without a shell.
#pragma once
#include <string>
#include <vector>

namespace plat {

struct PrinterList {
    std::vector<std::string> names;  // in lpstat's order
    std::string default_name;        // empty when there is none
};

// The printers CUPS knows (lpstat -e) and its default (lpstat -d); empty when
// CUPS is not installed or not running.
PrinterList list_printers();

struct LpRequest {
    std::string printer;  // empty: CUPS's default printer
    std::string media;    // "A4", "A5", "Letter"
    int copies = 1;
    std::string title;
    std::string file;     // the document to print
};

struct LpResult {
    bool ok = false;
    std::string error;  // lp's own message when it refused the job, one line
    explicit operator bool() const { return ok; }
};

// Hands the file to lp; ok when lp accepted the job, else what lp said.
LpResult lp_print(const LpRequest& request);

}
