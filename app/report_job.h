// Reports whose build reads every voucher of a long period (the GST returns, CMP-08, the
// Exception Reports, the Dashboard) are built on big books by a worker behind the wait
// screen, through a connection of its own, so that no tick of the window waits on them.
#pragma once
#include "core/books_stamp.h"
#include "reports/report.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class App;

// Whether the request is built behind the wait screen: a kind that reads its period's
// vouchers, over more of them than one tick of the window may take.
bool report_waits(App& app, const RQuery& q);

// A report screen's table of a request built behind the wait screen, kept until the request
// or the books change.
class WaitedReport {
public:
    // True with the table in `out`: built at once (small books, another kind), or the one a
    // worker built for the same request and books (its failure raised with its message).
    // False while a worker builds it, started here when none does: `then` runs on the
    // window's thread when it ends, unless this has gone by then.
    bool table(App& app, const RQuery& q, RTable& out, std::function<void()> then);

private:
    struct Built {
        RQuery q;
        BooksStamp stamp;
        RTable table;
        std::string error;
    };
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::optional<Built> m_built;
    bool m_building = false;
};
