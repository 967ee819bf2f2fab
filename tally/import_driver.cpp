// The frame of a Tally import: cutting the text into its TALLYMESSAGE blocks, the
// passes in their fixed order inside one savepoint with the books in import mode, and
// what follows the last pass (the working date, the masters reloaded).
#include "core/books.h"
#include "core/master_batch.h"
#include "core/save_masters.h"
#include "core/text_limits.h"
#include "tally/import_run.h"
#include "tally/temp_file.h"
#include "tally/values.h"

#include <algorithm>
#include <map>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace {

// The books' import mode, cleared on every path out of the run.
class ImportingFlag {
public:
    explicit ImportingFlag(Books& b) : m_books(b) { m_books.importing = true; }
    ~ImportingFlag() { m_books.importing = false; }
    ImportingFlag(const ImportingFlag&) = delete;
    ImportingFlag& operator=(const ImportingFlag&) = delete;

private:
    Books& m_books;
};

constexpr std::string_view kOpen = "<TALLYMESSAGE";
constexpr std::string_view kClose = "</TALLYMESSAGE>";

constexpr std::string_view kCutBlock = "The file ends inside a block: the last entry was not imported";
constexpr std::string_view kDoctype = "The file declares a DOCTYPE: its declarations were not used";

// The first start tag of a block, to name it in a message ("<VOUCHER VCHTYPE="Sales" ...>").
std::string block_label(const std::string& t, size_t from, size_t end)
{
    constexpr size_t kShown = 80;
    const size_t lt = t.find('<', from);
    if (lt == std::string::npos || lt >= end) return "at offset " + std::to_string(from);
    const size_t gt = t.find('>', lt);
    const size_t stop = std::min({gt == std::string::npos ? end : gt + 1, end, lt + kShown});
    std::string label = t.substr(lt, stop - lt);
    if (stop == lt + kShown) label += "...";
    return label;
}

std::string too_large(const std::string& label)
{
    return "Block " + label + " is too large (over " + std::to_string(kMaxBlockNodes) + " elements or " +
           std::to_string(kMaxBlockBytes >> 20) + " MB): not imported";
}

// Reads the TALLYMESSAGE blocks of t from pos on; t starts at offset base of the whole
// text. The masters are kept and each voucher's place noted; a block past the bounds of
// one block is refused whole. Returns where the first block that is not whole begins (or
// where one could begin), so that more text can be added there; the end of its closing
// tag is searched from close_from on.
size_t scan_blocks(TallyRun& run, const std::string& t, size_t pos, uint64_t base, size_t close_from)
{
    while (true) {
        const size_t start = t.find(kOpen, pos);
        if (start == std::string::npos) return std::max(pos, t.size() - std::min(t.size(), kOpen.size() - 1));
        const size_t stop = t.find(kClose, std::max(start, close_from));
        if (stop == std::string::npos) return start;
        const size_t gt = t.find('>', start);
        pos = stop + kClose.size();
        if (gt == std::string::npos || gt > stop) continue;
        if (stop - gt > kMaxBlockBytes) {
            run.issue(too_large(block_label(t, gt + 1, stop)));
            continue;
        }
        XNode root;
        size_t p = gt + 1;
        const XmlParse read = parse_xml_nodes(t, p, stop, root);
        if (read == XmlParse::TooLarge) {
            run.issue(too_large(block_label(t, gt + 1, stop)));
            continue;
        }
        if (read == XmlParse::TooDeep) run.issue("XML nested deeper than 256 levels: rest of a block skipped");
        for (auto& child : root.children) {
            if (child->tag == "VOUCHER") {
                run.vouchers.push_back(
                    {base + child->begin, base + child->end, tally_date(child->child_text("DATE"))});
                if (!tally_yes(child->child_text("ISDELETED"))) run.voucher_types.insert(voucher_type_name(*child));
                continue; // parsed again, alone, by the voucher pass
            }
            if (const std::vector<std::string> cut = cut_long_texts(*child); !cut.empty())
                run.issue(child->tag + " " + child->master_name() + ": " + texts_cut_note(cut));
            run.masters.push_back(std::move(child));
        }
    }
}

// Notes whether the markers the callers look for occur in text, which follows tail.
void note_markers(TallyRun& run, std::string_view tail, std::string_view text)
{
    constexpr std::string_view envelope = "<ENVELOPE", voucher = "<VOUCHER", doctype = "<!DOCTYPE";
    auto holds = [&](std::string_view what) {
        if (text.find(what) != std::string_view::npos) return true;
        const std::string seam = std::string(tail) + std::string(text.substr(0, what.size() - 1));
        return seam.find(what) != std::string::npos;
    };
    run.envelope = run.envelope || holds(envelope);
    run.voucher_tag = run.voucher_tag || holds(voucher);
    run.doctype = run.doctype || holds(doctype);
}

void index_masters(TallyRun& run)
{
    for (const auto& m : run.masters) run.index[m->tag].push_back(m.get());
}

// Reads the decoded file piece by piece; only a block cut by a piece's end is carried over,
// and one that grows past the bound of a block is refused and passed over to its end.
void scan_file(TallyRun& run, size_t piece)
{
    std::string buf;
    std::string tail;
    uint64_t base = 0; // the file offset of buf[0]
    bool passing = false; // over a refused block, up to its closing tag
    size_t close_from = 0;
    std::vector<char> in(std::max<size_t>(piece, 64));
    auto drop = [&](size_t n) {
        buf.erase(0, n);
        base += n;
    };
    while (true) {
        run.file.read(in.data(), static_cast<std::streamsize>(in.size()));
        const size_t got = static_cast<size_t>(run.file.gcount());
        if (run.file.bad()) throw std::runtime_error("Cannot read " + run.file_path);
        if (got == 0) break;
        const std::string_view fresh(in.data(), got);
        note_markers(run, tail, fresh);
        tail.assign(fresh.substr(got - std::min<size_t>(got, 16)));
        close_from = buf.size() - std::min(buf.size(), kClose.size() - 1);
        buf.append(fresh);
        if (passing) {
            const size_t stop = buf.find(kClose, close_from);
            if (stop == std::string::npos) {
                drop(buf.size() - std::min(buf.size(), kClose.size() - 1));
                continue;
            }
            drop(stop + kClose.size());
            passing = false;
            close_from = 0;
        }
        drop(scan_blocks(run, buf, 0, base, close_from));
        if (buf.size() > kMaxBlockBytes + (size_t(64) << 10)) {
            run.issue(too_large(block_label(buf, kOpen.size(), std::min<size_t>(buf.size(), 4096))));
            passing = true;
            drop(buf.size() - (kClose.size() - 1));
        }
        if (buf.capacity() > 4 * (buf.size() + in.size())) buf.shrink_to_fit();
    }
    if (!passing && buf.find(kOpen) != std::string::npos) run.issue(std::string(kCutBlock));
    run.file.clear();
}

// What the passes would make of the scanned text: masters the books lack (or, from a
// masters text, ledgers whose opening it gives) and the bases of the vouchers' types.
TallyMakes makes_of(const TallyRun& run)
{
    Books& b = run.books;
    TallyMakes makes;
    using Known = bool (*)(Books&, const std::string&);
    const std::pair<const char*, Known> kinds[] = {
        {"GROUP", [](Books& k, const std::string& n) { return k.group_by_name(n) != nullptr; }},
        {"UNIT", [](Books& k, const std::string& n) { return k.unit_by_symbol(n) != nullptr; }},
        {"STOCKGROUP", [](Books& k, const std::string& n) { return k.stock_group_by_name(n) != nullptr; }},
        {"GODOWN", [](Books& k, const std::string& n) { return k.godown_by_name(n) != nullptr; }},
        {"COSTCENTRE", [](Books& k, const std::string& n) { return k.cost_centre_by_name(n) != nullptr; }},
        {"VOUCHERTYPE", [](Books& k, const std::string& n) { return k.vtype_by_name(n) != nullptr; }},
        {"STOCKITEM", [](Books& k, const std::string& n) { return k.item_by_name(n) != nullptr; }},
        {"LEDGER", [](Books& k, const std::string& n) { return k.ledger_by_name(n) != nullptr; }},
    };
    const bool masters_text = run.vouchers.empty();
    for (const auto& [tag, known] : kinds)
        for (const XNode* e : run.elements(tag)) {
            const std::string name = e->master_name();
            if (name.empty()) continue;
            const bool altered = masters_text && std::string_view(tag) == "LEDGER" && e->first_child("OPENINGBALANCE");
            if (!known(b, name) || altered) makes.masters = true;
        }
    const std::map<std::string, std::string> parent_of = vtype_parents(run);
    for (const std::string& type : run.voucher_types) {
        const VoucherType* vt = b.vtype_by_name(type);
        const std::string base = vt ? vt->base : tally_voucher_base(parent_of, type);
        if (!base.empty()) makes.voucher_bases.insert(base);
    }
    return makes;
}

TallyImportResult run_passes(TallyRun& run)
{
    Books& books = run.books;
    {
        ImportingFlag importing(books);
        // A refusal that ends the import rolls every row back and reads the masters again.
        save_masters_together(books, [&run] {
            import_groups(run);
            run.say("Masters: units, stock groups, godowns...");
            import_units(run);
            import_stock_groups(run);
            import_godowns(run);
            import_cost_centres(run);
            import_vtypes(run);
            run.say("Masters: ledgers...");
            import_ledgers(run);
            run.say("Masters: stock items...");
            import_items(run);
            import_vouchers(run);
        });
    }
    std::string().swap(run.text);

    int64_t latest = 0;
    {
        Stmt st(books.db, "SELECT COALESCE(MAX(date),0) FROM vouchers");
        if (st.step()) latest = st.column_int(0);
    }
    if (latest != 0) {
        books.today = static_cast<int32_t>(latest);
        books.meta_set("today", std::to_string(latest));
    }
    run.say("Import finished");
    return run.result;
}

}

std::string texts_cut_note(const std::vector<std::string>& tags)
{
    std::string out;
    for (const std::string& t : tags) out += (out.empty() ? "" : ", ") + t;
    return out + " cut to " + std::to_string(kFieldTextLimit) + " characters";
}

void TallyRun::parse_voucher(const VoucherSpan& span, XNode& root)
{
    size_t p = 0;
    if (!file.is_open()) {
        p = span.begin;
        parse_xml_nodes(text, p, span.end, root);
        return;
    }
    std::string piece(span.end - span.begin, '\0');
    file.seekg(static_cast<std::streamoff>(span.begin));
    file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!file) throw std::runtime_error("Cannot read " + file_path);
    parse_xml_nodes(piece, p, piece.size(), root);
}

const std::vector<const XNode*>& TallyRun::elements(const std::string& tag) const
{
    static const std::vector<const XNode*> none;
    const auto it = index.find(tag);
    return it == index.end() ? none : it->second;
}

int64_t TallyRun::first_godown()
{
    if (!books.godowns.empty()) return books.godowns.front().id;
    Godown g;
    g.name = "Main Location";
    const int64_t id = save_godown(books, g);
    ++result.godowns;
    return id;
}

TallyImportResult import_tally_text(Books& books, std::string text, const TallyProgress& progress)
{
    TallyImportResult result;
    TallyRun run{books, result, progress};
    run.text = std::move(text);
    run.say("Parsing XML...");
    note_markers(run, {}, run.text);
    const size_t rest = scan_blocks(run, run.text, 0, 0, 0);
    if (run.text.find(kOpen, rest) != std::string::npos) run.issue(std::string(kCutBlock));
    if (run.doctype) run.issue(std::string(kDoctype));
    index_masters(run);
    if (run.vouchers.empty()) std::string().swap(run.text);
    return run_passes(run);
}

namespace {

// Decodes the file into the run's own file and scans its blocks. Answers false when the
// rules leave nothing to import.
bool scan_tally_file(TallyRun& run, const TallyTempFile& decoded, const std::string& path, const TallyFileRules& rules)
{
    const uint64_t replaced = decode_tally_file(path, decoded.path());
    run.file_path = decoded.path();
    run.file.open(decoded.path(), std::ios::binary);
    if (!run.file) throw std::runtime_error("Cannot open " + decoded.path());
    run.say("Parsing XML...");
    scan_file(run, rules.piece);
    if (rules.tally_answer && !run.envelope) throw std::runtime_error(kNotTallyXml);
    if (rules.day_book && !run.voucher_tag) return false;
    if (run.doctype) run.issue(std::string(kDoctype));
    if (replaced != 0)
        run.issue(std::to_string(replaced) + " character(s) that are not valid text were replaced by U+FFFD");
    index_masters(run);
    return true;
}

}

TallyImportResult import_tally_file(Books& books, const std::string& path, const TallyProgress& progress,
                                    const TallyFileRules& rules)
{
    if (progress && !rules.tally_answer) progress("Reading " + path);
    const TallyTempFile decoded(folder_of(books.path), "text");
    TallyImportResult result;
    TallyRun run{books, result, progress};
    if (!scan_tally_file(run, decoded, path, rules)) return result;
    if (rules.check) rules.check(makes_of(run));
    return run_passes(run);
}

TallyMakes tally_file_makes(Books& books, const std::string& path, const TallyFileRules& rules)
{
    const TallyTempFile decoded(folder_of(books.path), "text");
    TallyImportResult result;
    TallyRun run{books, result, {}};
    if (!scan_tally_file(run, decoded, path, rules)) return {};
    return makes_of(run);
}

std::string tally_import_summary(const TallyImportResult& r)
{
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "Groups %d, Ledgers %d, Units %d, Stock groups %d, Godowns %d, Items %d, Voucher types %d, "
                  "Cost centres %d, Vouchers %d (skipped %d, failed %d)",
                  r.groups, r.ledgers, r.units, r.stock_groups, r.godowns, r.items, r.vtypes, r.cost_centres,
                  r.vouchers, r.skipped, r.failed);
    return buf;
}
