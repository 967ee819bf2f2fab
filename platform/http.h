// The HTTP transport under the system's network calls: one blocking request
// per call over libcurl, with its own connection. Certificates and host names
// are always verified, redirects are never followed, only http and https are
// spoken, and a reply larger than the cap is cut off with an error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// What went wrong with a request, in the terms the callers report.
enum class HttpFail {
    None,
    Unavailable,    // the library could not be started
    BadAddress,     // not an http or https URL with a host
    BadRequest,     // a method or header that would break the request line
    TimedOut,
    NotResolved,    // the host name did not resolve
    CannotConnect,
    Dropped,        // the connection broke while sending or receiving
    Secure,         // TLS handshake or certificate check failed
    TooLarge,       // the reply passed max_reply bytes
    CannotSave,     // the reply's file could not be written
    Other,          // see HttpReply::code
};

inline constexpr size_t http_default_max_reply = size_t(64) << 20;

struct HttpCall {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // sent in order
    std::string body;
    // Resolving and connecting (with the TLS handshake) share one limit; sending and
    // receiving are idle limits: the longest wait for the next bytes to move.
    int64_t resolve_ms = 15000;
    int64_t connect_ms = 15000;
    int64_t send_ms = 120000;
    int64_t receive_ms = 120000;
    size_t max_reply = http_default_max_reply;
    // When not -1, the reply's body goes to this open file as it arrives, not into
    // HttpReply::body; a failed write ends the request (CannotSave).
    int body_fd = -1;
};

struct HttpReply {
    int32_t status = 0;  // 0 when no response header was read
    std::string body;    // what was received, also when the request failed later (empty with body_fd)
    HttpFail fail = HttpFail::None;
    int code = 0;        // the library's own error code when fail is not None
    // The header lines of the final response as (name, value), in order, names as sent.
    std::vector<std::pair<std::string, std::string>> headers;
};

// Performs the request; never throws. Safe to call from several threads at once.
HttpReply http_perform(const HttpCall& call);

}
