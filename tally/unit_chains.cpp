// Compound units of a Tally text ("Box of 10 Nos") and the built-in groups a text renames.
// The books keep simple units only: an item of a compound unit is kept in its smallest
// unit, and the units of its compound are kept in the books beside it, so that quantities
// and rates in any of them, read now or by a later import, come in the item's unit.
#include "core/books.h"
#include "tally/import_run.h"
#include "util/text.h"

#include <charconv>

namespace {

constexpr const char* kChainsKey = "tally_unit_chains";

std::vector<std::string> split(const std::string& s, char by)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at = s.find(by); at != std::string::npos; at = s.find(by, from)) {
        out.push_back(s.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(s.substr(from));
    return out;
}

std::string number_text(double v)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, static_cast<size_t>(end - buf));
}

}

const TallyUnitChain* TallyRun::item_chain(int64_t item)
{
    if (!item_chains_read) {
        item_chains_read = true;
        // "id\tname\tunit\tsize\tunit\tsize...", one item a line.
        for (const std::string& line : split(books.meta_get(kChainsKey, ""), '\n')) {
            const std::vector<std::string> f = split(line, '\t');
            if (f.size() < 6 || f.size() % 2 != 0) continue;
            int64_t id = 0;
            std::from_chars(f[0].data(), f[0].data() + f[0].size(), id);
            TallyUnitChain chain;
            for (size_t i = 2; i < f.size(); i += 2) {
                double size = 0;
                std::from_chars(f[i + 1].data(), f[i + 1].data() + f[i + 1].size(), size);
                if (!(size > 0)) break;
                chain.emplace_back(f[i], size);
            }
            if (id != 0 && chain.size() == (f.size() - 2) / 2) item_chains[id] = {f[1], chain};
        }
    }
    const auto it = item_chains.find(item);
    if (it == item_chains.end()) return nullptr;
    // An id the books gave again to another item after the first was deleted.
    const Item* now = books.item_by_id(item);
    if (!now || lower(now->name) != lower(it->second.first)) return nullptr;
    return &it->second.second;
}

void TallyRun::keep_item_chain(int64_t item, const TallyUnitChain& chain)
{
    item_chain(item);
    const Item* it = books.item_by_id(item);
    item_chains[item] = {it ? it->name : std::string(), chain};
    item_chains_changed = true;
}

void TallyRun::save_item_chains()
{
    if (!item_chains_changed) return;
    std::string text;
    for (const auto& [id, named] : item_chains) {
        text += std::to_string(id) + "\t" + named.first;
        for (const auto& [unit, size] : named.second) text += "\t" + unit + "\t" + number_text(size);
        text += "\n";
    }
    books.meta_set(kChainsKey, text);
    item_chains_changed = false;
}

const Group* TallyRun::group_named(const std::string& name) const
{
    if (const auto it = renamed_groups.find(lower(trim(name))); it != renamed_groups.end())
        if (const Group* g = books.group_by_name(it->second)) return g;
    return books.group_by_name(name);
}
