// The loopback test server: one listening socket on 127.0.0.1, one serving
// thread, every wait bounded by poll time-outs.
#include "tests/kit/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace kit {
namespace {

using Clock = std::chrono::steady_clock;

// Gives a bound socket, which the caller must close, and stores its port. With listen_too false
// the port is reserved but accepts no connections.
int listen_loopback(int& port, bool listen_too)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, so tests running side by side do not collide;
    // getsockname below reads back which it was.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        (listen_too && ::listen(fd, 8) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(a.sin_port);
    return fd;
}

std::string lower_ascii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}

// Starts at the first line break, so the request line is not taken for a header. The colon is part
// of the text compared, so asking for "Content" does not match "Content-Length".
std::string SeenRequest::header(std::string_view name) const
{
    std::string want = lower_ascii(name) + ":";
    size_t line = head.find("\r\n");
    while (line != std::string::npos && line + 2 < head.size()) {
        size_t start = line + 2;
        size_t end = head.find("\r\n", start);
        // The head is stored without its closing blank line, so the last header has no line break
        // after it and runs to the end of the text.
        std::string_view l = std::string_view(head).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (lower_ascii(l.substr(0, want.size())) == want) {
            std::string_view v = l.substr(want.size());
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            return std::string(v);
        }
        line = end;
    }
    return {};
}

LoopbackHttp::LoopbackHttp(Handler handler, int lifetime_ms) : m_handler(std::move(handler))
{
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns; the connection waits in the queue until it is served.
    m_listen = listen_loopback(m_port, true);
    m_thread = std::thread([this, lifetime_ms] { serve(lifetime_ms); });
}

LoopbackHttp::~LoopbackHttp()
{
    // The order matters: the flag ends the loops in serve and answer, the join waits for them, and
    // only then is the socket closed. Closed earlier, its number could be reused while the thread
    // still polls it.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

std::string LoopbackHttp::url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<SeenRequest> LoopbackHttp::seen() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

size_t LoopbackHttp::seen_count() const
{
    std::lock_guard lock(m_mutex);
    return m_seen.size();
}

// Accepts and answers in turn on the one thread. The lifetime is checked between connections, so
// an answer under way is bounded by its own time limits instead.
void LoopbackHttp::serve(int lifetime_ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(lifetime_ms);
    while (!m_stop && Clock::now() < end) {
        pollfd p{m_listen, POLLIN, 0};
        // The short wait lets the loop notice the stop flag or the end of the lifetime even when
        // no client comes.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        answer(fd);
        ::close(fd);
    }
}

void LoopbackHttp::answer(int fd)
{
    // Read the head and a body of Content-Length bytes, within a few seconds.
    auto give_up = Clock::now() + std::chrono::seconds(5);
    std::string in;
    size_t head_end = std::string::npos, want = 0;
    SeenRequest req;
    for (;;) {
        // The head is parsed once, when its blank line first arrives; later passes only wait for
        // the body.
        if (head_end == std::string::npos) {
            head_end = in.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                req.head = in.substr(0, head_end);
                size_t sp1 = req.head.find(' ');
                size_t sp2 = req.head.find(' ', sp1 + 1);
                req.method = req.head.substr(0, sp1);
                req.target = req.head.substr(sp1 + 1, sp2 - sp1 - 1);
                std::string cl = req.header("Content-Length");
                want = cl.empty() ? 0 : std::stoul(cl);
            }
        }
        // The 4 is the blank line's "\r\n\r\n". A head of 100 bytes with a Content-Length of 20 is
        // complete at 124 bytes.
        if (head_end != std::string::npos && in.size() >= head_end + 4 + want) break;
        // A request that is stopped, too slow or over 8 MiB is dropped without an answer and
        // without being recorded.
        if (m_stop || Clock::now() > give_up || in.size() > (size_t(8) << 20)) return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[65536];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        in.append(buf, static_cast<size_t>(n));
    }
    req.body = in.substr(head_end + 4, want);
    // The handler runs without m_mutex, so it may call seen itself, though the current request is
    // not in the list yet. The request is recorded before the reply is sent, so a client that has
    // its answer can count on finding it there.
    LoopbackAnswer a = m_handler(req);
    {
        std::lock_guard lock(m_mutex);
        m_seen.push_back(req);
    }
    if (a.hang_up) return;

    // Stall until the time is up, the client leaves or the server stops.
    auto stall_end = Clock::now() + std::chrono::milliseconds(a.stall_ms);
    while (!m_stop && Clock::now() < stall_end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char c;
            // Peeking tells a closed connection from waiting data without consuming anything.
            if (::recv(fd, &c, 1, MSG_PEEK) <= 0) return;
        }
    }

    size_t done = 0;
    auto write_end = Clock::now() + std::chrono::seconds(10);
    while (done < a.reply.size() && !m_stop && Clock::now() < write_end) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        // A send may take only part of the reply, so done marks where the next one goes on.
        // MSG_NOSIGNAL turns a client that has left into an error instead of a signal that would
        // end the test program.
        ssize_t n = ::send(fd, a.reply.data() + done, a.reply.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
}

std::string http_response(int status, std::string_view body, std::string_view extra_headers)
{
    std::string r = "HTTP/1.1 " + std::to_string(status) + " Whatever\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    r += "Connection: close\r\n";
    r += extra_headers;
    r += "\r\n";
    r += body;
    return r;
}

// A bound socket that does not listen is enough to learn a free port, and connecting to it once
// closed is refused.
int closed_loopback_port()
{
    int port = 0;
    int fd = listen_loopback(port, false);
    ::close(fd);
    return port;
}

}
