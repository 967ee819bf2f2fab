// What the Tally import keeps of one master element until its pass: the texts that pass
// reads, packed into one string. A master then costs about the text it brings, not a tree
// of every element it holds, so masters full of elements the import never reads stay small.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct XNode;

class TallyRecord {
public:
    // The master's name (XNode::master_name).
    std::string name() const { return text(kName); }
    // The text kept under key; "" when none was kept.
    std::string text(std::string_view key) const;
    bool has(std::string_view key) const;
    // The records kept under key, in the order they were added.
    std::vector<TallyRecord> parts(std::string_view key) const;

    void add(std::string_view key, std::string_view value);
    void add_part(std::string_view key, const TallyRecord& part);
    // The trimmed text of the first child of each tag that e has.
    void keep(const XNode& e, std::initializer_list<const char*> tags);
    // Gives back what adding left unused.
    void shrink() { m_packed.shrink_to_fit(); }
    // Where the master's element begins in the text, to place its issues in the order of the file.
    uint64_t at() const { return m_at; }
    void set_at(uint64_t offset) { m_at = offset; }

    static constexpr std::string_view kName = "#name";

private:
    // Calls found(value) for every entry under key until it returns false.
    template <class F> void each(std::string_view key, F found) const;

    std::string m_packed{}; // key length (1 byte), key, value length (varint), value; ...
    uint64_t m_at = 0;
};
