// Print jobs, preview pictures and the shell actions around saved files.
#include "print/printing.h"

#include <stdlib.h>
#include <unistd.h>

#include "platform/fiber.h"
#include "platform/files.h"
#include "platform/page_canvas.h"
#include "platform/printers.h"
#include "print/output.h"
#include "print/paper.h"

namespace {

// A job file of our own in the temporary folder, removed when the job ends.
class JobFile {
public:
    JobFile()
    {
        std::string dir = plat::env("TMPDIR");
        if (dir.empty() || dir[0] != '/')
            dir = "/tmp";
        std::string name = dir + "/tamso-print-XXXXXX.pdf";
        int fd = mkstemps(name.data(), 4);
        if (fd >= 0) {
            close(fd);
            m_path = name;
        }
    }
    ~JobFile()
    {
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}

PrintResult lp_sink(const PrintJob& job)
{
    plat::LpRequest r;
    r.printer = job.setup.printer;
    r.media = job.setup.paper == "A5" || job.setup.paper == "Letter" ? job.setup.paper : "A4";
    r.copies = job.setup.copies;
    r.title = job.title;
    r.file = job.file;
    plat::LpResult done = plat::lp_print(r);
    return {done.ok, done.error};
}

namespace {

// The printer page of a setup's paper and orientation on a document written to path.
struct PrinterDocument {
    PrinterDocument(const PrintSetup& setup, const std::string& path, Slices* slices)
    {
        PaperSize paper = paper_points(setup.paper);
        const double w = setup.landscape ? paper.height : paper.width;
        const double h = setup.landscape ? paper.width : paper.height;
        document = plat::PageCanvas::document(path, w, h, kPrinterDpi);
        page = std::make_unique<PausingPage<GdiPage>>(slices, document.get(), kPrinterDpi / 72.0, kPrinterDpi / 72.0,
                                                      0, 0);
        page->fixed_size = true;
        page->width = w;
        page->height = h;
    }
    // Closes the document: true when every page was written and there was one.
    bool finish() { return document->finish() && page->pages_ended > 0; }

    std::unique_ptr<plat::PageCanvas> document;
    std::unique_ptr<PausingPage<GdiPage>> page;
};

PrintResult hand_to_sink(const PrintSetup& setup, const std::string& title, const JobFile& file, bool written,
                         const PrintSink& sink)
{
    if (!written || !sink)
        return false;
    PrintJob job{setup, title, file.path()};
    return sink(job);
}

}

PrintResult print_job(const PrintSetup& setup, const std::string& title, const Layout& layout, const PrintSink& sink)
{
    JobFile file;
    if (file.path().empty())
        return false;
    bool written = false;
    {
        PrinterDocument doc(setup, file.path(), nullptr);
        // A throw leaves through here: the half-drawn document is closed and
        // its file removed unsent.
        layout(*doc.page);
        written = doc.finish();
    }
    return hand_to_sink(setup, title, file, written, sink);
}

struct PrintWork::Job {
    PrintSetup setup;
    std::string title;
    Layout layout;
    PrintSink sink;
    JobFile file;
    bool written = false;
};

PrintWork::PrintWork(const PrintSetup& setup, const std::string& title, Layout layout, PrintSink sink)
    : m_job(std::make_unique<Job>())
{
    m_job->setup = setup;
    m_job->title = title;
    m_job->layout = std::move(layout);
    m_job->sink = std::move(sink);
    Job* job = m_job.get();
    m_slices = std::make_unique<Slices>([job, this] {
        if (job->file.path().empty())
            return;
        PrinterDocument doc(job->setup, job->file.path(), m_slices.get());
        job->layout(*doc.page);
        job->written = doc.finish();
    }, kPagesAtOnce);
}

PrintWork::~PrintWork()
{
    // The layout unwinds before what it draws on goes; the job file is removed unsent.
    m_slices->stop();
}

void PrintWork::run_for(std::chrono::milliseconds budget)
{
    if (m_slices->finished())
        return;
    m_slices->run_for(budget);
    if (m_slices->finished())
        m_result = hand_to_sink(m_job->setup, m_job->title, m_job->file, m_job->written, m_job->sink);
}

std::vector<PageShot> shot_pages(const Layout& layout)
{
    ShotPages shots;
    layout(shots);
    return shots.shots;
}

Slices::Slices(std::function<void()> body, int first_pages) : m_body(std::move(body)), m_first_pages(first_pages)
{
    m_fiber = std::make_unique<plat::Fiber>([this] { this->body(); });
    if (!m_fiber->ok())
        m_fiber.reset();
    m_sliced = m_fiber != nullptr;
}

Slices::~Slices() { stop(); }

void Slices::stop()
{
    if (m_fiber && m_started && !m_fiber->finished()) {
        m_stop = true;
        // The body unwinds from the pause point it waits at; one that swallowed the stop
        // is run to its end.
        m_sliced = false;
        m_fiber->resume();
    }
    m_finished = true;
    m_failure = nullptr;
}

void Slices::body()
{
    try {
        if (m_body)
            m_body();
    } catch (const Stopped&) {
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void Slices::pause_point()
{
    if (m_stop)
        throw Stopped{};
    if (m_sliced && Clock::now() >= m_until && !(m_first && m_pages <= m_first_pages)) {
        plat::Fiber::suspend();
        if (m_stop)
            throw Stopped{};
    }
}

void Slices::page_ended()
{
    ++m_pages;
    pause_point();
}

void Slices::run_for(std::chrono::milliseconds budget)
{
    if (m_finished)
        return;
    m_until = Clock::now() + budget;
    m_started = true;
    if (m_fiber) {
        m_fiber->resume();
        m_finished = m_fiber->finished();
    } else {
        body();
        m_finished = true;
    }
    m_first = false;
    if (m_finished && m_failure) {
        std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
}

PageRecorder::PageRecorder(Layout layout)
    : m_layout(std::move(layout)), m_slices([this] {
          if (m_layout)
              m_layout(m_shots);
      }),
      m_shots(&m_slices)
{
}

PageRecorder::~PageRecorder()
{
    // The layout stops where it is before the pages go.
    m_slices.stop();
    free_preview_bitmaps(m_shots.shots);
}

void free_preview_bitmaps(std::vector<PageShot>& shots)
{
    for (PageShot& s : shots)
        s.bitmap.reset();
    shots.clear();
}

void shell_open_utf8(const std::string& path) { shell_open(path); }

void show_in_explorer(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    plat::shell_open(folder);
}
