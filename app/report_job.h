// A report that reads every voucher of a long period (builds_slowly) is built on a worker
// behind the wait screen, on a connection of its own, so the window is never held; the
// table waits here, with its request and the books' stamp, for the screen that asked to
// take it when it loads again.
#pragma once
#include "core/books_stamp.h"
#include "reports/report.h"

#include <functional>
#include <memory>
#include <string>

class App;

class ReportJob {
public:
    ReportJob();
    // The table of the request into `out`: built at once when it builds quickly, or the one
    // the worker built for this very request while the books stayed as they were (true; a
    // failure of the worker is thrown again). Else starts the worker, once, and answers
    // false; `done` runs on the window's thread when it ends, for the screen to load again.
    // A table of many lines is handed over once, not copied: asked again, it is built again.
    // The Day Book's worker shows how far it read and stops on Esc: `done` runs then too,
    // nothing is kept, and stopped() answers true once.
    bool table(App& app, const RQuery& q, RTable& out, std::function<void()> done);
    // The last build was stopped on Esc (asked once: the answer is cleared).
    bool stopped();

private:
    struct Built {
        RQuery query;
        BooksStamp stamp;
        RTable table;
        std::string error;
        bool ready = false;
        bool running = false;
        bool stopped = false;
    };
    std::shared_ptr<Built> m_built;
};
