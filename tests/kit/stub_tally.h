// A running Tally for tests, on kit::LoopbackHttp: it reads each request (UTF-16LE, as
// the program sends it), records it decoded, and answers the company list, all masters
// and the Day Book from SVFROMDATE to SVTODATE through the texts the test gives (our own
// writers, usually), as UTF-16LE with a byte-order mark, as Tally answers. At a chosen
// request it can answer a web page, fail with 500 or hang up instead.
#pragma once
#include "tests/kit/loopback_http.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct StubTallyBooks {
    std::string companies;                               // the whole company-list answer
    std::function<std::string()> masters;                // the all-masters answer
    std::function<std::string(int32_t, int32_t)> day_book; // the Day Book answer of a range
};

class StubTally {
public:
    enum class Fault { None, Html, Status500, HangUp };

    explicit StubTally(StubTallyBooks books, int lifetime_ms = 120000);

    // From the n-th request on (1 = the first), answer with the fault.
    void fail_at(int n, Fault fault)
    {
        m_fail_at = n;
        m_fault = fault;
    }
    int port() const { return m_http->port(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }
    // The requests received, decoded to UTF-8, in order.
    std::vector<std::string> requests() const;

    // The text as Tally sends it: UTF-16LE after a byte-order mark.
    static std::string utf16le(const std::string& utf8);

private:
    LoopbackAnswer answer(const SeenRequest& r);

    StubTallyBooks m_books;
    int m_fail_at = 0;
    Fault m_fault = Fault::None;
    int m_count = 0;
    std::unique_ptr<LoopbackHttp> m_http;
};

}
