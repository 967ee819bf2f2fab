// What the user reads when a pulled document cannot be applied: the record named by its
// kind and its name (a voucher by its number and date, otherwise its uid) and what is
// wrong with it, in the program's words. A database message is read for its kind of
// failure and the column it names; its own text never reaches the user.
#include "cloud/sync.h"

#include "core/capture.h"
#include "core/db.h"
#include "util/dates.h"

#include <string_view>

namespace docsync {

namespace {

// Both views point at string literals, so the tables need no storage of their own and a word from
// them can be kept as a view.
struct Word {
    std::string_view key;  // a kind or a table
    std::string_view word;
};

// Kinds and tables as the user calls them.
const Word kind_words[] = {
    {"group", "Group"},       {"vtype", "Voucher type"}, {"unit", "Unit"},     {"sgroup", "Stock group"},
    {"godown", "Godown"},     {"cc", "Cost centre"},     {"ledger", "Ledger"}, {"item", "Stock item"},
    {"budget", "Budget"},     {"voucher", "Voucher"},    {"job", "Service job"},
};
// Lower case, unlike kind_words, because these land in the middle of a sentence. A table that can
// be the target of a reference needs an entry here: missing_in_row returns the word, and an empty
// one reads as nothing missing.
const Word table_words[] = {
    {"groups", "group"},   {"vtypes", "voucher type"}, {"units", "unit"},          {"stock_groups", "stock group"},
    {"godowns", "godown"}, {"cost_centres", "cost centre"}, {"ledgers", "ledger"}, {"items", "stock item"},
    {"budgets", "budget"}, {"vouchers", "voucher"},     {"svc_jobs", "service job"},
};
// Child rows, as a line of their record.
const Word line_words[] = {
    {"entries", "an entry"},          {"bills", "a bill line"},          {"cc_allocs", "a cost centre line"},
    {"inv", "an inventory line"},     {"item_openings", "an opening line"}, {"budget_lines", "a budget line"},
    {"svc_log", "a history line"},    {"tally_guids", "a link"},         {"auto_journals", "a link"},
    {"gen_links", "a link"},
};

// The array is taken by reference so its length is deduced. An unknown key gives an empty view,
// which callers use as a test, for example to tell a child table from a record's own table.
template <size_t N> std::string_view word_of(const Word (&list)[N], std::string_view key)
{
    for (const Word& w : list)
        if (w.key == key) return w.word;
    return {};
}

// Turns a kind word that opens a sentence into one for its middle: "Stock item" becomes "stock
// item". Only the first ASCII letter changes.
std::string lower_first(std::string_view s)
{
    std::string out(s);
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] + 32);
    return out;
}

// A text from a document as shown inside a sentence: control characters dropped, long
// ones cut.
std::string clean(std::string_view name)
{
    std::string out;
    size_t kept = 0;
    for (char c : name) {
        // The cast matters where char is signed: bytes from 128 up would be negative there and be
        // dropped as control characters.
        if (static_cast<unsigned char>(c) < 32) continue;
        // Only kept characters count. Exactly 60 pass whole; a 61st is replaced by the dots and
        // ends the loop.
        if (++kept > 60) {
            out += "...";
            break;
        }
        out += c;
    }
    return out;
}

std::string shown_name(std::string_view name) { return "'" + clean(name) + "'"; }

// A voucher number may arrive as a JSON string or a JSON number; both give their text. Any other
// kind counts as having no text.
std::string member_text(const Json& v)
{
    if (v.kind == Json::Kind::String || v.kind == Json::Kind::Number) return v.text;
    return {};
}

// A column as words: the record it refers to, or its name with blanks.
std::string column_words(std::string_view table, std::string_view column)
{
    const auto& refs = reference_columns(table);
    auto r = refs.find(column);
    if (r != refs.end()) {
        // An empty target means the table depends on the row. There is no row here to decide by,
        // so both possibilities are named; missing_in_row has one and asks ref_table.
        if (r->second.empty()) return "group or ledger";
        return std::string(word_of(table_words, r->second));
    }
    if (column == "grp") return "group";
    if (column == "qty") return "quantity";
    std::string out(column);
    for (char& c : out)
        if (c == '_') c = ' ';
    return out;
}

// The first reference of a row whose uid names no local record: its target's words.
std::string missing_in_row(UidMap& map, std::string_view table, const Json& row)
{
    for (const auto& [column, target] : reference_columns(table)) {
        const Json& v = row.get(column);
        // An absent, null or empty reference points at nothing, so it cannot be the missing one.
        if (v.kind != Json::Kind::String || v.text.empty()) continue;
        const std::string t = ref_table(target, row);
        // An id of 0 means the uid is not known locally. The search stops at the first such
        // column, so the message names one missing record even if several are.
        if (map.id_of(t, v.text) == 0) return std::string(word_of(table_words, t));
    }
    return {};
}

std::string missing_in_lines(UidMap& map, const Json& data, std::string_view member, std::string_view table)
{
    for (const Json& row : data.get(member).items) {
        std::string w = missing_in_row(map, table, row);
        if (!w.empty()) return w;
    }
    return {};
}

// What a document refers to that these books do not hold; empty when all is there.
std::string missing_reference(UidMap& map, const Doc& doc, std::string_view table)
{
    // The record's own columns are checked first, then its child rows by kind. This runs only
    // after a foreign key failure, to find out which reference caused it.
    const Json& d = doc.data;
    std::string w = missing_in_row(map, table, d);
    if (!w.empty()) return w;
    // The document's member and the table its rows go by have different names: rows under
    // "opening_bills" are checked with the reference columns of "bills".
    if (doc.kind == "ledger") return missing_in_lines(map, d, "opening_bills", "bills");
    if (doc.kind == "item") return missing_in_lines(map, d, "openings", "item_openings");
    if (doc.kind == "budget") return missing_in_lines(map, d, "lines", "budget_lines");
    if (doc.kind == "voucher") {
        // Bill and cost centre lines are nested inside each entry, while inventory lines hang on
        // the voucher itself.
        for (const Json& e : d.get("entries").items) {
            if (!(w = missing_in_row(map, "entries", e)).empty()) return w;
            if (!(w = missing_in_lines(map, e, "bills", "bills")).empty()) return w;
            if (!(w = missing_in_lines(map, e, "ccs", "cc_allocs")).empty()) return w;
        }
        if (!(w = missing_in_lines(map, d, "inv", "inv")).empty()) return w;
        // This uid sits directly in the voucher's data and is checked by hand against the vouchers
        // table.
        const Json& receipt = d.get("gen_receipt");
        if (receipt.kind == Json::Kind::String && !receipt.text.empty() && map.id_of("vouchers", receipt.text) == 0)
            return "voucher";
    }
    return {};
}

// "UNIQUE constraint failed: ledgers.name" and the like: the table and the first column.
bool failed_column(const std::string& raw, std::string_view what, std::string& table, std::string& column)
{
    // Returns true as soon as the phrase is found, even if no column can be read; table and column
    // then stay as they were, so callers must also test for an empty column.
    const size_t at = raw.find(what);
    if (at == std::string::npos) return false;
    size_t p = at + what.size();
    while (p < raw.size() && raw[p] == ' ') ++p;
    // Stops at a comma, so when a constraint spans several columns only the first is taken:
    // "bills.a, bills.b" yields "bills" and "a".
    size_t end = p;
    while (end < raw.size() && raw[end] != ',' && raw[end] != ' ' && raw[end] != ')') ++end;
    const std::string_view qualified = std::string_view(raw).substr(p, end - p);
    const size_t dot = qualified.find('.');
    // SQLite can name an index instead of table.column, and then there is nothing to split.
    if (dot == std::string_view::npos) return true;
    table = std::string(qualified.substr(0, dot));
    column = std::string(qualified.substr(dot + 1));
    return true;
}

bool has(const std::string& raw, std::string_view what) { return raw.find(what) != std::string::npos; }

}

std::string record_label(Db& db, const Doc& doc)
{
    // Must come before the word lookup, since "meta" is not in kind_words and would be reported as
    // an unknown kind.
    if (doc.kind == "meta") return "The company's details";
    const std::string_view word = word_of(kind_words, doc.kind);
    if (word.empty()) return "A record of the unknown kind " + shown_name(doc.kind);
    const Json& d = doc.data;
    if (doc.kind == "voucher" || doc.kind == "job") {
        const std::string number = member_text(d.get(doc.kind == "voucher" ? "number" : "no"));
        if (!number.empty()) {
            std::string out = std::string(word) + " No. " + clean(number);
            const Json& date = d.get("date");
            // The date is an optional extra: if it is not a number or not a valid date, the label
            // ends after the voucher or job number.
            if (date.kind == Json::Kind::Number && is_valid_date(std::atoi(date.text.c_str())))
                out += " of " + fmt_date(std::atoi(date.text.c_str()));
            return out;
        }
        return std::string(word) + " " + clean(doc.uid);
    }
    const Kind* k = find_kind(doc.kind);
    if (k && !k->natural_key.empty()) {
        std::string name = member_text(d.get(k->natural_key));
        if (name.empty() && !doc.uid.empty()) {
            // A deletion carries no data: the local record has the name.
            try {
                // Table and column names cannot be bound as parameters, so they are joined in from
                // the Kind entry; the uid from the document is bound. A failure here is swallowed
                // and the label falls back to the uid.
                Stmt s(db, "SELECT COALESCE(" + std::string(k->natural_key) + ",'') FROM " + std::string(k->table) +
                               " WHERE uid=?");
                s.bind_text(doc.uid);
                if (s.step()) name = s.column_text(0);
                s.reset();
            } catch (const std::exception&) {
            }
        }
        if (!name.empty()) return std::string(word) + " " + shown_name(name);
    }
    return std::string(word) + " " + clean(doc.uid);
}

namespace {

std::string problem_words(UidMap& map, const Doc& doc, const std::string& raw, const std::string& who)
{
    const Kind* k = find_kind(doc.kind);
    // "meta" is let through without a Kind and uses its own name as the table below.
    if (doc.kind != "meta" && (!k || doc.kind == "joblog")) return who + " cannot be applied by this program";
    const std::string table = k ? std::string(k->table) : std::string("meta");
    const std::string kind_word = lower_first(word_of(kind_words, doc.kind));
    std::string t, column;

    // SQLite's foreign key message names no table or column, so the culprit has to be searched for
    // in the document. For a deletion the meaning is reversed: other rows still point at this
    // record.
    if (has(raw, "FOREIGN KEY constraint failed")) {
        if (doc.deleted) return who + " is still used by other records here, so it was not deleted";
        const std::string missing = missing_reference(map, doc, table);
        if (!missing.empty()) return who + " refers to a " + missing + " that is not in these books";
        return who + " refers to a record that is not in these books";
    }
    if (failed_column(raw, "NOT NULL constraint failed:", t, column)) {
        // The table is compared too, because a child row can have a column with the same name as
        // the record's natural key.
        if (k && t == table && (column == k->natural_key)) return who + " has no " + column_words(t, column);
        const std::string_view line = word_of(line_words, t);
        // A failure on a child table is told as a line of the record: a null bills.name gives "has
        // a bill line with no name".
        if (!line.empty() && !column.empty()) return who + " has " + std::string(line) + " with no " + column_words(t, column);
        if (!column.empty()) return who + " has no " + column_words(t, column);
        return who + " is missing a detail these books need";
    }
    if (failed_column(raw, "UNIQUE constraint failed:", t, column)) {
        // With "name" as the natural key of ledgers, a failure on ledgers.name reads "Ledger
        // 'Cash' has the same name as another ledger here".
        if (k && t == table && column == k->natural_key)
            return who + " has the same " + (column == "symbol" ? "symbol" : "name") + " as another " + kind_word + " here";
        if (t == table && column == "uid") return who + " clashes with another " + kind_word + " here";
        const std::string_view line = word_of(line_words, t);
        if (!line.empty()) return who + " has " + std::string(line) + " that repeats another";
        if (!column.empty()) return who + " has the same " + column_words(t, column) + " as another " + kind_word + " here";
        return who + " repeats another " + kind_word + " here";
    }
    if (has(raw, "CHECK constraint failed") || has(raw, "datatype mismatch"))
        return who + " holds a value these books do not accept";
    if (has(raw, "too big")) return who + " is too large to be stored";
    if (has(raw, "database or disk is full")) return who + " could not be stored: the disk is full";
    if (has(raw, "database is locked") || has(raw, "database table is locked"))
        return who + " could not be stored: the company file is busy; it is tried again at the next sync";
    // Any other message ends here, and its raw text is left out.
    return who + " could not be stored in these books";
}

}

std::string problem_text(Db& db, UidMap& map, const Doc& doc, const std::string& raw)
{
    // Built before the try so that the catch below can still name the record.
    const std::string who = record_label(db, doc);
    // Both busy sentences are swapped for SQLite's own "database is locked", so that one branch of
    // problem_words covers every form of a lock.
    try {
        // A lock kept past the wait arrives as the connection's sentence (DbBusy).
        if (raw == db.refusal() || raw == kBusyWords) return problem_words(map, doc, "database is locked", who);
        return problem_words(map, doc, raw, who);
    } catch (const std::exception&) {
        // If choosing the words throws, for instance during a uid lookup, the user still gets a
        // sentence about this record.
        return who + " could not be stored in these books";
    }
}

}
