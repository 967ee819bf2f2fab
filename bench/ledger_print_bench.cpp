// The ledger account print of Cash with many entries: the layout alone on
// vector pages, the whole PDF file as ledger_pdf makes it (raster pages), and
// its preview: every page recorded when it opens, the bytes it holds, and a
// page shown (PgDn) made into its picture and painted at the window's size;
// beside them the pages drawn into kept bitmaps as the preview once did. Then the
// preview as it opens now: the first page recorded and painted at once, the rest
// recorded in slices between the window's ticks, End shown when the last page comes.
// Last, Save PDF and Print from the preview: the whole document laid out again in one tick
// as they once were, and in slices of 40 ms behind the wait as they are now, each with its
// longest tick, the time to the file (or the job handed to the printer) and the process's
// peak memory meanwhile; the file written in slices is checked to hold the same bytes.
// Usage: ledger_print_bench [entries] [folder for the files] (20000 entries by default).
#include "bench/bench_kit.h"
#include "core/voucher_io.h"
#include "print/ledger_print.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "print/output.h"
#include "print/printing.h"
#include "platform/canvas.h"
#include "platform/page_canvas.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Each page drawn into a 120 dpi bitmap and its picture taken, as the preview's pages once were.
class BitmapShots : public GdiPage {
public:
    BitmapShots() : GdiPage(nullptr, 120.0 / 72.0, 120.0 / 72.0, 0, 0)
    {
        width = 595.28;
        height = 841.89;
    }
    std::unique_ptr<plat::PageCanvas> bitmap;
    int pictures = 0;
    int limit = 40;  // pages drawn, then Enough is thrown
    size_t bytes = 0;
    struct Enough {};
    void begin_page() override
    {
        bitmap = plat::PageCanvas::bitmap(page_pixels(width, 120), page_pixels(height, 120));
        dc = bitmap.get();
    }
    void end_page() override
    {
        const plat::Picture pic = bitmap->picture();  // let go at once: only timed
        bytes += pic.px.size() * 4;
        ++pictures;
        dc = nullptr;
        bitmap.reset();
        if (pictures >= limit)
            throw Enough{};
    }
};

// A page's picture painted into a window of 1280 x 760 at zoom 1, as the preview paints it.
void paint(plat::Canvas& window, const plat::Picture& pic)
{
    const int h = 760 - 74, w = int(int64_t(h) * pic.w / std::max(pic.h, 1));
    window.image(pic, (1280 - w) / 2, 62, w, h);
}

// The process's peak resident memory from here on: the peak is set back to what is held now.
void reset_peak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_mb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// The time until the result, the longest tick and the peak memory of one way of doing it.
struct Run {
    double total_s = 0, longest_ms = 0, peak_mb = 0;
    int ticks = 1, longest_at = 1;  // the ticks, and which was the longest
};

// Slices of 40 ms, each followed by a paint of the page shown, as the wait screen runs them.
template <class Work>
Run in_slices(Work& work, plat::Canvas& window, const plat::Picture& shown)
{
    Run r;
    reset_peak();
    const auto start = Clock::now();
    while (!work.finished()) {
        const auto tick = Clock::now();
        work.run_for(std::chrono::milliseconds(40));
        paint(window, shown);
        const double ms = seconds_since(tick) * 1000;
        ++r.ticks;
        if (ms > r.longest_ms) {
            r.longest_ms = ms;
            r.longest_at = r.ticks;
        }
    }
    --r.ticks;
    --r.longest_at;
    r.total_s = seconds_since(start);
    r.peak_mb = peak_mb();
    return r;
}

// The whole of it in one tick, as before.
Run at_once(const std::function<void()>& work)
{
    Run r;
    reset_peak();
    const auto start = Clock::now();
    work();
    r.total_s = seconds_since(start);
    r.longest_ms = r.total_s * 1000;
    r.peak_mb = peak_mb();
    return r;
}

void print_runs(const char* what, const Run& before, const Run& now)
{
    std::printf("%s\n", what);
    std::printf("  longest tick:             %8.1f ms  (target: under 500 ms; a key under 100 ms)   before: %8.1f ms\n",
                now.longest_ms, before.longest_ms);
    std::printf("                            (tick %d of %d)\n", now.longest_at, now.ticks);
    std::printf("  time to the result:       %8.2f s   before: %8.2f s\n", now.total_s, before.total_s);
    std::printf("  peak memory (process):    %8.1f MB  (target: under 200 MB)   before: %8.1f MB\n", now.peak_mb,
                before.peak_mb);
}

}

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    kit::Company co;
    Books& b = co.books();
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t rent = co.ledger("Rent", "Indirect Expenses");
    const int64_t tax = co.ledger("Output Tax", "Duties & Taxes");
    for (int i = 0; i < count; ++i) {
        const int32_t date = add_days(20260401, static_cast<int>(int64_t(i) * 365 / count));
        const int64_t amount = 10000 + (i * 7919) % 500000;
        Voucher v = i % 3 == 2
                        ? kit::voucher(b, "Payment", date, {kit::line_of(rent, amount), kit::line_of(cash, -amount)})
                        : kit::voucher(b, "Receipt", date,
                                       {kit::line_of(cash, amount + amount / 10), kit::line_of(sales, -amount),
                                        kit::line_of(tax, -(amount / 10))});
        save_voucher(b, v);
    }
    co.set_local_date(20270331);

    auto start = Clock::now();
    PdfPage vector_page;
    ledger_layout(vector_page, b, cash, 20260401, 20270331);
    const double layout_s = seconds_since(start);

    start = Clock::now();
    std::string pdf = make_pdf([&](Page& p) { ledger_layout(p, b, cash, 20260401, 20270331); });
    const double pdf_s = seconds_since(start);

    std::printf("ledger account of Cash, %d entries, %zu pages\n", count, vector_page.pages.size());
    std::printf("  layout on vector pages: %8.2f s   (target: under 5 s)\n", layout_s);
    std::printf("  PDF file (raster pages): %8.2f s   (target: under 60 s), %.1f MB\n", pdf_s,
                double(pdf.size()) / 1e6);
    std::printf("  per page of the PDF:     %8.1f ms\n", pdf_s * 1000 / double(std::max<size_t>(1, vector_page.pages.size())));
    const size_t pdf_hash = std::hash<std::string>{}(pdf), pdf_size = pdf.size();
    std::string().swap(pdf);

    const auto layout = [&](Page& p) { ledger_layout(p, b, cash, 20260401, 20270331); };
    const size_t heap_before = mallinfo2().uordblks;
    start = Clock::now();
    std::vector<PageShot> shots = shot_pages(layout);
    const double open_s = seconds_since(start);
    const double held_mb = double(mallinfo2().uordblks - heap_before) / 1e6;
    plat::Canvas window(1280, 760);
    std::vector<double> pgdn;
    for (size_t i = 1; i < shots.size() && i <= 20; ++i) {
        start = Clock::now();
        paint(window, shots[i].bitmap->picture());
        pgdn.push_back(seconds_since(start) * 1000);
    }
    std::sort(pgdn.begin(), pgdn.end());
    const double pgdn_ms = pgdn.empty() ? 0 : pgdn[pgdn.size() / 2];

    // Before: every page drawn into a bitmap kept whole (timed on the first pages, as many
    // kept would not fit in memory), a PgDn only painting the kept picture.
    BitmapShots old;
    start = Clock::now();
    try {
        layout(old);
    } catch (const BitmapShots::Enough&) {
    }
    const double old_page_s = seconds_since(start) / double(std::max(1, old.pictures));
    const plat::Picture one = shots.empty() ? plat::Picture{} : shots[0].bitmap->picture();
    std::vector<double> old_pgdn;
    for (int i = 0; i < 20; ++i) {
        start = Clock::now();
        paint(window, one);
        old_pgdn.push_back(seconds_since(start) * 1000);
    }
    std::sort(old_pgdn.begin(), old_pgdn.end());
    const double old_page_mb = old.pictures ? double(old.bytes) / old.pictures / 1e6 : 0;

    std::printf("preview of the ledger, %zu pages (window 1280 x 760, zoom 1)\n", shots.size());
    std::printf("  opened (pages recorded):  %8.2f s   before (bitmaps kept): %8.2f s (from %d pages)\n", open_s,
                old_page_s * double(shots.size()), old.pictures);
    std::printf("  memory held:              %8.1f MB  (target: under 200 MB)   before: %8.1f MB\n", held_mb,
                old_page_mb * double(shots.size()));
    std::printf("  per page:                 %8.1f KB  before: %8.1f KB\n",
                held_mb * 1e3 / double(std::max<size_t>(1, shots.size())), old_page_mb * 1e3);
    std::printf("  PgDn (page made, painted):%8.1f ms  (target: under 100 ms)   before: %8.1f ms\n", pgdn_ms,
                old_pgdn.empty() ? 0 : old_pgdn[old_pgdn.size() / 2]);
    free_preview_bitmaps(shots);

    // Now: the preview's slices, as its screen runs them (40 ms at the key, 40 ms a tick
    // after), each followed by a paint of the page shown; End pressed with the first page.
    const size_t heap_now = mallinfo2().uordblks;
    start = Clock::now();
    PageRecorder rec(layout);
    rec.record_for(std::chrono::milliseconds(40));
    const plat::Picture first = rec.pages().at(0).bitmap->picture();
    paint(window, first);
    const double first_ms = seconds_since(start) * 1000;
    double longest_ms = first_ms;
    int ticks = 1;
    while (!rec.finished()) {
        const auto tick = Clock::now();
        rec.record_for(std::chrono::milliseconds(40));
        paint(window, first);
        longest_ms = std::max(longest_ms, seconds_since(tick) * 1000);
        ++ticks;
    }
    paint(window, rec.pages().back().bitmap->picture());
    const double end_s = seconds_since(start);
    const double rec_mb = double(mallinfo2().uordblks - heap_now) / 1e6;
    std::printf("preview as it opens now (slices of 40 ms between the window's ticks)\n");
    std::printf("  key to first page painted:%8.1f ms  (target: under 100 ms warm)   before: %8.1f ms\n", first_ms,
                open_s * 1000 + pgdn_ms);
    std::printf("  longest tick:             %8.1f ms  (target: under 500 ms)   before: %8.1f ms\n", longest_ms,
                open_s * 1000 + pgdn_ms);
    std::printf("  End (last page painted):  %8.2f s   over %d ticks, each key answered within a tick\n", end_s, ticks);
    std::printf("  pages held:               %8.1f MB  (target: the program under 200 MB)\n", rec_mb);

    // Save PDF and Print from the preview, its pages recorded (the preview's pictures are
    // 120 dpi records, not the file's 150 dpi pages nor the printer's 600 dpi: both lay the
    // document out afresh).
    kit::TempDir temp;
    const std::string folder = argc > 2 ? std::string(argv[2]) : temp.path();
    const std::string title = "Ledger Cash";
    std::string old_file;
    const Run old_save = at_once([&] { old_file = write_new_file(preview_pdf_path(folder, title), make_pdf(layout)); });
    std::remove(old_file.c_str());
    PdfFileWork save(preview_pdf_path(folder, title), layout);
    const Run new_save = in_slices(save, window, first);
    std::string bytes = kit::read_file(save.saved());
    const bool same = bytes.size() == pdf_size && std::hash<std::string>{}(bytes) == pdf_hash;
    std::string().swap(bytes);
    std::remove(save.saved().c_str());
    print_runs("Save PDF from the preview (the file as the preview saves it)", old_save, new_save);
    std::printf("  the file:                 %8.1f MB, %s make_pdf's bytes\n", double(pdf_size) / 1e6,
                same ? "the same as" : "NOT the same as");

    size_t job_bytes = 0;
    const PrintSink sink = [&](const PrintJob& job) {
        std::ifstream in(job.file, std::ios::binary | std::ios::ate);
        job_bytes = size_t(in.tellg());
        return PrintResult(true);
    };
    const Run old_print = at_once([&] { print_job(PrintSetup{}, title, layout, sink); });
    const size_t old_job = job_bytes;
    PrintWork print(PrintSetup{}, title, layout, sink);
    const Run new_print = in_slices(print, window, first);
    print_runs("Print from the preview (A4, the job handed to the printer's sink)", old_print, new_print);
    std::printf("  the job file:             %8.1f MB   before: %8.1f MB, %s\n", double(job_bytes) / 1e6,
                double(old_job) / 1e6, print.result().ok ? "accepted" : "NOT accepted");
    const int missed = int(new_save.longest_ms >= 500) + int(new_print.longest_ms >= 500) +
                       int(new_save.peak_mb >= 200) + int(new_print.peak_mb >= 200) + int(!same);
    benchkit::print_missed(missed);
    return 0;
}
