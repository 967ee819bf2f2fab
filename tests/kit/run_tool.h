// Running an outside program that checks or makes a test's files (qpdf, pdftotext,
// jq, unzip, python3 with openpyxl and jsonschema, LibreOffice), capturing what it prints.
#pragma once
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace kit {

// The exit status of the shell command, with its standard output (and error) in out.
inline int run_tool(const std::string& command, std::string* out = nullptr)
{
    FILE* f = popen((command + " 2>&1").c_str(), "r");
    if (!f) return -1;
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    const int status = pclose(f);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

inline bool have_tool(const std::string& probe) { return run_tool(probe + " >/dev/null") == 0; }

}
