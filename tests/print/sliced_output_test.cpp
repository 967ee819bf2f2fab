// A PDF file and a print job made a slice at a time: the file's bytes equal make_pdf's
// (raster pages, and the vector file when no raster page could be made), a print job reaches
// its sink whole; dropped halfway or failing, no file is left and nothing reaches the sink.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "print/pdf_file.h"
#include "print/printing.h"
#include "tests/kit/tempdir.h"

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// `pages` pages of numbered lines, failing before page `fail_at` when it is given.
Layout numbered(int pages, int fail_at = -1)
{
    return [=](Page& p) {
        for (int n = 0; n < pages; ++n) {
            if (n == fail_at)
                throw std::runtime_error("Ledger not found");
            p.begin_page();
            for (int line = 0; line < 40; ++line)
                p.text(40, 60 + line * 14, "Page " + std::to_string(n + 1) + " line " + std::to_string(line), line == 0,
                       9, false);
            p.end_page();
        }
    };
}

std::vector<std::string> files_in(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

// Runs the work in slices that allow no time (a page each, past the first); the slices it took.
template <class Work>
int by_slices(Work& work)
{
    int slices = 0;
    while (!work.finished()) {
        work.run_for(milliseconds(0));
        ++slices;
    }
    return slices;
}

}

TEST(SlicedOutput, APdfWrittenInSlicesHoldsTheBytesOfMakePdf)
{
    kit::TempDir dir;
    struct Case {
        const char* name;
        Layout layout;
        bool at_once; // made at the first slice though no time is allowed
    };
    const Case cases[] = {{"raster pages", numbered(12), false},
                          {"a short document", numbered(kPagesAtOnce), true},
                          {"no page: the vector file", numbered(0), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".pdf");
        PdfFileWork work(path, c.layout);
        EXPECT_EQ(by_slices(work) == 1, c.at_once);
        EXPECT_EQ(work.saved(), path);
        EXPECT_EQ(kit::read_file(path), make_pdf(c.layout));
        // Written whole at once, under the next free name; a file is never replaced.
        const std::string dot = path.substr(0, path.size() - 4);
        EXPECT_EQ(write_pdf_file(path, c.layout), dot + "-2.pdf");
        EXPECT_EQ(kit::read_file(dot + "-2.pdf"), kit::read_file(path));
    }
    EXPECT_EQ(files_in(dir.path()).size(), 6u);
}

TEST(SlicedOutput, AStoppedOrFailedPdfLeavesNoFile)
{
    kit::TempDir dir;
    {
        PdfFileWork work(dir.file("stopped.pdf"), numbered(30));
        work.run_for(milliseconds(0));
        work.run_for(milliseconds(0));
        EXPECT_FALSE(work.finished());
        EXPECT_EQ(work.pages(), kPagesAtOnce + 2);
        EXPECT_FALSE(files_in(dir.path()).empty());  // the file and its pages being written
    }
    EXPECT_TRUE(files_in(dir.path()).empty());
    PdfFileWork failing(dir.file("failed.pdf"), numbered(30, 5));
    EXPECT_THROW(by_slices(failing), std::runtime_error);
    EXPECT_TRUE(failing.finished());
    EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST(SlicedOutput, APrintJobInSlicesReachesItsSinkOnlyWhenWhole)
{
    kit::TempDir tmp;
    const char* old = getenv("TMPDIR");
    const std::string kept = old ? old : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    std::vector<std::string> sent;
    const PrintSink sink = [&](const PrintJob& job) {
        sent.push_back(kit::read_file(job.file));
        return PrintResult(true);
    };
    {
        PrintWork work(PrintSetup{}, "Ledger Cash", numbered(6), sink);
        EXPECT_GT(by_slices(work), 1);
        EXPECT_TRUE(work.result().ok);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].rfind("%PDF-", 0), 0u);
    }
    {
        PrintWork work(PrintSetup{}, "Ledger Cash", numbered(30), sink);
        work.run_for(milliseconds(0));
        EXPECT_FALSE(work.finished());
    }
    {
        PrintWork work(PrintSetup{}, "Ledger Cash", numbered(30, 3), sink);
        EXPECT_THROW(by_slices(work), std::runtime_error);
    }
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(files_in(tmp.path()).empty());
    if (old)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
