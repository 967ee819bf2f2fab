// The HSN/SAC list and its checks. The list and the index are process-wide,
// filled at start-up and only read afterwards, from any thread, without a lock.
// The index holds the first row of a code that occurs twice; the list keeps both.
#include "util/hsn.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "util/inflate.h"

namespace {

// Parses tab-separated code rows into a list and an index by code, then answers lookups, searches
// and checks from them. Text or a compressed resource can be loaded at once, or a resource can be
// deferred; readers reach the rows through table(), which does any deferred load first. Loading
// replaces the rows in place, so it has to be over before other threads read, and it ends the life
// of row pointers given out earlier. The usual rates come from the chapter digits alone, without
// the list.
struct CodeHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct HsnTable {
    std::vector<HsnEntry> rows;
    // Holds positions in rows, not pointers, because rows moves its entries as it grows. The
    // transparent hash and equal_to let hsn_find look up a string_view without building a string.
    std::unordered_map<std::string, std::size_t, CodeHash, std::equal_to<>> index;
};

HsnTable& filled()
{
    static HsnTable t;
    return t;
}

// A resource handed over at start is read the first time the list is asked for.
std::mutex g_mutex;
// Starts true: with nothing handed over, readers get the empty list and never take the lock.
std::atomic<bool> g_ready{true};
const unsigned char* g_pending = nullptr;
std::size_t g_pending_size = 0;

void fill(std::string_view text);
void fill_from(const unsigned char* data, std::size_t size);

HsnTable& table()
{
    // The acquire pairs with the release store after filling, so a thread that sees true also sees
    // the finished rows.
    if (!g_ready.load(std::memory_order_acquire)) {
        std::lock_guard lock(g_mutex);
        // Checked again under the lock, since another thread may have filled the list while this
        // one waited.
        if (!g_ready.load(std::memory_order_relaxed)) {
            fill_from(g_pending, g_pending_size);
            g_ready.store(true, std::memory_order_release);
        }
    }
    return filled();
}

bool all_digits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The query must be lower-cased already; only the text is folded here, and only its ASCII letters.
bool contains_lower(std::string_view text, std::string_view lowered_query)
{
    if (lowered_query.size() > text.size()) return false;
    for (std::size_t i = 0; i + lowered_query.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < lowered_query.size() && ascii_lower(text[i + k]) == lowered_query[k]) ++k;
        if (k == lowered_query.size()) return true;
    }
    return false;
}

}

namespace {

void fill(std::string_view text)
{
    // Uses filled(), not table(): the callers hold g_mutex, and table() could try to lock it a
    // second time.
    HsnTable& t = filled();
    t.rows.clear();
    t.index.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? text.size() : nl + 1;
        // Files with CRLF line ends would otherwise leave a carriage return at the end of each
        // description.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) continue;
        std::size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) continue;
        std::string_view code = line.substr(tab1 + 1, tab2 - tab1 - 1);
        if (code.empty()) continue;
        HsnEntry row;
        row.kind = line[0] == 'S' ? 'S' : 'H';
        row.code = std::string(code);
        row.description = std::string(line.substr(tab2 + 1));
        // Comes before the push_back, while rows.size() is still the position this row will take.
        t.index.try_emplace(row.code, t.rows.size());
        t.rows.push_back(std::move(row));
    }
}

void fill_from(const unsigned char* data, std::size_t size)
{
    try {
        // Four bytes or fewer leave no compressed data after the length.
        if (data == nullptr || size <= 4) {
            fill({});
            return;
        }
        std::uint32_t length = data[0] | (std::uint32_t(data[1]) << 8) | (std::uint32_t(data[2]) << 16) |
                               (std::uint32_t(data[3]) << 24);
        // The length is only a hint for reserving memory; the output is not checked against it.
        // With lenient off, damaged data throws and the list ends up empty rather than cut short.
        fill(inflate_raw(data + 4, size - 4, length, false));
    } catch (...) {
        fill({});
    }
}

}

void hsn_load(std::string_view text)
{
    std::lock_guard lock(g_mutex);
    fill(text);
    g_ready.store(true, std::memory_order_release);
}

bool hsn_load_resource(const unsigned char* data, std::size_t size)
{
    {
        // The lock ends with this block, before hsn_loaded() goes through table(), which may need
        // the same mutex.
        std::lock_guard lock(g_mutex);
        fill_from(data, size);
        g_ready.store(true, std::memory_order_release);
    }
    return hsn_loaded();
}

void hsn_defer_resource(const unsigned char* data, std::size_t size)
{
    std::lock_guard lock(g_mutex);
    g_pending = data;
    g_pending_size = size;
    g_ready.store(false, std::memory_order_release);
}

bool hsn_loaded() { return !table().rows.empty(); }

const std::vector<HsnEntry>& hsn_list() { return table().rows; }

// The pointer leads into the shared list and holds until the next load.
const HsnEntry* hsn_find(std::string_view code)
{
    const HsnTable& t = table();
    auto it = t.index.find(code);
    return it == t.index.end() ? nullptr : &t.rows[it->second];
}

std::string check_hsn(std::string_view code, bool is_service)
{
    std::string c(code);
    if (code.empty()) return "HSN/SAC not given";
    if (!all_digits(code)) return "HSN/SAC has letters or spaces (" + c + ")";
    if (code.size() < 4) return "HSN/SAC needs at least 4 digits (" + c + ")";
    if (code.size() % 2 != 0) return "HSN/SAC has 4, 6 or 8 digits (" + c + ")";
    bool sac = code.starts_with("99");
    if (is_service && !sac) return "A service needs a SAC code (starting 99), not HSN " + c;
    if (!is_service && sac) return "Goods need an HSN code, not SAC " + c;
    // Asked only when there is a list; without one, every code would be refused. The call also
    // triggers a deferred load.
    if (hsn_loaded() && !hsn_find(code)) return c + " is not in the GST portal's HSN/SAC list";
    return "";
}

std::vector<double> hsn_rates(std::string_view code)
{
    if (code.size() < 2 || !all_digits(code.substr(0, 2))) return {};
    // Two digits are enough, so a half-typed code already gets rates: "1006" is chapter 10 and
    // gives 5, then 0.
    int ch = (code[0] - '0') * 10 + (code[1] - '0');
    if (ch <= 12 || ch == 14 || ch == 23) return {5, 0};
    if ((ch >= 15 && ch <= 20) || (ch >= 50 && ch <= 64)) return {5, 18};
    switch (ch) {
    case 21: return {5, 18, 40};
    case 22: case 27: case 87: case 88: case 89: return {18, 5, 40};
    case 24: return {40, 18, 5};
    case 30: case 31: return {5, 0, 18};
    case 48: case 96: return {18, 5, 0};
    case 49: return {0, 5, 18};
    case 71: return {3, 0.25, 5, 18};
    case 93: return {18, 40};
    case 99: return {18, 5, 0, 40};
    default: return {18, 5};
    }
}

std::vector<const HsnEntry*> hsn_search(std::string_view query, std::size_t limit)
{
    std::string q(query);
    for (char& c : q) c = ascii_lower(c);
    // Digits alone search codes only: "10" finds codes starting with 10, never a description
    // containing it. With a letter or blank, the whole query must occur in the description as one
    // run of text.
    bool by_code = !q.empty() && all_digits(q);
    std::vector<const HsnEntry*> found;
    for (const HsnEntry& row : table().rows) {
        // Tested before the row is matched, so a limit of 0 gives an empty result.
        if (found.size() >= limit) break;
        bool match = q.empty() || (by_code ? row.code.starts_with(q) : contains_lower(row.description, q));
        if (match) found.push_back(&row);
    }
    return found;
}
