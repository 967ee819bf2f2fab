// The system's one way onto the network: a blocking request that never throws and
// reports failures as short texts for the user, and the XML POST to a running
// Tally. Called from background job threads only, never from the window's thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResult {
    int32_t status = 0;  // 0 when no response header was read
    std::string body;    // the reply's bytes
    std::string error;   // empty on success; an HTTP error status is not an error
    HttpHeaders headers; // the reply's header lines (name, value), in order
};

// The largest reply accepted; a longer one ends with error "reply too large".
inline constexpr size_t http_max_reply = size_t(64) << 20;

// Resolving and connecting get 15 s each, sending 120 s; receive_timeout_ms is the
// longest wait for the reply's next bytes.
// max_reply caps the reply's body ("reply too large" beyond it).
HttpResult http_request(std::string_view method, std::string_view url, const HttpHeaders& headers,
                        std::string_view body, int32_t receive_timeout_ms, size_t max_reply = http_max_reply);

// The user's text for a network error code (the codes of the table below, any
// other as "network error " and the code).
std::string http_error_text(int32_t code);

// Error codes http_request reports through http_error_text.
inline constexpr int32_t http_timed_out = 12002;
inline constexpr int32_t http_not_resolved = 12007;
inline constexpr int32_t http_cannot_connect = 12029;
inline constexpr int32_t http_dropped = 12030;
inline constexpr int32_t http_secure_failed = 12175;

// The largest answer tally_post takes.
inline constexpr uint64_t tally_max_reply = uint64_t(1) << 30;

// POSTs xml as UTF-16LE (no byte-order mark) to a running Tally and saves its answer,
// bytes as they came, in a new file at answer_path (owner-only; an existing path is
// refused), written as it arrives so an answer never stands in memory whole. "localhost"
// right after "://" is sent to 127.0.0.1. Raises std::runtime_error when Tally cannot be
// reached, answers other than 200, or sends more than max_reply bytes; the file is then
// removed.
void tally_post(std::string_view url, std::u16string_view xml, const std::string& answer_path,
                uint64_t max_reply = tally_max_reply);
