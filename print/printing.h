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
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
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
namespace plat {
class Fiber;
}

// Work run a slice of time at a time on the window's thread: the body runs as far as a
// slice allows, waits at a pause point once the slice's time has passed, and goes on at
// the next slice. Dropping it stops the body where it waits (it unwinds as an exception
// would). Without a fiber (no memory for its stack) the whole body runs at the first slice.
class Slices {
public:
    // The first slice goes on past its time until more than `first_pages` pages have ended:
    // a document of that many pages is made in one go.
    explicit Slices(std::function<void()> body, int first_pages = 0);
    ~Slices();
    Slices(const Slices&) = delete;
    Slices& operator=(const Slices&) = delete;

    // Runs the body until `budget` has passed since the call (to a pause point at least)
    // or it ends. An exception of the body passes on, once; the work has ended.
    void run_for(std::chrono::milliseconds budget);
    // The body has ended (or failed).
    bool finished() const { return m_finished; }
    // Inside the body: waits for the next slice when this one's time has passed.
    void pause_point();
    // Inside the body, at a page's end: counts it and pauses as pause_point does.
    void page_ended();
    // The pages the body has ended so far.
    int pages() const { return m_pages; }
    // Stops the body where it waits (it unwinds); one that swallowed the stop is run to its
    // end. Nothing once it has ended.
    void stop();

private:
    struct Stopped {};  // unwinds the body of work dropped; no std::exception
    using Clock = std::chrono::steady_clock;
    void body();

    std::function<void()> m_body;
    std::unique_ptr<plat::Fiber> m_fiber;
    std::exception_ptr m_failure;
    Clock::time_point m_until;
    int m_pages = 0;
    int m_first_pages = 0;
    bool m_first = true;
    bool m_sliced = false;
    bool m_stop = false;
    bool m_started = false;
    bool m_finished = false;
};

// A device page whose every ended page is a pause point of the slices (none when null).
template <class P>
class PausingPage : public P {
public:
    template <class... A>
    explicit PausingPage(Slices* slices, A&&... args) : P(std::forward<A>(args)...), m_slices(slices)
    {
    }
    void end_page() override
    {
        P::end_page();
        if (m_slices)
            m_slices->page_ended();
    }

private:
    Slices* m_slices;
};

// The preview's pages recorded a few at a time on the window's thread (Slices): dropping
// the recorder stops the layout where it waits.
class PageRecorder {
public:
    explicit PageRecorder(Layout layout);
    ~PageRecorder();
    PageRecorder(const PageRecorder&) = delete;
    PageRecorder& operator=(const PageRecorder&) = delete;

    // Records pages until `budget` has passed since the call (a page at least, when
    // the layout has one left) or the layout ends. An exception of the layout
    // passes on, once, after the pages recorded before it; the recording has ended.
    void record_for(std::chrono::milliseconds budget) { m_slices.run_for(budget); }
    // The layout has ended (or failed).
    bool finished() const { return m_slices.finished(); }
    // The pages recorded so far, in order.
    std::vector<PageShot>& pages() { return m_shots.shots; }
    const std::vector<PageShot>& pages() const { return m_shots.shots; }

private:
    Layout m_layout;
    Slices m_slices;
    PausingPage<ShotPages> m_shots;
};

// A printout of at most this many pages is made at its first slice, however long that takes
// on a busy machine: a voucher or a short report prints as it always did, without a wait.
constexpr int kPagesAtOnce = 1;

// A print job (print_job) made a slice at a time on the window's thread: the layout drawn
// into the job file as slices allow, then the file handed to the sink. Dropped before it
// finished, nothing reaches the sink and the job file is removed.
class PrintWork {
public:
    PrintWork(const PrintSetup& setup, const std::string& title, Layout layout, PrintSink sink);
    ~PrintWork();
    // As Slices::run_for; once finished the sink has had the job (result says how it went).
    void run_for(std::chrono::milliseconds budget);
    bool finished() const { return m_slices->finished(); }
    int pages() const { return m_slices->pages(); }
    const PrintResult& result() const { return m_result; }

private:
    struct Job;
    std::unique_ptr<Job> m_job;
    std::unique_ptr<Slices> m_slices;
    PrintResult m_result;
};

// Lets go of every picture and empties the list.
void free_preview_bitmaps(std::vector<PageShot>& shots);

// Opens the file (a UTF-8 path) with its program.
void shell_open_utf8(const std::string& path);
// Opens the folder holding the file in the file manager.
void show_in_explorer(const std::string& path);
