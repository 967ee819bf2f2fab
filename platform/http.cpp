// libcurl behind plat::http_perform: one easy handle per request, the URL parsed
// strictly (no guessed scheme), verification of peer and host kept on, no
// redirects, no decompression, and the reply cut off at the caller's cap. The
// send and receive limits are idle limits, checked from the progress callback
// once the connection is up; before that the connect limit holds. The library is
// loaded on the first request: most runs never go online, and loading it with its
// own libraries at start would cost every start more than the rest of its set-up.
#include "platform/http.h"
#include "platform/dl_find.h"

#include <curl/curl.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// The functions of libcurl this transport calls, found once in the loaded library.
struct Curl {
    // decltype takes only the types from curl.h, so the calls are checked against the real
    // signatures while the program needs no link to libcurl. A pointer stays null until
    // load_library finds its function.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    // Variadic, so the compiler converts no argument to what the option expects: numbers must be
    // passed as long or curl_off_t, hence the 1L and the casts in http_perform.
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_free) free = nullptr;
};
// Filled once, inside library_ready's call_once, and only read afterwards, so requests on several
// threads can share it without a lock. Nothing may call through it before library_ready has
// returned true.
Curl g_curl;

bool load_library()
{
    void* lib = nullptr;
    // The first name that opens is used, and the second is tried only when the first does not
    // open. The handle is not closed on success, because the pointers in g_curl are good only
    // while the library stays loaded.
    for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) return false;
    Curl& c = g_curl;
    return dl_find(lib, "curl_global_init", c.global_init) && dl_find(lib, "curl_easy_init", c.easy_init) &&
           dl_find(lib, "curl_easy_setopt", c.easy_setopt) && dl_find(lib, "curl_easy_perform", c.easy_perform) &&
           dl_find(lib, "curl_easy_getinfo", c.easy_getinfo) && dl_find(lib, "curl_easy_cleanup", c.easy_cleanup) &&
           dl_find(lib, "curl_url", c.url) && dl_find(lib, "curl_url_set", c.url_set) &&
           dl_find(lib, "curl_url_get", c.url_get) && dl_find(lib, "curl_url_cleanup", c.url_cleanup) &&
           dl_find(lib, "curl_slist_append", c.slist_append) &&
           dl_find(lib, "curl_slist_free_all", c.slist_free_all) && dl_find(lib, "curl_free", c.free);
}

bool library_ready()
{
    // The library is loaded and started once for the process; if that fails every
    // request reports it, without trying again.
    static std::once_flag once;
    static bool ok = false;
    // The && matters: global_init is a null pointer until load_library has succeeded. Threads that
    // arrive during the first call wait in call_once and then see the finished answer in ok.
    std::call_once(once, [] { ok = load_library() && g_curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// An HTTP token (method or header name): visible ASCII without separators.
bool is_token(std::string_view s)
{
    if (s.empty()) return false;
    // Taking the bytes as unsigned makes those from 0x80 up compare as large numbers, so the 0x7F
    // test refuses them; as signed char they could be negative.
    for (unsigned char c : s) {
        if (c <= 0x20 || c >= 0x7F) return false;
        if (std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

// A header value may hold any byte but those that end a line.
bool is_header_value(std::string_view s)
{
    // The length 3 is given because the set itself holds a NUL, at which a plain C string would
    // end. A line end let through here would start a further header in the request.
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool same_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Only ASCII letters are folded, whatever the locale: 'E' is 69 and becomes 101, 'e'.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// What the callbacks share during one request. It lives on http_perform's stack, and libcurl runs
// the callbacks inside easy_perform on the same thread, so it needs no lock. The flags record why
// a callback stopped the transfer, which libcurl's own code does not tell.
struct Transfer {
    CURL* curl = nullptr;
    const HttpCall* call = nullptr;
    HttpReply* reply = nullptr;
    bool too_large = false;
    bool cannot_save = false;
    // Body bytes accepted so far, counted here because reply->body stays empty when they go to a
    // descriptor.
    size_t received = 0;
    bool idle_out = false;
    bool moving = false;  // the connection is up and the idle clock runs
    curl_off_t last_up = 0, last_down = 0;
    Clock::time_point last_move;
};

size_t on_data(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    // Comparing with the room left avoids an overflowing sum. With a cap of 100 and 80 received, a
    // block of 30 exceeds the 20 left and is refused whole; received never passes the cap, so the
    // subtraction cannot wrap.
    if (len > t->call->max_reply - t->received) {
        t->too_large = true;
        return 0;  // any count but len ends the transfer
    }
    t->received += len;
    if (t->call->body_fd < 0) {
        t->reply->body.append(data, len);
        return len;
    }
    for (size_t done = 0; done < len;) {
        // write may take only part of the block, so the loop goes on from done. Blocks written
        // before a failure stay in the descriptor: after a failed request the caller may find part
        // of a reply there.
        const ssize_t n = ::write(t->call->body_fd, data + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            t->cannot_save = true;
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    return len;
}

// One header line of the reply; a status line starts a new response (after
// "100 Continue", say), whose headers replace those seen before.
size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    std::string_view line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        t->reply->headers.clear();
        return len;
    }
    size_t colon = line.find(':');
    // The blank line that ends the headers has no colon and is passed over. Returning len still
    // matters, since any other count makes libcurl abort.
    if (colon == std::string_view::npos || colon == 0) return len;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Headers past the first 200 are dropped without failing the request, which bounds the memory
    // a reply can take this way.
    if (t->reply->headers.size() < 200) t->reply->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return len;
}

int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* t = static_cast<Transfer*>(user);
    Clock::time_point now = Clock::now();
    if (!t->moving) {
        curl_off_t pretransfer = 0;
        // The pretransfer time stays zero until the connection is ready to carry the request.
        // Until then the idle clock must not run, or a slow handshake would be measured against
        // the send limit.
        if (g_curl.easy_getinfo(t->curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) != CURLE_OK || pretransfer <= 0)
            return 0;  // still resolving, connecting or shaking hands
        t->moving = true;
        t->last_up = up;
        t->last_down = down;
        t->last_move = now;
        return 0;
    }
    if (up != t->last_up || down != t->last_down) {
        t->last_up = up;
        t->last_down = down;
        t->last_move = now;
        return 0;
    }
    // Which limit holds depends on whether the body is out: with a body of 1000 bytes and 400
    // sent, send_ms applies; at 1000, or with no body, receive_ms does. A limit of zero or less
    // turns the check off.
    bool sending = up < static_cast<curl_off_t>(t->call->body.size());
    int64_t limit = sending ? t->call->send_ms : t->call->receive_ms;
    if (limit > 0 && now - t->last_move >= std::chrono::milliseconds(limit)) {
        t->idle_out = true;
        return 1;
    }
    return 0;
}

// The flags are tested before the code, because a callback that stops the transfer leaves only a
// general write or abort error in rc. CURLE_OPERATION_TIMEDOUT covers the connect limit, which
// libcurl watches itself.
HttpFail fail_of(CURLcode rc, const Transfer& t)
{
    if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) return HttpFail::TooLarge;
    if (t.cannot_save) return HttpFail::CannotSave;
    if (t.idle_out || rc == CURLE_OPERATION_TIMEDOUT) return HttpFail::TimedOut;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFail::NotResolved;
    case CURLE_COULDNT_CONNECT:
        return HttpFail::CannotConnect;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HttpFail::Dropped;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpFail::Secure;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpFail::BadAddress;
    default:
        return HttpFail::Other;
    }
}

// Loopback never goes through a proxy; the user's own exceptions still count.
std::string no_proxy_list()
{
    std::string list = "localhost,127.0.0.1,::1";
    const char* env = std::getenv("no_proxy");
    if (!env || !*env) env = std::getenv("NO_PROXY");
    if (env && *env) list = std::string(env) == "*" ? std::string("*") : std::string(env) + "," + list;
    return list;
}

// One deleter for all libcurl objects, the overload chosen by pointer type. unique_ptr does not
// call it for null, so g_curl is needed only once an object exists.
struct CurlFree {
    void operator()(CURL* c) const { g_curl.easy_cleanup(c); }
    void operator()(CURLU* u) const { g_curl.url_cleanup(u); }
    void operator()(curl_slist* l) const { g_curl.slist_free_all(l); }
    void operator()(char* s) const { g_curl.free(s); }
};
template <class T> using CurlPtr = std::unique_ptr<T, CurlFree>;

}

HttpReply http_perform(const HttpCall& call)
{
    HttpReply reply;
    auto failed = [&reply](HttpFail fail, int code = 0) {
        reply.fail = fail;
        reply.code = code;
        return reply;
    };
    if (!library_ready()) return failed(HttpFail::Unavailable);

    // The scheme must be written out and be http or https; nothing is guessed.
    if (call.url.find('\0') != std::string::npos) return failed(HttpFail::BadAddress);
    CurlPtr<CURLU> url(g_curl.url());
    if (!url) return failed(HttpFail::Unavailable);
    // c_str() ends at the first NUL, so without the test above a URL could be cut short and a
    // different address used.
    if (g_curl.url_set(url.get(), CURLUPART_URL, call.url.c_str(), 0) != CURLUE_OK) return failed(HttpFail::BadAddress);
    {
        char* raw = nullptr;
        if (g_curl.url_get(url.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) return failed(HttpFail::BadAddress);
        CurlPtr<char> scheme(raw);
        std::string_view s(scheme.get());
        if (s != "http" && s != "https") return failed(HttpFail::BadAddress);
        raw = nullptr;
        if (g_curl.url_get(url.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return failed(HttpFail::BadAddress);
        CurlPtr<char> host(raw);
        if (!host || !*host) return failed(HttpFail::BadAddress);
    }

    if (!is_token(call.method)) return failed(HttpFail::BadRequest);
    CurlPtr<curl_slist> headers;
    bool has_type = false, has_expect = false;
    auto add_header = [&headers](const std::string& line) {
        curl_slist* next = g_curl.slist_append(headers.get(), line.c_str());
        // On failure the old list is untouched and headers still owns it. On success next is the
        // head of the whole list, usually the same pointer as before, so headers must let go of it
        // first or reset would free the list just extended.
        if (!next) return false;
        (void)headers.release();
        headers.reset(next);
        return true;
    };
    for (const auto& [name, value] : call.headers) {
        if (!is_token(name) || !is_header_value(value)) return failed(HttpFail::BadRequest);
        has_type = has_type || same_nocase(name, "Content-Type");
        has_expect = has_expect || same_nocase(name, "Expect");
        // "Name;" is libcurl's way to send a header with an empty value.
        if (!add_header(value.empty() ? name + ";" : name + ": " + value)) return failed(HttpFail::Unavailable);
    }
    // Send the body at once rather than waiting for "100 Continue", and add no
    // content type of our own.
    if (!has_expect && !add_header("Expect:")) return failed(HttpFail::Unavailable);
    if (!has_type && !add_header("Content-Type:")) return failed(HttpFail::Unavailable);

    // Declared after url and headers so that it is destroyed before them: the handle refers to
    // both without copying them.
    CurlPtr<CURL> curl(g_curl.easy_init());
    if (!curl) return failed(HttpFail::Unavailable);
    CURL* c = curl.get();
    Transfer t;
    t.curl = c;
    t.call = &call;
    t.reply = &reply;

    const std::string& m = call.method;
    // POST, PUT and PATCH take the body path even when empty, so that a length of 0 is sent.
    bool sends_body = !call.body.empty() || m == "POST" || m == "PUT" || m == "PATCH";
    CURLcode set = CURLE_OK;
    auto opt = [&set](CURLcode rc) {
        // Keeps the first error. Later options are still tried, but the check after the last one
        // returns before anything is sent.
        if (set == CURLE_OK) set = rc;
    };
    opt(g_curl.easy_setopt(c, CURLOPT_CURLU, url.get()));
    opt(g_curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https"));
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    opt(g_curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
    opt(g_curl.easy_setopt(c, CURLOPT_USERAGENT, "TamsoERP/1.0"));
    opt(g_curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L));
    opt(g_curl.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L));
    opt(g_curl.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L));
    opt(g_curl.easy_setopt(c, CURLOPT_NOPROXY, no_proxy_list().c_str()));
    int64_t connect_ms = call.resolve_ms + call.connect_ms;
    // libcurl has one limit for resolving and connecting together, so the two are added: 5000 and
    // 10000 give 15000 ms. A sum of zero or less becomes 30 seconds.
    opt(g_curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_ms > 0 ? connect_ms : 30000)));
    opt(g_curl.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()));
    opt(g_curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data));
    opt(g_curl.easy_setopt(c, CURLOPT_WRITEDATA, &t));
    opt(g_curl.easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header));
    opt(g_curl.easy_setopt(c, CURLOPT_HEADERDATA, &t));
    // libcurl calls on_progress only with this switched off; without it the idle limits would not
    // work.
    opt(g_curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L));
    opt(g_curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress));
    opt(g_curl.easy_setopt(c, CURLOPT_XFERINFODATA, &t));
    // Refuses at once a reply that announces a larger size; on_data catches one that announces
    // none.
    opt(g_curl.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(call.max_reply)));
    if (sends_body) {
        opt(g_curl.easy_setopt(c, CURLOPT_POST, 1L));
        // The explicit size lets the body hold NUL bytes. libcurl does not copy the data, so
        // call.body must stay unchanged until easy_perform returns.
        opt(g_curl.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size())));
        opt(g_curl.easy_setopt(c, CURLOPT_POSTFIELDS, call.body.data()));
        // Changes only the method word; the body is still sent the way a POST sends it.
        if (m != "POST") opt(g_curl.easy_setopt(c, CURLOPT_CUSTOMREQUEST, m.c_str()));
    } else if (m == "GET") {
        opt(g_curl.easy_setopt(c, CURLOPT_HTTPGET, 1L));
    } else if (m == "HEAD") {
        // Sending HEAD as a custom method instead would leave libcurl waiting for a body that does
        // not come.
        opt(g_curl.easy_setopt(c, CURLOPT_NOBODY, 1L));
    } else {
        opt(g_curl.easy_setopt(c, CURLOPT_CUSTOMREQUEST, m.c_str()));
    }
    if (set != CURLE_OK) return failed(HttpFail::Other, static_cast<int>(set));

    CURLcode rc = g_curl.easy_perform(c);
    long status = 0;
    // The status is filled in even when the transfer failed: a reply cut off at the cap can carry
    // 200 along with TooLarge, so callers must look at fail first.
    if (g_curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) reply.status = static_cast<int32_t>(status);
    if (rc != CURLE_OK) {
        reply.fail = fail_of(rc, t);
        reply.code = static_cast<int>(rc);
    }
    return reply;
}

}
