// The frame of a Tally import: cutting the text into its TALLYMESSAGE blocks, the
// passes in their fixed order inside one savepoint with the books in import mode, and
// what follows the last pass (the working date, the masters reloaded).
#include "core/books.h"
#include "core/master_batch.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/temp_file.h"
#include "tally/values.h"

#include <algorithm>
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

// Reads the TALLYMESSAGE blocks of t from pos on; t starts at offset base of the whole
// text. The masters are kept and each voucher's place noted. Returns where the first block
// that is not whole begins (or where one could begin), so that more text can be added
// there; the end of its closing tag is searched from close_from on.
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
        XNode root;
        size_t p = gt + 1;
        if (!parse_xml_nodes(t, p, stop, root))
            run.issue("XML nested deeper than 256 levels: rest of a block skipped");
        for (auto& child : root.children) {
            if (child->tag == "VOUCHER") {
                run.vouchers.push_back(
                    {base + child->begin, base + child->end, tally_date(child->child_text("DATE"))});
                continue; // parsed again, alone, by the voucher pass
            }
            run.masters.push_back(std::move(child));
        }
    }
}

// Notes whether the markers the callers look for occur in text, which follows tail.
void note_markers(TallyRun& run, std::string_view tail, std::string_view text)
{
    constexpr std::string_view envelope = "<ENVELOPE", voucher = "<VOUCHER";
    auto holds = [&](std::string_view what) {
        if (text.find(what) != std::string_view::npos) return true;
        const std::string seam = std::string(tail) + std::string(text.substr(0, what.size() - 1));
        return seam.find(what) != std::string::npos;
    };
    run.envelope = run.envelope || holds(envelope);
    run.voucher_tag = run.voucher_tag || holds(voucher);
}

void index_masters(TallyRun& run)
{
    for (const auto& m : run.masters) run.index[m->tag].push_back(m.get());
}

// Reads the decoded file piece by piece; only a block cut by a piece's end is carried over.
void scan_file(TallyRun& run, size_t piece)
{
    std::string buf;
    std::string tail;
    uint64_t base = 0; // the file offset of buf[0]
    std::vector<char> in(std::max<size_t>(piece, 64));
    while (true) {
        run.file.read(in.data(), static_cast<std::streamsize>(in.size()));
        const size_t got = static_cast<size_t>(run.file.gcount());
        if (run.file.bad()) throw std::runtime_error("Cannot read " + run.file_path);
        if (got == 0) break;
        const std::string_view fresh(in.data(), got);
        note_markers(run, tail, fresh);
        tail.assign(fresh.substr(got - std::min<size_t>(got, 8)));
        const size_t close_from = buf.size() - std::min(buf.size(), kClose.size() - 1);
        buf.append(fresh);
        const size_t keep = scan_blocks(run, buf, 0, base, close_from);
        buf.erase(0, keep);
        base += keep;
        if (buf.capacity() > 4 * (buf.size() + in.size())) buf.shrink_to_fit();
    }
    run.file.clear();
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
    scan_blocks(run, run.text, 0, 0, 0);
    index_masters(run);
    if (run.vouchers.empty()) std::string().swap(run.text);
    return run_passes(run);
}

TallyImportResult import_tally_file(Books& books, const std::string& path, const TallyProgress& progress,
                                    const TallyFileRules& rules)
{
    if (progress && !rules.tally_answer) progress("Reading " + path);
    const TallyTempFile decoded(folder_of(books.path), "text");
    decode_tally_file(path, decoded.path());
    TallyImportResult result;
    TallyRun run{books, result, progress};
    run.file_path = decoded.path();
    run.file.open(decoded.path(), std::ios::binary);
    if (!run.file) throw std::runtime_error("Cannot open " + decoded.path());
    run.say("Parsing XML...");
    scan_file(run, rules.piece);
    if (rules.tally_answer && !run.envelope) throw std::runtime_error(kNotTallyXml);
    if (rules.day_book && !run.voucher_tag) return result;
    index_masters(run);
    return run_passes(run);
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
