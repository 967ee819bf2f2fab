// Helpers of the printing tests: running the real PDF tools (qpdf, pdftotext,
// pdfimages, pdfinfo) on bytes written to a file, and reading a PDF's objects.
#pragma once
#include <string>
#include <vector>

#include "tests/kit/tempdir.h"

namespace printkit {

struct Run {
    int status = -1;
    std::string out;
};

// Runs a program with arguments (no shell) and keeps its standard output.
Run run(const std::vector<std::string>& argv);

// Writes the PDF bytes into dir as name and returns the path.
std::string save(const kit::TempDir& dir, const std::string& name, const std::string& bytes);

// The body of object n ("n 0 obj\n" up to "\nendobj"); empty when absent.
std::string object(const std::string& pdf, int n);

// The byte offset at which "n 0 obj" starts; npos when absent.
size_t object_offset(const std::string& pdf, int n);

// How many times `part` occurs in `text`.
size_t count(const std::string& text, const std::string& part);

// A stand-in program in dir that records its arguments, one per line, in
// dir/<name>.args, and exits with `status`.
void fake_program(const kit::TempDir& dir, const std::string& name, int status, const std::string& stdout_text = "");

}
