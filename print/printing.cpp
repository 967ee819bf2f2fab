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

PrintResult print_job(const PrintSetup& setup, const std::string& title, const Layout& layout, const PrintSink& sink)
{
    JobFile file;
    if (file.path().empty())
        return false;
    PaperSize paper = paper_points(setup.paper);
    double w = setup.landscape ? paper.height : paper.width;
    double h = setup.landscape ? paper.width : paper.height;
    int pages = 0;
    bool written = false;
    {
        std::unique_ptr<plat::PageCanvas> document = plat::PageCanvas::document(file.path(), w, h, kPrinterDpi);
        GdiPage page(document.get(), kPrinterDpi / 72.0, kPrinterDpi / 72.0, 0, 0);
        page.fixed_size = true;
        page.width = w;
        page.height = h;
        // A throw leaves through here: the half-drawn document is closed and
        // its file removed unsent.
        layout(page);
        pages = page.pages_ended;
        written = document->finish();
    }
    if (!written || pages == 0 || !sink)
        return false;
    PrintJob job{setup, title, file.path()};
    return sink(job);
}

std::vector<PageShot> shot_pages(const Layout& layout)
{
    ShotPages shots;
    layout(shots);
    return shots.shots;
}

// The preview's pages of a recorder: each ended page may hand the window back
// once its slice of time has passed.
struct PageRecorder::Shots : ShotPages {
    using Clock = std::chrono::steady_clock;
    struct Stopped {};  // unwinds the layout of a recorder dropped; no std::exception
    Clock::time_point until;
    bool sliced = false;
    bool stop = false;

    void end_page() override
    {
        ShotPages::end_page();
        if (stop)
            throw Stopped{};
        if (sliced && Clock::now() >= until) {
            plat::Fiber::suspend();
            if (stop)
                throw Stopped{};
        }
    }
};

PageRecorder::PageRecorder(Layout layout) : m_layout(std::move(layout)), m_shots(std::make_unique<Shots>())
{
    m_fiber = std::make_unique<plat::Fiber>([this] { body(); });
    if (!m_fiber->ok())
        m_fiber.reset();
    m_shots->sliced = m_fiber != nullptr;
}

PageRecorder::~PageRecorder()
{
    if (m_fiber && m_started && !m_fiber->finished()) {
        m_shots->stop = true;
        // The layout unwinds from the page end it waits at; one that swallowed the stop
        // is run to its end.
        m_shots->sliced = false;
        m_fiber->resume();
    }
    m_fiber.reset();
    free_preview_bitmaps(m_shots->shots);
}

void PageRecorder::body()
{
    try {
        if (m_layout)
            m_layout(*m_shots);
    } catch (const Shots::Stopped&) {
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void PageRecorder::record_for(std::chrono::milliseconds budget)
{
    if (m_finished)
        return;
    m_shots->until = Shots::Clock::now() + budget;
    m_started = true;
    if (m_fiber) {
        m_fiber->resume();
        m_finished = m_fiber->finished();
    } else {
        body();
        m_finished = true;
    }
    if (m_finished && m_failure) {
        std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        std::rethrow_exception(failure);
    }
}

std::vector<PageShot>& PageRecorder::pages() { return m_shots->shots; }

const std::vector<PageShot>& PageRecorder::pages() const { return m_shots->shots; }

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
