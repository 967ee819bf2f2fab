#include "tests/print/print_kit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/spawn.h"
#include "print/printing.h"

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
    // "1 0 obj" also occurs inside "11 0 obj", so a match counts only at the start of a line.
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
    // Skips the number and the seven characters of " 0 obj" with its line feed: nine in all for
    // object 12.
    at += std::to_string(n).size() + 7;
    size_t end = pdf.find("\nendobj\n", at);
    return end == std::string::npos ? "" : pdf.substr(at, end - at);
}

// Matches do not overlap: "aa" is found once in "aaa". The part must not be empty, or the search
// would never move on.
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
    // Each run overwrites the .args file with one argument a line. Paths and output stand in
    // single quotes in the script, so they must not contain one.
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args + "'\n";
    if (!stdout_text.empty())
        script += "printf '%s' '" + stdout_text + "'\n";
    script += "exit " + std::to_string(status) + "\n";
    kit::write_file(dir.file(name), script);
    chmod(dir.file(name).c_str(), 0755);
}

RecordingLp::RecordingLp()
{
    const char* old = std::getenv("PATH");
    m_old_path = old ? old : "";
    // The loop leaves the last argument, the file to print, in a variable; the script copies that
    // file and answers as lp does.
    kit::write_file(bin.file("lp"), "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\ncp \"$last\" '" +
                                        bin.file("recorded.pdf") + "'\necho 'request id is Office-1 (1 file(s))'\n");
    chmod(bin.file("lp").c_str(), 0755);
    setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
}

RecordingLp::~RecordingLp() { setenv("PATH", m_old_path.c_str(), 1); }

std::string RecordingLp::print(const Layout& layout, const std::string& paper)
{
    // Removes the copy of an earlier job, so that it cannot be taken for this one's.
    unlink(bin.file("recorded.pdf").c_str());
    PrintSetup setup;
    setup.paper = paper;
    if (!print_job(setup, "Test job", layout, lp_sink))
        return "";
    return kit::read_file(bin.file("recorded.pdf"));
}

namespace {

std::string attribute(const std::string& tag, const std::string& name)
{
    // The leading space and the =" keep a name from matching the tail of a longer one. They are
    // also the three characters added to its length below.
    size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos)
        return "";
    at += name.size() + 3;
    return tag.substr(at, tag.find('"', at) - at);
}

std::string decode_entities(std::string t)
{
    // The ampersand comes last, so that "&amp;lt;" ends as "&lt;" and is not decoded twice.
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + 1))
            t.replace(at, std::string(from).size(), to);
    return t;
}

}

std::vector<std::vector<Word>> pdf_words(const kit::TempDir& dir, const std::string& pdf)
{
    Run r = run({"pdftotext", "-bbox", save(dir, "words.pdf", pdf), "-"});
    std::vector<std::vector<Word>> pages;
    size_t at = 0;
    while ((at = r.out.find('<', at)) != std::string::npos) {
        size_t end = r.out.find('>', at);
        if (end == std::string::npos)
            break;
        std::string tag = r.out.substr(at, end - at + 1);
        if (tag.rfind("<page ", 0) == 0) {
            pages.emplace_back();
        } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
            size_t close = r.out.find("</word>", end);
            Word w;
            w.text = decode_entities(r.out.substr(end + 1, close - end - 1));
            w.x0 = std::atof(attribute(tag, "xMin").c_str());
            w.y0 = std::atof(attribute(tag, "yMin").c_str());
            w.x1 = std::atof(attribute(tag, "xMax").c_str());
            w.y1 = std::atof(attribute(tag, "yMax").c_str());
            pages.back().push_back(w);
            // Resumes inside the closing tag, so the word's own text is not searched for tags.
            end = close;
        }
        at = end + 1;
    }
    return pages;
}

namespace {

std::string describe(const Word& w)
{
    return "\"" + w.text + "\" at (" + std::to_string(w.x0) + ", " + std::to_string(w.y0) + ")-(" +
           std::to_string(w.x1) + ", " + std::to_string(w.y1) + ")";
}

}

std::vector<std::string> overlapping_words(const std::vector<Word>& words)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const Word& a = words[i];
            const Word& b = words[j];
            // The depth of the overlap, negative when the boxes are apart. Boxes spanning 10 to 20
            // and 19.8 to 30 share only 0.2 across and are not reported.
            const double dx = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const double dy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            if (dx > 0.3 && dy > 0.6)
                out.push_back(describe(a) + " over " + describe(b));
        }
    return out;
}

Raster render_page(const kit::TempDir& dir, const std::string& pdf, int page, double dpi)
{
    std::string file = save(dir, "render.pdf", pdf);
    std::string out = dir.file("render");
    Raster r;
    r.dpi = dpi;
    // The tool gets the dpi cut to a whole number while the raster keeps the given one, so pass a
    // whole dpi. On failure the raster comes back without pixels.
    if (run({"pdftoppm", "-gray", "-r", std::to_string(int(dpi)), "-f", std::to_string(page), "-l",
             std::to_string(page), "-singlefile", file, out})
            .status != 0)
        return r;
    std::string bytes = kit::read_file(out + ".pgm");
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> r.w >> r.h >> maxval;
    // Exactly one byte separates the header from the pixels; skipping all white space could
    // swallow pixels of the same value.
    in.get();
    if (magic != "P5" || maxval != 255)
        return Raster{};
    size_t start = size_t(in.tellg());
    r.grey.assign(bytes.begin() + long(start), bytes.begin() + long(start + size_t(r.w) * size_t(r.h)));
    return r;
}

std::vector<int> rule_rows(const Raster& r, double x0, double x1)
{
    const double k = r.dpi / 72.0;
    // Rounds inwards to columns wholly inside the span: at 144 dpi, 30.2 to 100.3 points gives 61
    // to 200. Column b is read too, so x1 must lie inside the page. A rule several pixels thick
    // gives several rows.
    const int a = int(x0 * k + 0.999), b = int(x1 * k);
    std::vector<int> rows;
    for (int y = 0; y < r.h; ++y) {
        bool dark = b > a;
        for (int x = a; x <= b && dark; ++x)
            dark = r.at(x, y) < 128;
        if (dark)
            rows.push_back(y);
    }
    return rows;
}

}
