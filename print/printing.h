// Sending a layout to its destinations other than a PDF file: the printer
// (through CUPS) and the preview pictures; and the shell actions used around
// saved files. The printer form and the status line belong to the screens
// (ui/classic/print/print_pages.h); this is the part without a screen.
//
// A print job: the layout is drawn on a printer page of the chosen paper,
// which writes a PDF document into a temporary job file; the file is handed
// to a sink (CUPS's lp, or whatever a test puts in its place) and removed
// afterwards. A layout that throws cancels the job: nothing reaches the sink.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "print/device_page.h"
#include "print/page.h"

// What the printer form chose.
struct PrintSetup {
    std::string printer;     // empty: the system's default printer
    std::string paper = "A4";  // "A4", "A5" or "Letter"
    bool landscape = false;
    int copies = 1;
};

// A finished job: the setup, the document's title and its PDF file.
struct PrintJob {
    PrintSetup setup;
    std::string title;
    std::string file;
};

// How a job went: accepted, or refused with the printing command's own words
// (empty when there are none).
struct PrintResult {
    PrintResult(bool accepted = false, std::string message = {}) : ok(accepted), error(std::move(message)) {}
    bool ok;
    std::string error;
    explicit operator bool() const { return ok; }
};

// Takes a finished job; ok when the job was accepted. The file is removed
// after the sink returns.
using PrintSink = std::function<PrintResult(const PrintJob&)>;

// The sink that hands the job to CUPS with lp.
PrintResult lp_sink(const PrintJob& job);

// The printer page's resolution: device units per inch of the job file.
constexpr double kPrinterDpi = 600;

// Draws the layout on a printer page of the setup's paper and orientation
// (its size fixed, so page_size leaves it) and hands the job to the sink.
// Ok when the sink accepted it; not when no page was printed, the file could
// not be written or the sink refused (with the sink's message). An exception
// of the layout cancels the job and passes on.
PrintResult print_job(const PrintSetup& setup, const std::string& title, const Layout& layout, const PrintSink& sink);

// One 120 dpi picture per page of the layout, owned by the caller.
std::vector<PageShot> shot_pages(const Layout& layout);
// Lets go of every picture and empties the list.
void free_preview_bitmaps(std::vector<PageShot>& shots);

// Opens the file (a UTF-8 path) with its program.
void shell_open_utf8(const std::string& path);
// Opens the folder holding the file in the file manager.
void show_in_explorer(const std::string& path);
