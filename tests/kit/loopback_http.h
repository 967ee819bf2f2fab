// A small HTTP server on 127.0.0.1 for tests of the HTTP client: it listens on an
// ephemeral port, reads each request whole, records it and answers as the test
// says. It serves one connection at a time, gives up on a silent client, and
// stops by itself after a bounded lifetime even if the test forgets it.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kit {

struct SeenRequest {
    std::string method, target;
    std::string head;  // the request line and header lines as received
    std::string body;
    // The value of the first header of that name (any case); "" when absent.
    std::string header(std::string_view name) const;
};

struct LoopbackAnswer {
    std::string reply;       // raw bytes written back
    int stall_ms = 0;        // wait before answering (given up when the client leaves)
    bool hang_up = false;    // close without answering
};

class LoopbackHttp {
public:
    using Handler = std::function<LoopbackAnswer(const SeenRequest&)>;
    explicit LoopbackHttp(Handler handler, int lifetime_ms = 30000);
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string url(std::string_view path = "/") const;
    std::vector<SeenRequest> seen() const;
    size_t seen_count() const;

private:
    void serve(int lifetime_ms);
    void answer(int fd);

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<SeenRequest> m_seen;
    std::thread m_thread;
};

// A complete HTTP/1.1 response with Content-Length and "Connection: close";
// extra_headers are whole lines, each ending in "\r\n".
std::string http_response(int status, std::string_view body, std::string_view extra_headers = {});

// A port on 127.0.0.1 where nothing listens (bound to find it, then closed).
int closed_loopback_port();

}
