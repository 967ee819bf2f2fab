// Helpers of the printing tests: running the real PDF tools (qpdf, pdftotext,
// pdfimages, pdfinfo) on bytes written to a file, and reading a PDF's objects.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "print/page.h"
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

// A recording lp first in PATH for the life of the object: every job handed
// to CUPS through lp_sink is kept as recorded.pdf in its folder.
class RecordingLp {
public:
    RecordingLp();
    ~RecordingLp();
    RecordingLp(const RecordingLp&) = delete;
    RecordingLp& operator=(const RecordingLp&) = delete;
    // Prints the layout on the paper ("A4", "A5") through lp_sink; the PDF lp was given.
    std::string print(const Layout& layout, const std::string& paper);

    kit::TempDir bin;

private:
    std::string m_old_path;
};

// One word of a PDF as pdftotext -bbox reads it, in points from the top-left.
struct Word {
    std::string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The words of every page of a PDF file with text (pdftotext -bbox), entities decoded.
std::vector<std::vector<Word>> pdf_words(const kit::TempDir& dir, const std::string& pdf);

// The pairs of words of one page whose boxes share more than a sliver (text
// drawn over text), each described with its box.
std::vector<std::string> overlapping_words(const std::vector<Word>& words);

// A page of a PDF rendered by pdftoppm: grey levels, row after row.
struct Raster {
    int w = 0, h = 0;
    double dpi = 0;
    std::vector<uint8_t> grey;
    int at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 255 : grey[size_t(y) * size_t(w) + size_t(x)]; }
};
// Page `page` (from 1) of the PDF rendered at `dpi`.
Raster render_page(const kit::TempDir& dir, const std::string& pdf, int page, double dpi);

// The pixel rows of the raster whose pixels from x0 to x1 (points) are all dark: horizontal rules.
std::vector<int> rule_rows(const Raster& r, double x0, double x1);

}
