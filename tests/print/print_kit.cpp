#include "tests/print/print_kit.h"

#include <sys/stat.h>

#include "platform/spawn.h"

namespace printkit {

Run run(const std::vector<std::string>& argv)
{
    Run r;
    r.status = plat::run_program(argv, &r.out);
    return r;
}

std::string save(const kit::TempDir& dir, const std::string& name, const std::string& bytes)
{
    std::string path = dir.file(name);
    kit::write_file(path, bytes);
    return path;
}

size_t object_offset(const std::string& pdf, int n)
{
    std::string head = std::to_string(n) + " 0 obj\n";
    size_t at = pdf.find(head);
    // An object starts a line: at the file's start or after a line feed.
    while (at != std::string::npos && at != 0 && pdf[at - 1] != '\n')
        at = pdf.find(head, at + 1);
    return at;
}

std::string object(const std::string& pdf, int n)
{
    size_t at = object_offset(pdf, n);
    if (at == std::string::npos)
        return "";
    at += std::to_string(n).size() + 7;
    size_t end = pdf.find("\nendobj\n", at);
    return end == std::string::npos ? "" : pdf.substr(at, end - at);
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

void fake_program(const kit::TempDir& dir, const std::string& name, int status, const std::string& stdout_text)
{
    std::string args = dir.file(name + ".args");
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args + "'\n";
    if (!stdout_text.empty())
        script += "printf '%s' '" + stdout_text + "'\n";
    script += "exit " + std::to_string(status) + "\n";
    kit::write_file(dir.file(name), script);
    chmod(dir.file(name).c_str(), 0755);
}

}
