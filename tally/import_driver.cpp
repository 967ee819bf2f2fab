// The frame of a Tally import: cutting the text into its TALLYMESSAGE blocks, the
// passes in their fixed order with the books in import mode (the masters in one
// savepoint, the vouchers after them in short batches), and what follows the last pass
// (the working date, the masters reloaded).
#include "core/books.h"
#include "core/master_batch.h"
#include "core/save_masters.h"
#include "core/text_limits.h"
#include "tally/import_run.h"
#include "tally/temp_file.h"
#include "tally/values.h"
#include "util/dates.h"
#include "util/text.h"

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

// The block's start and end tags, as TagWalk::is takes them.
constexpr std::string_view kBlock = "TALLYMESSAGE";
constexpr std::string_view kBlockEnd = "/TALLYMESSAGE";
constexpr std::string_view kVoucher = "VOUCHER";
constexpr std::string_view kReservedKey = "#reserved";

constexpr std::string_view kDoctype = "The file declares a DOCTYPE: its declarations were not used";
constexpr std::string_view kNothing =
    "The file holds no Tally masters or vouchers in whole <TALLYMESSAGE> blocks: nothing was imported";
// Blocks left out are all counted; this many are named, one issue each.
constexpr int kBlocksNamed = 300;

// The line of the text at offset; t holds the text from offset base on. The scan meets
// places in the order of the text, so the lines are counted once.
uint64_t line_of(TallyRun& run, const std::string& t, uint64_t base, uint64_t offset)
{
    if (run.lines_at < base || offset < base || offset - base > t.size()) return 0;
    const char* text = t.data() - base;
    if (offset >= run.lines_at) run.lines += std::count(text + run.lines_at, text + offset, '\n');
    else run.lines -= std::count(text + offset, text + run.lines_at, '\n');
    run.lines_at = offset;
    return run.lines;
}

std::string at_line(uint64_t line) { return line ? " at line " + std::to_string(line) : std::string(); }

// The text of the first start tag named tag in t[from, end), up to the next markup and at
// most 40 bytes.
std::string first_text(const std::string& t, std::string_view tag, size_t from, size_t end)
{
    TagWalk walk(t, from, end);
    for (size_t at = walk.next(); at != std::string::npos; at = walk.next()) {
        if (!walk.is(at, tag)) continue;
        const std::string_view head(t.data(), std::min(end, t.size()));
        const size_t gt = head.find('>', at);
        if (gt == std::string_view::npos || t[gt - 1] == '/') return {};
        const size_t begin = gt + 1;
        const size_t stop = std::min({head.find('<', begin), head.size(), begin + 40});
        return trim(std::string_view(t.data() + begin, stop - begin));
    }
    return {};
}

// The first start tag of a block, to name it in a message ("<VOUCHER VCHTYPE="Sales" ...>"),
// with the first voucher's number and date, or the first master's name when the tag has none.
// A voucher without a number or a date is named by its line too, when line is given.
std::string block_label(const std::string& t, size_t from, size_t end, uint64_t line = 0)
{
    constexpr size_t kShown = 80;
    const std::string_view head(t.data(), std::min(end, t.size()));
    TagWalk walk(t, from, end);
    size_t lt = walk.next();
    if (lt == std::string::npos && walk.cut() < head.size() && walk.cut_close().empty()) lt = walk.cut();
    if (lt == std::string::npos) return "at offset " + std::to_string(from);
    const size_t gt = head.substr(0, std::min(head.size(), lt + kShown)).find('>', lt);
    const size_t stop = std::min({gt == std::string::npos ? end : gt + 1, end, lt + kShown});
    std::string label = t.substr(lt, stop - lt);
    if (stop == lt + kShown) label += "...";
    // Blocks that start alike are told apart by what the first record holds.
    const size_t look = std::min(head.size(), lt + (size_t(64) << 10));
    if (walk.is(lt, kVoucher)) {
        const std::string number = first_text(t, "VOUCHERNUMBER", stop, look);
        const int date = tally_date(first_text(t, "DATE", stop, look));
        if (!number.empty() || date != 0)
            label += " (voucher" + (number.empty() ? "" : " " + number) + (date ? " of " + fmt_date(date) : "") + ")";
        if (number.empty() || date == 0) label += at_line(line);
    } else if (const std::string l = lower(label);
               l.find("name=\"") == std::string::npos && l.find("name='") == std::string::npos) {
        if (const std::string name = first_text(t, "NAME", stop, look); !name.empty()) label += " (" + name + ")";
    }
    return label;
}

std::string too_large(const std::string& label)
{
    return "Block " + label + " is too large (over " + std::to_string(kMaxBlockNodes) + " elements or " +
           std::to_string(kMaxBlockBytes >> 20) + " MB): not imported";
}

// The "<VOUCHER" start tags that begin in t[from, to), wherever they stand (in comments too).
int voucher_starts(const std::string& t, size_t from, size_t to)
{
    int n = 0;
    const std::string_view s(t);
    for (size_t at = s.find('<', from); at != std::string_view::npos && at < to; at = s.find('<', at + 1)) {
        if (s.size() - at <= kVoucher.size() + 1) break;
        size_t k = 0;
        while (k < kVoucher.size() && (s[at + 1 + k] & ~0x20) == kVoucher[k]) ++k;
        const char next = s[at + 1 + kVoucher.size()];
        n += k == kVoucher.size() && (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' ||
                                      next == '\n');
    }
    return n;
}

// The VOUCHER start tags that begin in t[from, to): the vouchers of text left out. After a
// comment (CDATA section ...) that is never closed, every voucher start counts.
int vouchers_in(const std::string& t, size_t from, size_t to)
{
    // The walk looks past to, so that a tag beginning before it is whole.
    TagWalk walk(t, from, std::min(t.size(), to + 32));
    int n = 0;
    for (size_t at = walk.next(); at != std::string::npos && at < to; at = walk.next()) n += walk.is(at, kVoucher);
    if (!walk.cut_close().empty() && walk.cut() < to) n += voucher_starts(t, walk.cut(), to);
    return n;
}

// A block, or the rest of one, that is not imported: its vouchers count as failed and it
// is named while fewer than kBlocksNamed have been.
void leave_out(TallyRun& run, const std::string& why, int vouchers, uint64_t at)
{
    run.at = at;
    run.result.failed += vouchers;
    if (run.blocks_left_out++ < kBlocksNamed) run.issue(why);
}

// The masters the passes read: the word that names one in an issue and what they keep of it.
struct MasterKind {
    const char* word;
    TallyRecord (*record)(const XNode&);
};

const MasterKind* master_kind(const std::string& tag)
{
    static const std::map<std::string, MasterKind, std::less<>> kinds = {
        {"GROUP", {"Group", group_record}},
        {"UNIT", {"Unit", unit_record}},
        {"VOUCHERTYPE", {"Voucher type", vtype_record}},
        {"STOCKGROUP", {"Stock group", tree_record}},
        {"GODOWN", {"Godown", tree_record}},
        {"COSTCENTRE", {"Cost centre", tree_record}},
        {"LEDGER", {"Ledger", ledger_record}},
        {"STOCKITEM", {"Item", item_record}},
    };
    const auto it = kinds.find(tag);
    return it == kinds.end() ? nullptr : &it->second;
}

// What the passes keep of a master of the kind: its record; false for one they pass over.
bool record_of(const XNode& e, const MasterKind& kind, TallyRecord& record)
{
    const std::string name = e.master_name();
    // A master without a name is passed over by every pass; a voucher type's stands as a parent.
    if (name.empty() && e.tag != "VOUCHERTYPE") return false;
    record = kind.record(e);
    record.add(TallyRecord::kName, name);
    if (const auto it = e.attributes.find("ACTION"); it != e.attributes.end())
        if (const std::string action = lower(trim(it->second)); !action.empty()) record.add(kActionKey, action);
    record.shrink();
    return true;
}

// Takes the masters and vouchers of one block's tree. A voucher or master left open is
// not imported, and what it swallowed is read as if it stood after it: the masters and
// vouchers directly inside it, and those inside any element left open within it. A voucher
// that holds another is not imported, nor are those inside it.
class BlockReader {
public:
    // t holds the text from offset base on.
    BlockReader(TallyRun& run, const std::string& t, uint64_t base) : m_run(run), m_text(t), m_base(base) {}

    // Every voucher taken, imported or failed here.
    int vouchers() const { return m_vouchers; }

    void take(XNode& e)
    {
        m_run.at = m_base + e.begin;
        const MasterKind* kind = master_kind(e.tag);
        // An element left open inside swallowed what followed it: the record cannot be trusted.
        const XNode* open = e.closed && (kind || e.tag == kVoucher) ? left_open_inside(e) : nullptr;
        const std::string why =
            (open ? ": <" + open->tag + "> is not closed" : std::string(" is not closed")) + ": not imported";
        if (e.tag == kVoucher) {
            ++m_vouchers;
            const uint64_t line = line_of(m_run, m_text, m_base, m_base + e.begin);
            if (e.closed && !open && !voucher_inside(e)) {
                m_run.vouchers.push_back(
                    {m_base + e.begin, m_base + e.end, tally_date(e.child_text("DATE")), line});
                if (!tally_yes(e.child_text("ISDELETED"))) m_run.voucher_types.insert(voucher_type_name(e));
            } else if (e.closed && !open) {
                ++m_run.result.failed;
                const std::string outer = voucher_label(e, line);
                m_run.voucher_issue(outer + ": another voucher starts inside it: not imported");
                fail_inside(e, outer);
                return;
            } else {
                ++m_run.result.failed;
                m_run.voucher_issue(voucher_label(e, line) + why);
            }
        } else if (kind) {
            if (!e.closed || open) {
                m_run.issue(std::string(kind->word) + " " + e.master_name() + why);
            } else {
                if (const std::vector<std::string> cut = cut_long_texts(e); !cut.empty())
                    m_run.issue(e.tag + " " + e.master_name() + ": " + texts_cut_note(cut));
                TallyRecord record;
                if (record_of(e, *kind, record)) {
                    record.set_at(m_run.at);
                    const std::string action = record.text(kActionKey);
                    if (action == "delete" || action == "alter")
                        m_run.master_actions.emplace_back(e.tag, std::move(record));
                    else
                        m_run.index[e.tag].push_back(std::move(record));
                }
            }
        }
        swallowed(e);
    }

private:
    // "Voucher 10-Apr-26 Journal 3", from what the element itself holds; with its line
    // when its date or number is missing.
    static std::string voucher_label(const XNode& v, uint64_t line)
    {
        std::string label = "Voucher";
        const int date = tally_date(v.child_text("DATE"));
        const std::string number = v.child_text("VOUCHERNUMBER");
        for (const std::string& part : {date ? fmt_date(date) : std::string(), voucher_type_name(v), number})
            if (!part.empty()) label += " " + part;
        if (date == 0 || number.empty()) label += at_line(line);
        return label;
    }

    // The first element inside e, in the order of the text, that its own end tag did not close.
    static const XNode* left_open_inside(const XNode& e)
    {
        for (const auto& child : e.children) {
            if (!child->closed) return child.get();
            if (const XNode* inner = left_open_inside(*child)) return inner;
        }
        return nullptr;
    }

    static bool voucher_inside(const XNode& e)
    {
        for (const auto& child : e.children)
            if (child->tag == kVoucher || voucher_inside(*child)) return true;
        return false;
    }

    // The vouchers inside a voucher that holds them: each is counted and named.
    void fail_inside(const XNode& e, const std::string& outer)
    {
        for (const auto& child : e.children) {
            if (child->tag == kVoucher) {
                ++m_vouchers;
                ++m_run.result.failed;
                m_run.at = m_base + child->begin;
                const uint64_t line = line_of(m_run, m_text, m_base, m_run.at);
                m_run.voucher_issue(voucher_label(*child, line) + " starts inside " + lower(outer.substr(0, 1)) +
                                    outer.substr(1) + ": not imported");
            }
            fail_inside(*child, outer);
        }
    }

    void swallowed(XNode& e)
    {
        for (auto& child : e.children) {
            if (!e.closed && (child->tag == kVoucher || master_kind(child->tag))) take(*child);
            else if (!child->closed) swallowed(*child);
        }
    }

    TallyRun& m_run;
    const std::string& m_text;
    uint64_t m_base;
    int m_vouchers = 0;
};

// The VOUCHER elements anywhere in the tree below e.
int vouchers_below(const XNode& e)
{
    int n = 0;
    for (const auto& child : e.children) n += (child->tag == kVoucher) + vouchers_below(*child);
    return n;
}

// Where the scan of a text stopped: the text from keep on waits for more to follow.
struct ScanStop {
    size_t keep = 0;
    bool block = false;               // a block begins at keep, its end not yet found
    size_t resume = std::string::npos; // where the search for that block's end goes on
    std::string_view close{};         // else what closes the comment (CDATA ...) at keep
};

// Reads the TALLYMESSAGE blocks of t from pos on; t starts at offset base of the whole
// text. Of a master its record is kept and of a voucher its place; a block past the bounds
// of one block, or one left open where the next begins, is left out whole. Answers where
// the first block that is not whole begins, or where a tag or comment cut by the end of t
// begins, so that more text can be added there; the search for the end of a block that
// begins at pos goes on from resume (npos: from its start).
ScanStop scan_blocks(TallyRun& run, const std::string& t, size_t pos, uint64_t base, size_t resume)
{
    const size_t npos = std::string::npos;
    while (true) {
        TagWalk find(t, pos, t.size());
        size_t start = find.next();
        while (start != npos && !find.is(start, kBlock)) start = find.next();
        if (start == npos) return {find.cut(), false, npos, find.cut_close()};
        TagWalk walk(t, resume != npos && resume > start ? resume : start + 1, t.size());
        resume = npos;
        size_t at = walk.next();
        while (at != npos && !walk.is(at, kBlock) && !walk.is(at, kBlockEnd)) at = walk.next();
        if (at == npos) return {start, true, walk.cut(), {}};
        const size_t gt = std::string_view(t.data(), at).find('>', start);
        const size_t content = gt == npos ? at : gt + 1;
        auto label = [&](size_t from, size_t to) {
            return block_label(t, from, to, line_of(run, t, base, base + start));
        };
        if (walk.is(at, kBlock)) {
            // Past the blocks named, none is labelled: a file of many costs no search for each.
            const bool named = run.blocks_left_out < kBlocksNamed;
            leave_out(run,
                      named ? "Block " + label(content, at) + " is not closed before the next block: not imported"
                            : std::string(),
                      vouchers_in(t, content, at), base + start);
            pos = at;
            continue;
        }
        const size_t stop = at;
        const size_t end_gt = t.find('>', stop);
        if (end_gt == npos) return {start, true, stop, {}};
        pos = end_gt + 1;
        if (gt == npos) continue;
        if (stop - gt > kMaxBlockBytes) {
            leave_out(run, too_large(label(gt + 1, stop)), vouchers_in(t, gt + 1, stop), base + start);
            continue;
        }
        XNode root;
        size_t p = gt + 1;
        const XmlParse read = parse_xml_nodes(t, p, stop, root, kMaxBlockNodes, &run.replaced_refs);
        if (read == XmlParse::TooLarge) {
            leave_out(run, too_large(label(gt + 1, stop)), vouchers_in(t, gt + 1, stop), base + start);
            continue;
        }
        // A voucher is only placed here; the voucher pass parses it again, alone.
        BlockReader reader(run, t, base);
        for (auto& child : root.children) reader.take(*child);
        if (read == XmlParse::TooDeep) {
            leave_out(run,
                      "Block " + label(gt + 1, stop) + " nests deeper than " + std::to_string(kMaxXmlDepth) +
                          " levels: the rest of it was not imported",
                      std::max(0, vouchers_in(t, gt + 1, stop) - reader.vouchers()), base + start);
        } else if (const int inside = vouchers_below(root) - reader.vouchers(); inside > 0) {
            run.result.failed += inside;
            run.at = base + start;
            run.issue("Block " + label(gt + 1, stop) + " holds " + std::to_string(inside) +
                      " voucher(s) inside other elements: not imported");
        }
    }
}

// A last block that the end of the text cuts off, beginning at start; t starts at offset base.
void cut_at_end(TallyRun& run, const std::string& t, size_t start, uint64_t base)
{
    const size_t gt = t.find('>', start); // no block follows it
    const size_t content = gt == std::string::npos ? t.size() : gt + 1;
    leave_out(run,
              "Block " + block_label(t, content, t.size(), line_of(run, t, base, base + start)) +
                  " is cut off by the end of the file: not imported",
              vouchers_in(t, content, t.size()), base + start);
}

// A comment (CDATA section, processing instruction, declaration) that the text never
// closes, opening with `opening` at offset at: it is named where it opens, and the
// vouchers after it count as failed.
void never_closed(TallyRun& run, std::string_view opening, uint64_t line, std::string_view close, int vouchers,
                  uint64_t at)
{
    const std::string_view kind = close == "-->"   ? "Comment"
                                  : close == "]]>" ? "CDATA section"
                                  : close == "?>"  ? "Processing instruction"
                                                   : "Declaration";
    constexpr size_t kShown = 40;
    const std::string_view shown = opening.substr(0, std::min(opening.find_first_of("\r\n"), kShown));
    leave_out(run,
              std::string(kind) + " " + std::string(shown) + (shown.size() == kShown ? "..." : "") + at_line(line) +
                  " is never closed: what follows it was not imported (" + std::to_string(vouchers) + " voucher(s))",
              vouchers, at);
}

// Whether what (upper case, starting with "<") occurs in text, which follows tail, without
// regard to case.
bool holds(std::string_view tail, std::string_view text, std::string_view what)
{
    auto same = [](char w, char c) { return w == (c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c); };
    auto in = [what, same](std::string_view s) {
        for (size_t at = s.find(what[0]); at != std::string_view::npos; at = s.find(what[0], at + 1))
            if (s.size() - at >= what.size() && std::equal(what.begin(), what.end(), s.begin() + at, same)) return true;
        return false;
    };
    if (in(text)) return true;
    const std::string seam = std::string(tail) + std::string(text.substr(0, what.size() - 1));
    return in(seam);
}

// Notes whether the markers the callers look for occur in text, which follows tail.
void note_markers(TallyRun& run, std::string_view tail, std::string_view text)
{
    run.envelope = run.envelope || holds(tail, text, "<ENVELOPE");
    run.voucher_tag = run.voucher_tag || holds(tail, text, "<VOUCHER");
    run.doctype = run.doctype || holds(tail, text, "<!DOCTYPE");
}

// The end of the scan: the blocks left out beyond those named, and a text that gave nothing.
void end_scan(TallyRun& run)
{
    run.at = TallyRun::kWholeText;
    if (run.blocks_left_out > kBlocksNamed)
        run.issue(std::to_string(run.blocks_left_out - kBlocksNamed) + " more block(s) not imported");
    if (run.doctype) run.issue(std::string(kDoctype));
}

// Reads the decoded file piece by piece; only a block (or a tag or comment) cut by a
// piece's end is carried over. A block that grows past the bound of a block is refused and
// passed over to its end; a comment or CDATA section that does, outside a block or in one
// refused, is passed over to its close.
void scan_file(TallyRun& run, size_t piece)
{
    const size_t npos = std::string::npos;
    constexpr size_t kBound = kMaxBlockBytes + (size_t(64) << 10);
    std::string buf;
    std::string tail;
    uint64_t base = 0; // the file offset of buf[0]
    bool passing = false; // over a refused block, up to its end tag
    std::string_view skipping{}; // over a long comment (CDATA ...), up to what closes it
    ScanStop last{};
    // A comment (CDATA ...) between blocks passed over while it is not closed: where it
    // opens, and the voucher starts in what was passed over, should it never close.
    bool open_markup = false;
    uint64_t open_at = 0, open_line = 0;
    std::string open_text;
    int open_vouchers = 0;
    std::vector<char> in(std::max<size_t>(piece, 64));
    auto drop = [&](size_t n) {
        line_of(run, buf, base, base + n);
        buf.erase(0, n);
        base += n;
        if (last.resume != npos) last.resume = last.resume >= n ? last.resume - n : npos;
    };
    // Walks a refused block, counting its vouchers as failed, up to its end tag: answers
    // whether it was found (and dropped with what came before).
    auto pass_over = [&]() {
        TagWalk walk(buf, 0, buf.size());
        size_t at = walk.next();
        for (; at != npos && !walk.is(at, kBlockEnd); at = walk.next()) run.result.failed += walk.is(at, kVoucher);
        if (at == npos) {
            drop(walk.cut());
            if (!walk.cut_close().empty() && buf.size() > kBound) skipping = walk.cut_close();
            return false;
        }
        const size_t gt = buf.find('>', at);
        drop(gt == npos ? at : gt + 1);
        return gt != npos;
    };
    while (true) {
        run.file.read(in.data(), static_cast<std::streamsize>(in.size()));
        const size_t got = static_cast<size_t>(run.file.gcount());
        if (run.file.bad()) throw std::runtime_error("Cannot read " + run.file_path);
        if (got == 0) break;
        const std::string_view fresh(in.data(), got);
        note_markers(run, tail, fresh);
        tail.assign(fresh.substr(got - std::min<size_t>(got, 16)));
        buf.append(fresh);
        while (true) {
            if (!skipping.empty()) {
                const size_t close = buf.find(skipping);
                if (close == npos) {
                    // What is kept holds a voucher start cut by the piece's end whole.
                    const size_t n = buf.size() - std::min(buf.size(), std::max<size_t>(skipping.size() - 1, 16));
                    if (open_markup) open_vouchers += voucher_starts(buf, 0, n);
                    drop(n);
                    break;
                }
                drop(close + skipping.size());
                skipping = {};
                open_markup = false;
            }
            if (passing) {
                if (!pass_over()) {
                    if (!skipping.empty()) continue;
                    break;
                }
                passing = false;
            }
            last = scan_blocks(run, buf, 0, base, last.resume);
            drop(last.keep);
            if (buf.size() <= kBound) break;
            if (last.block) {
                const uint64_t line = line_of(run, buf, base, base);
                const std::string label = block_label(buf, kBlock.size() + 1, std::min<size_t>(buf.size(), 4096), line);
                leave_out(run, too_large(label), 0, base);
                passing = true;
                last = {};
            } else {
                skipping = last.close;
                if (!skipping.empty()) {
                    open_markup = true;
                    open_at = base;
                    open_line = line_of(run, buf, base, base);
                    open_text = buf.substr(0, 64);
                    open_vouchers = 0;
                }
            }
        }
        if (buf.capacity() > 4 * (buf.size() + in.size())) buf.shrink_to_fit();
    }
    if (passing && skipping.empty()) {
        TagWalk walk(buf, 0, buf.size());
        for (size_t at = walk.next(); at != npos; at = walk.next()) run.result.failed += walk.is(at, kVoucher);
    } else if (skipping.empty() && last.block) {
        cut_at_end(run, buf, 0, base);
    } else if (skipping.empty() && !last.close.empty()) {
        never_closed(run, buf, line_of(run, buf, base, base), last.close, voucher_starts(buf, 1, buf.size()), base);
    } else if (open_markup) {
        never_closed(run, open_text, open_line, skipping, open_vouchers + voucher_starts(buf, 0, buf.size()), open_at);
    }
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
        for (const TallyRecord& e : run.elements(tag)) {
            const std::string name = e.name();
            if (name.empty()) continue;
            // A built-in group under another name is the books' own.
            if (const Group* g = b.group_by_name(e.text(kReservedKey));
                g && g->reserved && std::string_view(tag) == "GROUP")
                continue;
            const bool altered = masters_text && std::string_view(tag) == "LEDGER" && e.has("OPENINGBALANCE");
            if (!known(b, name) || altered) makes.masters = true;
        }
    if (!run.master_actions.empty()) makes.masters = true;
    const std::map<std::string, std::string> parent_of = vtype_parents(run);
    for (const std::string& type : run.voucher_types) {
        const VoucherType* vt = b.vtype_by_name(type);
        const std::string base = vt ? vt->base : tally_voucher_base(parent_of, type);
        if (!base.empty()) makes.voucher_bases.insert(base);
    }
    return makes;
}

// Godowns and batches that the text brought are not left behind switched-off features.
void show_stock_features(TallyRun& run)
{
    Books& b = run.books;
    if (run.result.godowns > 0 && b.godowns.size() > 1 && !feature_on(b, "godowns")) b.meta_set("f_godowns", "1");
    if (run.batches && !feature_on(b, "batches")) b.meta_set("f_batches", "1");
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
            apply_master_actions(run);
            begin_vouchers(run);
        });
        // Each voucher stands alone: they are written in batches after the masters, and
        // a failure that ends the pass keeps the batches already written.
        try {
            import_vouchers(run);
        } catch (...) {
            try {
                books.load_masters();
            } catch (...) {
            }
            throw;
        }
        show_stock_features(run);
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
    run.order_issues();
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

std::string voucher_where(const TallyRun& run, int date, const std::string& type, const std::string& number)
{
    if (date != 0 && !number.empty()) return fmt_date(date) + " " + type + " " + number + ": ";
    std::string where;
    for (const std::string& part : {date ? fmt_date(date) : std::string(), type, number})
        if (!part.empty()) where += (where.empty() ? "" : " ") + part;
    const auto span = std::lower_bound(run.vouchers.begin(), run.vouchers.end(), run.at,
                                       [](const VoucherSpan& s, uint64_t at) { return s.begin < at; });
    if (span != run.vouchers.end() && span->begin == run.at && span->line != 0)
        where += (where.empty() ? "Voucher at line " : " at line ") + std::to_string(span->line);
    return where + ": ";
}

void TallyRun::parse_voucher(const VoucherSpan& span, XNode& root)
{
    size_t p = 0;
    if (!file.is_open()) {
        p = span.begin;
        parse_xml_nodes(text, p, span.end, root);
        return;
    }
    const uint64_t size = span.end - span.begin;
    if (span.begin < window_at || span.end > window_at + window.size()) {
        window.resize(std::max<uint64_t>(kWindowBytes, size));
        file.clear();
        file.seekg(static_cast<std::streamoff>(span.begin));
        file.read(window.data(), static_cast<std::streamsize>(window.size()));
        const auto got = static_cast<uint64_t>(file.gcount());
        if (file.bad() || got < size) throw std::runtime_error("Cannot read " + file_path);
        window.resize(got);
        window_at = span.begin;
    }
    p = span.begin - window_at;
    parse_xml_nodes(window, p, span.end - window_at, root);
}

void TallyRun::order_issues()
{
    if (issue_at.size() != result.issues.size()) return;
    std::vector<size_t> order(result.issues.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return issue_at[a] < issue_at[b]; });
    std::vector<std::string> issues;
    issues.reserve(order.size());
    for (size_t i : order) issues.push_back(std::move(result.issues[i]));
    result.issues = std::move(issues);
    issue_at.clear();
}

const std::vector<TallyRecord>& TallyRun::elements(const std::string& tag) const
{
    static const std::vector<TallyRecord> none;
    const auto it = index.find(tag);
    return it == index.end() ? none : it->second;
}

int64_t TallyRun::main_godown()
{
    if (const Godown* g = books.godown_by_name("Main Location")) return g->id;
    if (!books.godowns.empty())
        return std::min_element(books.godowns.begin(), books.godowns.end(),
                                [](const Godown& a, const Godown& b) { return a.id < b.id; })
            ->id;
    Godown g;
    g.name = "Main Location";
    const int64_t id = save_godown(books, g);
    ++result.godowns;
    return id;
}

int64_t TallyRun::godown_named(const std::string& text)
{
    const std::string name = tally_ref(text);
    if (name.empty()) return main_godown();
    if (const Godown* g = books.godown_by_name(name)) return g->id;
    return lower(name) == "main location" ? main_godown() : 0;
}

TallyImportResult import_tally_text(Books& books, std::string text, const TallyProgress& progress)
{
    TallyImportResult result;
    TallyRun run{books, result, progress};
    run.text = std::move(text);
    run.say("Parsing XML...");
    note_markers(run, {}, run.text);
    if (const ScanStop stop = scan_blocks(run, run.text, 0, 0, std::string::npos); stop.block)
        cut_at_end(run, run.text, stop.keep, 0);
    else if (!stop.close.empty())
        never_closed(run, std::string_view(run.text).substr(stop.keep, 64), line_of(run, run.text, 0, stop.keep),
                     stop.close, voucher_starts(run.text, stop.keep + 1, run.text.size()), stop.keep);
    end_scan(run);
    TallyDecoding references;
    references.replaced = run.replaced_refs;
    for (const std::string& issue : decoding_issues(references)) run.issue(issue);
    if (run.vouchers.empty()) std::string().swap(run.text);
    return run_passes(run);
}

namespace {

// Decodes the file into the run's own file and scans its blocks. Answers false when the
// rules leave nothing to import.
bool scan_tally_file(TallyRun& run, const TallyTempFile& decoded, const std::string& path, const TallyFileRules& rules)
{
    TallyDecoding decoding = decode_tally_file(path, decoded.path());
    run.file_path = decoded.path();
    run.file.open(decoded.path(), std::ios::binary);
    if (!run.file) throw std::runtime_error("Cannot open " + decoded.path());
    run.say("Parsing XML...");
    scan_file(run, rules.piece);
    if (rules.tally_answer && !run.envelope) throw std::runtime_error(kNotTallyXml);
    if (rules.day_book && !run.voucher_tag) return false;
    end_scan(run);
    decoding.replaced += run.replaced_refs;
    for (const std::string& issue : decoding_issues(decoding)) run.issue(issue);
    // A file the user chose says why it gave nothing; an answer of Tally may hold nothing.
    if (!rules.tally_answer && run.index.empty() && run.vouchers.empty() && run.result.issues.empty())
        run.issue(std::string(kNothing));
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
    run.told = rules.vouchers;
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
