// Regular expressions for text read from outside files (statement narrations
// and heads). PCRE2 does the work, without JIT, with the ECMAScript meaning of
// "$" and ASCII classes; every match runs under a match, depth and heap limit,
// so a long hostile text costs bounded time and memory. A pattern is compiled
// once and may then be used from any thread.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A pattern that does not compile, a limit reached or any other engine failure.
struct RegexError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Regex {
public:
    // Throws RegexError when the pattern does not compile.
    explicit Regex(std::string_view pattern, bool ignore_case = false);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    struct Match {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::vector<std::string> groups;   // [0] the whole match; an unset group is empty
    };

    // The first match starting at or after offset; false when there is none.
    // Throws RegexError when a limit is reached.
    bool search(std::string_view subject, Match& out, std::size_t offset = 0) const;
    bool search(std::string_view subject) const;
    // Every match replaced by the literal text with. Throws RegexError.
    std::string replace_all(std::string_view subject, std::string_view with) const;

private:
    struct Code;
    std::unique_ptr<Code> m_code;
};

}
