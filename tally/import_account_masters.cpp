// The account groups, units and voucher types of a Tally text that the company lacks.
// Groups come in rounds, so a sub-group may precede its parent in the text.
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/values.h"
#include "util/money.h"
#include "util/text.h"

#include <climits>
#include <tuple>
#include <stdexcept>

namespace {

char group_nature(const TallyRecord& e)
{
    const bool revenue = tally_yes(e.text("ISREVENUE"));
    const bool positive = tally_yes(e.text("ISDEEMEDPOSITIVE"));
    if (revenue) return positive ? 'E' : 'I';
    return positive ? 'A' : 'L';
}

// The signed whole number at the start of s; 0 when it starts with none.
int leading_int(const std::string& s)
{
    // "2 places" gives 2 and "-3" gives -3; reading ends at the first character that is no digit.
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Stopping as soon as the value passes INT_MAX keeps the long long far from overflow and
        // lets the cast below fit with either sign.
        if (v > INT_MAX) {
            v = INT_MAX;
            break;
        }
    }
    return static_cast<int>(neg ? -v : v);
}

// The RESERVEDNAME of a built-in voucher type, as attribute or child.
std::string reserved_name(const XNode& e)
{
    if (const auto it = e.attributes.find("RESERVEDNAME"); it != e.attributes.end()) return trim(it->second);
    return e.child_text("RESERVEDNAME");
}

// The key under which the records keep the reserved name. An XML element name cannot start with
// '#', so it cannot collide with a tag.
constexpr std::string_view kReserved = "#reserved";

// Either mark is enough: a unit naming additional units is compound even when ISSIMPLEUNIT is
// absent.
bool is_compound(const TallyRecord& e)
{
    return lower(e.text("ISSIMPLEUNIT")) == "no" || !e.text("ADDITIONALUNITS").empty();
}

// The chain of a unit through the compounds its smaller unit may be in turn: a simple unit
// is itself. Empty for one that cannot be read: a first unit that is compound, a
// conversion that is no number above 0, a unit met twice, or too deep.
TallyUnitChain chain_of(const std::map<std::string, const TallyRecord*>& compounds, const std::string& name, int depth)
{
    const auto it = compounds.find(lower(name));
    // A name that is no compound ends the recursion as the smallest unit, of size 1. Whether such
    // a unit exists is not checked here.
    if (it == compounds.end()) return {{name, 1.0}};
    // This also ends a circle: where two compounds name each other as second unit, the recursion
    // runs to this limit and the empty chain is handed back through every level.
    if (depth > 8) return {};
    const TallyRecord& e = *it->second;
    const std::string first = e.text("BASEUNITS"), second = e.text("ADDITIONALUNITS");
    double conversion = 0;
    // Writing the last test as not above 0 also turns away a conversion that is not a number.
    if (first.empty() || second.empty() || compounds.contains(lower(first)) ||
        !tally_read(e.text("CONVERSION"), TallyValue::Quantity, conversion) || !(conversion > 0))
        return {};
    const TallyUnitChain rest = chain_of(compounds, second, depth + 1);
    if (rest.empty()) return {};
    for (const auto& [unit, size] : rest)
        if (lower(unit) == lower(first)) return {};
    // Sizes are counted in the last unit of the chain. For a Box of 10 of a compound that is
    // itself a Pkt of 12 Pcs, the rest is Pkt 12, Pcs 1, so the Box is 10 * 12 = 120 and the chain
    // reads Box 120, Pkt 12, Pcs 1.
    TallyUnitChain chain{{first, conversion * rest.front().second}};
    chain.insert(chain.end(), rest.begin(), rest.end());
    return chain;
}

// Compound units are not made: each is named, with the unit its items are kept in.
void read_compounds(TallyRun& run)
{
    // Filled in a pass of its own, since a compound may name one that comes later in the text. It
    // holds pointers to the run's records, which must stay in place until this function ends; of
    // two records with one name, the later is used.
    std::map<std::string, const TallyRecord*> compounds;
    for (const TallyRecord& e : run.elements("UNIT"))
        if (!e.name().empty() && is_compound(e)) compounds[lower(e.name())] = &e;
    for (const TallyRecord& e : run.elements("UNIT")) {
        const std::string name = e.name();
        if (name.empty() || !is_compound(e) || run.compounds.contains(lower(name))) continue;
        run.at = e.at();
        const TallyUnitChain chain = chain_of(compounds, name, 0);
        // An empty chain is stored as well, so a compound that cannot be read is still known as
        // one and a repeat of its name gives no second issue.
        run.compounds[lower(name)] = chain;
        if (chain.empty()) {
            run.issue("Unit " + name + ": a compound unit whose units or conversion cannot be read, not made");
            continue;
        }
        std::string sizes;
        // The last unit is left out of the list, being the one the others are measured in.
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            sizes += (i ? ", a " : "a ") + chain[i].first + " is " + fmt_qty(chain[i].second, chain.back().first);
        run.issue("Unit " + name + ": a compound unit, not made (the books keep simple units): its items are kept in " +
                  chain.back().first + ", " + sizes);
    }
}

}

// The record takes over just the tags named here. A field that import_groups or alter_group is to
// read from it must be added to this list first.
TallyRecord group_record(const XNode& e)
{
    TallyRecord r;
    r.keep(e, {"PARENT", "ISREVENUE", "ISDEEMEDPOSITIVE", "AFFECTSGROSSPROFIT", "ISSUBLEDGER"});
    if (const std::string reserved = reserved_name(e); !reserved.empty()) r.add(kReserved, reserved);
    return r;
}

TallyRecord unit_record(const XNode& e)
{
    TallyRecord r;
    r.keep(e, {"ORIGINALNAME", "DECIMALPLACES", "ISSIMPLEUNIT", "BASEUNITS", "ADDITIONALUNITS", "CONVERSION"});
    return r;
}

TallyRecord vtype_record(const XNode& e)
{
    TallyRecord r;
    r.keep(e, {"PARENT", "ABBR", "NUMBERINGMETHOD", "ISACTIVE", "PREVENTDUPLICATES"});
    if (const std::string reserved = reserved_name(e); !reserved.empty()) r.add(kReserved, reserved);
    return r;
}

std::map<std::string, std::string> vtype_parents(const TallyRun& run)
{
    std::map<std::string, std::string> parent_of;
    for (const TallyRecord& e : run.elements("VOUCHERTYPE")) {
        const std::string name = e.name();
        std::string parent = e.text("PARENT");
        // A built-in type the user renamed names itself as parent and keeps its reserved name.
        if (parent.empty() || parent == name) parent = e.text(kReserved);
        // A built-in type that was not renamed can end up as its own parent, so a walk up this map
        // must not rely on reaching an empty name.
        parent_of[name] = parent;
    }
    return parent_of;
}

void import_groups(TallyRun& run)
{
    Books& b = run.books;
    std::vector<const TallyRecord*> pending;
    // A built-in group the user renamed in Tally is the books' own built-in group.
    for (const TallyRecord& e : run.elements("GROUP")) {
        const std::string name = e.name(), reserved = e.text(kReserved);
        // A group the books already have under this name is left alone, even if its reserved name
        // differs.
        if (name.empty() || reserved.empty() || lower(reserved) == lower(name) || b.group_by_name(name)) continue;
        const Group* built_in = b.group_by_name(reserved);
        // The match must be a group the books themselves mark as built in; one that merely bears
        // the reserved name does not count.
        if (!built_in || !built_in->reserved) continue;
        run.at = e.at();
        run.renamed_groups[lower(name)] = built_in->name;
        run.issue("Group " + name + ": Tally's built-in group " + built_in->name + " under another name, taken as " +
                  built_in->name);
    }
    for (const TallyRecord& e : run.elements("GROUP")) pending.push_back(&e);
    // With C under B, B under A, and A last in the text, the first round makes A, the second B and
    // the third C. A round with progress takes at least one record off the list, so the loop ends.
    while (!pending.empty()) {
        bool progress = false;
        std::vector<const TallyRecord*> waiting;
        for (const TallyRecord* e : pending) {
            run.at = e->at();
            const std::string name = e->name();
            if (name.empty()) continue;
            // Covers groups of the books as well as a name repeated in the text, whose first
            // record wins.
            if (run.group_named(name)) {
                progress = true;
                continue;
            }
            const std::string parent = tally_ref(e->text("PARENT"));
            const Group* up = parent.empty() ? nullptr : run.group_named(parent);
            if (!parent.empty() && !up) {
                waiting.push_back(e);
                continue;
            }
            Group g;
            g.name = name;
            g.parent = up ? up->id : 0;
            g.nature = group_nature(*e);
            g.gross = tally_yes(e->text("AFFECTSGROSSPROFIT"));
            g.subledger = tally_yes(e->text("ISSUBLEDGER"));
            // A refused group leaves the list like a made one. Its sub-groups then keep waiting
            // and are reported below for the missing parent.
            try {
                save_group(b, g);
                ++run.result.groups;
            } catch (const std::exception& ex) {
                run.issue("Group " + name + ": " + ex.what());
            }
            progress = true;
        }
        pending = std::move(waiting);
        // What still waits now has a parent that is in neither the books nor the text, was
        // refused, or stands in a circle with it.
        if (!progress) break;
    }
    for (const TallyRecord* e : pending) {
        run.at = e->at();
        run.issue("Group " + e->name() + ": parent '" + tally_ref(e->text("PARENT")) + "' not found");
    }
}

void import_units(TallyRun& run)
{
    Books& b = run.books;
    // Comes first so that the compounds are recorded and reported before the loop below passes
    // over them.
    read_compounds(run);
    for (const TallyRecord& e : run.elements("UNIT")) {
        run.at = e.at();
        const std::string symbol = e.name();
        if (symbol.empty() || is_compound(e) || b.unit_by_symbol(symbol)) continue;
        Unit u;
        u.symbol = symbol;
        u.formal = e.text("ORIGINALNAME");
        u.decimals = leading_int(e.text("DECIMALPLACES"));
        // Four decimals is the most taken over: a unit with 6 in the text is saved with 4.
        if (u.decimals > 4) u.decimals = 4;
        try {
            save_unit(b, u);
            ++run.result.units;
        } catch (const std::exception& ex) {
            run.issue("Unit " + symbol + ": " + ex.what());
        }
    }
}

void import_vtypes(TallyRun& run)
{
    Books& b = run.books;
    // Gathered from all the types before any is made, so a type may derive from one that comes
    // later in the text.
    const std::map<std::string, std::string> parent_of = vtype_parents(run);
    for (const TallyRecord& e : run.elements("VOUCHERTYPE")) {
        run.at = e.at();
        const std::string name = e.name();
        if (name.empty() || b.vtype_by_name(name)) continue;
        const std::string base = tally_voucher_base(parent_of, name);
        if (base.empty()) {
            run.issue("Voucher type " + name + ": unsupported type, skipped");
            continue;
        }
        VoucherType vt;
        vt.name = name;
        vt.base = base;
        vt.abbr = e.text("ABBR");
        const std::string numbering = e.text("NUMBERINGMETHOD");
        // A missing or unknown method falls back to "Automatic" instead of being passed on to the
        // save.
        vt.numbering = numbering == "Manual" || numbering == "None" || numbering == "Automatic (Manual Override)" ||
                               numbering == "Multi-user Auto"
                           ? numbering
                           : "Automatic";
        // Anything but an exact "No" leaves the type active, so a record without the tag is not
        // switched off.
        vt.active = e.text("ISACTIVE") != "No";
        vt.prevent_dup = tally_yes(e.text("PREVENTDUPLICATES"));
        vt.single_entry = base == "Payment" || base == "Receipt" || base == "Contra";
        try {
            save_vtype(b, vt);
            ++run.result.vtypes;
        } catch (const std::exception& ex) {
            run.issue("Voucher type " + name + ": " + ex.what());
        }
    }
}

void alter_group(TallyRun& run, const TallyRecord& e, const Group& stored)
{
    // Work starts from a copy of the stored group, so whatever the record does not mention keeps
    // its present value.
    Group g = stored;
    std::vector<std::string> changed;
    if (e.has("PARENT")) {
        const std::string parent = tally_ref(e.text("PARENT"));
        // A PARENT tag that is present but empty, or names Primary in any case, moves the group to
        // the top level; a missing tag leaves the parent alone.
        const Group* up = parent.empty() || lower(parent) == "primary" ? nullptr : run.group_named(parent);
        // An unknown parent holds back just the parent; the other changes are still made and
        // saved.
        if (!parent.empty() && lower(parent) != "primary" && !up) {
            run.issue("Group " + stored.name + ": parent '" + parent + "' not found, its parent left as it is");
        } else {
            const int64_t to = up ? up->id : 0;
            if (to != g.parent) changed.push_back("parent");
            g.parent = to;
        }
    }
    // The nature is derived from both flags together, so one alone is not enough to change it.
    if (e.has("ISREVENUE") && e.has("ISDEEMEDPOSITIVE")) {
        const char nature = group_nature(e);
        if (nature != g.nature) changed.push_back("nature");
        g.nature = nature;
    }
    // The pointers lead into the copy `g`, so setting *field below changes what save_group is
    // given.
    for (const auto& [tag, field, what] : {std::tuple{"AFFECTSGROSSPROFIT", &g.gross, "gross profit"},
                                           std::tuple{"ISSUBLEDGER", &g.subledger, "sub-ledger"}}) {
        if (!e.has(tag)) continue;
        const bool v = tally_yes(e.text(tag));
        if (v != *field) changed.push_back(what);
        *field = v;
    }
    try {
        // The save comes before the report, so a refusal gives the "not altered" issue instead of
        // a claim of success. It is also made when nothing differed.
        save_group(run.books, g);
        std::string what;
        for (const std::string& c : changed) what += (what.empty() ? "" : ", ") + c;
        // A success is listed among the issues too. With a new parent and nature the text ends in
        // "(parent, nature)".
        run.issue("Group " + stored.name + ": altered as the file asks" +
                  (what.empty() ? ", nothing differed" : " (" + what + ")"));
    } catch (const std::exception& ex) {
        run.issue("Group " + stored.name + ": the file asks to alter it: not altered: " + ex.what());
    }
}
