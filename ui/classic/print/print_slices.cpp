// Printing and PDF files made in slices behind the counting wait.
#include "ui/classic/print/print_slices.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <memory>

#include "app/app.h"
#include "app/jobs.h"
#include "app/shell_screens.h"
#include "platform/clock.h"
#include "print/pdf_file.h"
#include "util/money.h"

namespace {

using std::chrono::milliseconds;

// A slice: the first at the key that asked, then each later one, keys and paints between.
constexpr int kSliceMs = 40;

// The work of one printout: runs a slice (raising the layout's failure), says whether it
// has ended and how many pages it has done; dropping it stops it and leaves nothing.
struct SlicedOutput {
    std::function<void(milliseconds)> run;
    std::function<bool()> finished;
    std::function<int()> pages;
};

// How it ended: well, stopped by Esc, or failed with a message.
using OutputEnd = std::function<void(bool stopped, const std::string& failure)>;

// Runs nothing else while the wait shows: what other work asked for meanwhile waits for it.
struct AfterWait final : PostedTask {
    void run(App&) override {}
};

// The wait over a printout whose slices run on the window's thread: it looks as the
// program's wait screen does, counts the pages done, and Esc stops it.
class SliceWait : public WaitScreenBase {
public:
    SliceWait(std::unique_ptr<WaitScreenBase> look, SlicedOutput work, OutputEnd end)
        : m_look(std::move(look)), m_work(std::move(work)), m_end(std::move(end))
    {
        progress = std::make_shared<WaitProgress>();
        progress->what = "pages";
        detail = counted(m_work.pages());
    }

    void paint(Painter& p, const Rect& area) override
    {
        m_look->app = app;
        m_look->message = message;
        m_look->detail = detail;
        m_look->start = start;
        m_look->progress = progress;
        m_look->paint(p, area);
    }

    void work_slice() override
    {
        if (m_ended)
            return;
        if (progress->stop || app->stop_work) {
            m_work = {};  // the layout unwinds; its files go
            end(true, {});
            return;
        }
        try {
            m_work.run(milliseconds(kSliceMs));
        } catch (...) {
            m_work = {};
            end(false, failure_text(std::current_exception()));
            return;
        }
        detail = counted(m_work.pages());
        if (m_work.finished()) {
            end(false, {});
            return;
        }
        app->set_timer(kTimerScreenWork, 1);
        app->repaint();
    }

private:
    static std::string counted(int pages)
    {
        return pages <= 0 ? std::string("Writing every page - this can take a while on a long document")
                          : fmt_int(pages) + (pages == 1 ? " page" : " pages") + " done - this can take a while on a long document";
    }

    // Leaves the stack (nothing under it reloads), then says how it went, then what waited runs.
    void end(bool stopped, const std::string& failure)
    {
        m_ended = true;
        App* a = app;
        OutputEnd then = std::move(m_end);
        for (auto it = a->screens.begin(); it != a->screens.end(); ++it)
            if (it->get() == this) {
                a->retired.push_back(std::move(*it));
                a->screens.erase(it);
                break;
            }
        if (then)
            then(stopped, failure);
        a->run_posted_task(std::make_unique<AfterWait>());
        a->repaint();
    }

    std::unique_ptr<WaitScreenBase> m_look;
    SlicedOutput m_work;
    OutputEnd m_end;
    bool m_ended = false;
};

// The first slice at once; a printout that did not end in it goes on behind the wait.
// Without a window's loop no later slice comes: the whole printout is made at once.
void run_sliced(App& app, const std::string& title, SlicedOutput work, OutputEnd end)
{
    const int first = app.window ? kSliceMs : std::numeric_limits<int>::max() / 2;
    try {
        work.run(milliseconds(first));
    } catch (...) {
        const std::string failure = failure_text(std::current_exception());
        work = {};
        end(false, failure);
        return;
    }
    if (work.finished()) {
        end(false, {});
        return;
    }
    auto wait = std::make_unique<SliceWait>(app.ui->make_wait_screen(app), std::move(work), std::move(end));
    wait->message = "Printing " + title;
    wait->start = plat::tick_ms();
    app.push(std::move(wait));
    app.set_timer(kTimerWait, 400);
    app.set_timer(kTimerScreenWork, 1);
}

}

void pdf_in_slices(App& app, const std::string& title, const std::string& path, Layout layout,
                   std::function<void(const std::string& path)> done)
{
    auto file = std::make_shared<PdfFileWork>(path, std::move(layout));
    SlicedOutput work{[file](milliseconds ms) { file->run_for(ms); }, [file] { return file->finished(); },
                      [file] { return file->pages(); }};
    App* a = &app;
    run_sliced(app, title, std::move(work),
               [a, file, done = std::move(done)](bool stopped, const std::string& failure) {
                   if (stopped)
                       a->status("Stopped - no file was written", true);
                   else if (!failure.empty())
                       a->status(failure, true);
                   else if (done)
                       done(file->saved());
               });
}

void print_in_slices(App& app, const PrintSetup& setup, const std::string& title, Layout layout, PrintSink sink)
{
    auto job = std::make_shared<PrintWork>(setup, title, std::move(layout), std::move(sink));
    SlicedOutput work{[job](milliseconds ms) { job->run_for(ms); }, [job] { return job->finished(); },
                      [job] { return job->pages(); }};
    App* a = &app;
    run_sliced(app, title, std::move(work), [a, job, title](bool stopped, const std::string& failure) {
        if (stopped) {
            a->status("Stopped - nothing was sent to the printer", true);
            return;
        }
        if (!failure.empty()) {
            a->status(failure, true);
            return;
        }
        const PrintResult& accepted = job->result();
        if (accepted)
            a->status("Sent to printer: " + title, false);
        else
            a->status(accepted.error.empty() ? std::string("Printing failed") : "Printing failed: " + accepted.error, true);
    });
}
