// Making and reading drill keys. Keys carry voucher-type names that may come from
// imports and other copies, so they are read as whole texts of any length.
#include "reports/drill.h"

#include <charconv>

namespace {

// Reads the fields of a key one after another, stopping for good at the first that does
// not match, as a scan of "id:from:to:name" would.
class Fields {
public:
    explicit Fields(std::string_view text) : m_rest(text) {}

    // A decimal integer after any leading blanks, with an optional sign.
    template <typename Int>
    bool number(Int& out)
    {
        if (m_stopped) return false;
        std::string_view s = m_rest;
        while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
        if (s.size() > 1 && s.front() == '+' && s[1] >= '0' && s[1] <= '9') s.remove_prefix(1);
        Int v{};
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc()) return stop();
        m_rest = s.substr(size_t(end - s.data()));
        out = v;
        return true;
    }

    bool colon()
    {
        if (m_stopped || m_rest.empty() || m_rest.front() != ':') return stop();
        m_rest.remove_prefix(1);
        return true;
    }

    // The rest up to a line feed; at least one character.
    bool line(std::string& out)
    {
        if (m_stopped) return false;
        const std::string_view s = m_rest.substr(0, m_rest.find('\n'));
        if (s.empty()) return stop();
        out.assign(s);
        m_rest.remove_prefix(s.size());
        return true;
    }

private:
    static bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    bool stop()
    {
        m_stopped = true;
        return false;
    }

    std::string_view m_rest;
    bool m_stopped = false;
};

}

std::string drill_key(std::string_view kind, int64_t id)
{
    std::string key(kind);
    key += ':';
    key += std::to_string(id);
    return key;
}

RQuery parse_drill_key(const RQuery& current, std::string_view key)
{
    RQuery next;
    next.from = current.from;
    next.to = current.to;
    next.c_open = current.c_open;
    next.c_trans = current.c_trans;
    next.c_net = current.c_net;
    next.c_close = current.c_close;
    next.names = current.names;

    // The kind ends at the first ':' or '~'; a '~' after a ':' belongs to a name.
    if (const size_t tilde = key.find('~'); tilde != std::string_view::npos && tilde < key.find(':')) {
        next.kind.assign(key.substr(0, tilde));
        next.vtype.assign(key.substr(tilde + 1));
        return next;
    }

    const size_t colon = key.find(':');
    next.kind.assign(key.substr(0, colon));
    const std::string_view rest = colon == std::string_view::npos ? std::string_view() : key.substr(colon + 1);

    if (next.kind == "daybook" || next.kind == "ledgerv") {
        Fields f(rest);
        int64_t id = 0;
        int32_t from = 0, to = 0;
        if (f.number(id) && f.colon() && f.number(from) && f.colon() && f.number(to) && next.kind == "daybook" &&
            f.colon())
            f.line(next.vtype);
        next.id = id;
        if (from != 0) next.from = from;
        if (to != 0) next.to = to;
        if (next.kind == "ledgerv") next.kind = "ledger";
        return next;
    }

    Fields f(rest);
    int64_t id = 0;
    f.number(id);
    next.id = id;
    if (next.kind == "ledger") next.kind = "lmonth";
    return next;
}
