// http_request over the platform transport, the error texts users see, and the
// Tally POST. The transport verifies certificates, follows no redirects and caps
// the reply; here its failure kinds become the system's short texts.
#include "platform/http_client.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/http.h"
#include "util/text.h"

namespace {

// Both senders here end in one blocking http_perform call and differ in how failure comes back.
// http_request copies its arguments into an HttpCall and returns status, body, headers and an
// error text, raising nothing for a failed transfer. tally_post streams the reply into a newly
// created file and turns failures into exceptions; the file survives only if keep() succeeds after
// the last check. fail_text serves both, passing five failure kinds through the numeric codes of
// http_error_text so their wording stays in one place.
std::string fail_text(const plat::HttpReply& r)
{
    using plat::HttpFail;
    switch (r.fail) {
    case HttpFail::None: return {};
    case HttpFail::Unavailable: return "network unavailable";
    case HttpFail::BadAddress: return "bad address";
    case HttpFail::BadRequest: return "bad request";
    case HttpFail::TimedOut: return http_error_text(http_timed_out);
    case HttpFail::NotResolved: return http_error_text(http_not_resolved);
    case HttpFail::CannotConnect: return http_error_text(http_cannot_connect);
    case HttpFail::Dropped: return http_error_text(http_dropped);
    case HttpFail::Secure: return http_error_text(http_secure_failed);
    case HttpFail::TooLarge: return "reply too large";
    case HttpFail::CannotSave: return "cannot save the reply";
    // Leaves the switch for the library's own number: a code of 56 reads "network error 56".
    case HttpFail::Other: break;
    }
    return http_error_text(r.code);
}

// The URL with a "localhost" host right after "://" replaced by 127.0.0.1; only a
// whole host name counts, so "localhost.example" stays as it is.
std::string loopback_url(std::string_view url)
{
    std::string out(url);
    size_t at = out.find("://");
    if (at == std::string::npos) return out;
    at += 3;
    constexpr std::string_view name = "localhost";
    // The three characters of "://" were found, so at is no larger than out.size() and substr
    // cannot throw; a rest shorter than the name compares unequal.
    if (lower(std::string_view(out).substr(at, name.size())) != name) return out;
    size_t end = at + name.size();
    if (end < out.size() && out[end] != ':' && out[end] != '/' && out[end] != '?' && out[end] != '#') return out;
    out.replace(at, name.size(), "127.0.0.1");
    return out;
}

}

HttpResult http_request(std::string_view method, std::string_view url, const HttpHeaders& headers,
                        std::string_view body, int32_t receive_timeout_ms, size_t max_reply)
{
    plat::HttpCall call;
    call.method = std::string(method);
    call.url = std::string(url);
    call.headers = headers;
    call.body = std::string(body);
    call.resolve_ms = 15000;
    call.connect_ms = 15000;
    call.send_ms = 120000;
    call.receive_ms = receive_timeout_ms;
    call.max_reply = max_reply;
    plat::HttpReply reply = plat::http_perform(call);
    HttpResult r;
    // Status and received bytes are handed over on failure too, so a result can hold both a
    // partial body and an error. Moving the body first does not disturb fail_text, which reads
    // only fail and code.
    r.status = reply.status;
    r.body = std::move(reply.body);
    r.error = fail_text(reply);
    r.headers = std::move(reply.headers);
    return r;
}

std::string http_error_text(int32_t code)
{
    switch (code) {
    case http_timed_out: return "timed out";
    case http_not_resolved: return "no internet / name not resolved";
    case http_cannot_connect: return "cannot connect";
    case http_dropped: return "connection dropped";
    case http_secure_failed: return "secure connection failed";
    default: return "network error " + std::to_string(code);
    }
}

namespace {

// "1 GB", "3 MB", "512 KB" or the bytes, for the too-large message.
std::string size_text(uint64_t bytes)
{
    // A unit is used only for exact multiples, largest first, so nothing is rounded: 1.5 GB reads
    // "1536 MB" and 1500 reads "1500 bytes".
    if (bytes >= (uint64_t(1) << 30) && bytes % (uint64_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GB";
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

// The answer's file: removed unless the request went through.
class AnswerFile {
public:
    explicit AnswerFile(const std::string& path) : m_path(path)
    {
        // O_EXCL makes an existing path fail here. The constructor then throws, the destructor
        // never runs, and the file already there is not unlinked.
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) throw std::runtime_error("Cannot write " + path + " (" + std::strerror(errno) + ")");
    }
    ~AnswerFile()
    {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_kept) ::unlink(m_path.c_str());
    }
    // A copy would close the same descriptor and unlink the same path a second time.
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;
    int fd() const { return m_fd; }
    void keep()
    {
        // close can report a write error that surfaced late, so its result decides whether the
        // file counts as saved. m_fd is cleared before the throw to keep the destructor from
        // closing it again, and m_kept stays false so the file is removed.
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0) throw std::runtime_error("Cannot write " + m_path + " (" + std::strerror(errno) + ")");
        m_kept = true;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_kept = false;
};

}

void tally_post(std::string_view url, std::u16string_view xml, const std::string& answer_path, uint64_t max_reply)
{
    // UTF-16 little-endian whatever the machine's byte order, no byte-order mark.
    std::string body;
    body.reserve(xml.size() * 2);
    for (char16_t u : xml) {
        // Low byte first: 'A' (0x0041) becomes 41 00. Surrogate pairs pass through as two units.
        body += static_cast<char>(u & 0xFF);
        body += static_cast<char>(u >> 8);
    }
    // Created before the request, so an unusable path fails with nothing sent; it also outlives
    // the call that writes to its descriptor.
    AnswerFile file(answer_path);
    plat::HttpCall call;
    call.method = "POST";
    call.url = loopback_url(url);
    call.headers = {{"Content-Type", "text/xml;charset=utf-16"}};
    call.body = std::move(body);
    call.send_ms = 120000;
    call.receive_ms = 900000;
    call.max_reply = static_cast<size_t>(max_reply);
    call.body_fd = file.fd();
    const plat::HttpReply r = plat::http_perform(call);
    // Tested ahead of the general failure below, which would otherwise report an oversized answer
    // as no answer.
    if (r.fail == plat::HttpFail::TooLarge)
        throw std::runtime_error("Tally's answer is larger than " + size_text(max_reply) +
                                 ", too large to import. Nothing of it was imported.");
    if (r.fail != plat::HttpFail::None)
        throw std::runtime_error("Tally is not answering at " + std::string(url) + " (" + fail_text(r) +
                                 "). Open Tally with the company loaded, and in Tally press F1 > Settings > "
                                 "Connectivity: set 'TallyPrime acts as' Server, port 9000.");
    // An error status is not a transport failure, so it needs its own check; the throw also
    // discards the error page already written to the file.
    if (r.status != 200) throw std::runtime_error("Tally answered with error " + std::to_string(r.status));
    file.keep();
}
