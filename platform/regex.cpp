// PCRE2 behind plat::Regex: compiled once, matched with fresh match data per
// call and a shared, read-only match context holding the limits.
#include "platform/regex.h"

// Compiles a pattern into an owned Code object, searches subjects with it and copies the captured
// text out. The constructor fills the object and a search only reads it, keeping its changing
// state in match data of its own. replace_all repeats search, carrying the offset forward. The
// width must be defined before pcre2.h is included, because it selects the 8-bit functions behind
// the plain names.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace plat {

namespace {

// Generous for any real narration, small enough to stop a runaway search fast.
constexpr uint32_t match_limit = 2'000'000;
constexpr uint32_t depth_limit = 5'000;
// Counted in KiB, so this allows 32 MiB.
constexpr uint32_t heap_limit_kib = 32 * 1024;

std::string error_text(int code)
{
    PCRE2_UCHAR buf[160];
    int n = pcre2_get_error_message(code, buf, sizeof buf);
    if (n < 0) return "regular expression error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

}

// Both pointers start null, which PCRE2's free functions accept, so a constructor that throws
// halfway still cleans up correctly.
struct Regex::Code {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Code()
    {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

Regex::Regex(std::string_view pattern, bool ignore_case) : m_code(std::make_unique<Code>())
{
    // Without this option "$" also matches before a final newline, so "a$" would match in "a\n".
    uint32_t options = PCRE2_DOLLAR_ENDONLY;
    if (ignore_case) options |= PCRE2_CASELESS;
    int err = 0;
    PCRE2_SIZE at = 0;
    m_code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &err, &at,
                                 nullptr);
    if (!m_code->code) throw RegexError(error_text(err));
    m_code->context = pcre2_match_context_create(nullptr);
    if (!m_code->context) throw RegexError("out of memory for a regular expression");
    pcre2_set_match_limit(m_code->context, match_limit);
    pcre2_set_depth_limit(m_code->context, depth_limit);
    pcre2_set_heap_limit(m_code->context, heap_limit_kib);
}

// Defaulted here, where Code is complete, because unique_ptr needs the full type to delete it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::search(std::string_view subject, Match& out, std::size_t offset) const
{
    // An offset equal to the size is allowed, so an empty match at the end can be found.
    if (offset > subject.size()) return false;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(m_code->code, nullptr);
    if (!md) throw RegexError("out of memory for a regular expression");
    int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, 0, md,
                         m_code->context);
    if (rc == PCRE2_ERROR_NOMATCH) {
        pcre2_match_data_free(md);
        return false;
    }
    if (rc < 0) {
        pcre2_match_data_free(md);
        throw RegexError(error_text(rc));
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    uint32_t pairs = pcre2_get_ovector_count(md);
    // Sized by the pattern, not by the match: "(a)|(b)" on "a" gives three entries, the last
    // empty.
    out.groups.assign(pairs, std::string());
    for (uint32_t i = 0; i < pairs; ++i) {
        if (ov[2 * i] == PCRE2_UNSET || ov[2 * i + 1] < ov[2 * i]) continue;
        out.groups[i] = std::string(subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
    }
    out.begin = ov[0];
    out.end = ov[1] < ov[0] ? ov[0] : ov[1];
    pcre2_match_data_free(md);
    return true;
}

bool Regex::search(std::string_view subject) const
{
    Match m;
    return search(subject, m);
}

std::string Regex::replace_all(std::string_view subject, std::string_view with) const
{
    std::string out;
    std::size_t pos = 0;
    Match m;
    while (pos <= subject.size() && search(subject, m, pos)) {
        out.append(subject.substr(pos, m.begin - pos));
        out.append(with);
        // After an empty match one byte is copied and stepped over, or the same match would repeat
        // forever. Replacing "x*" in "ab" with "-" gives "-a-b-".
        if (m.end == m.begin) {
            if (m.end < subject.size()) out += subject[m.end];
            pos = m.end + 1;
        } else {
            pos = m.end;
        }
    }
    if (pos < subject.size()) out.append(subject.substr(pos));
    return out;
}

}
