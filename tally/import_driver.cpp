// The frame of a Tally import: cutting the text into its TALLYMESSAGE blocks, the
// passes in their fixed order inside one savepoint with the books in import mode, and
// what follows the last pass (the working date, the masters reloaded).
#include "core/books.h"
#include "core/master_batch.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/values.h"

#include <cstdio>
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

void split_blocks(TallyRun& run)
{
    const std::string& t = run.text;
    constexpr std::string_view open = "<TALLYMESSAGE";
    constexpr std::string_view close = "</TALLYMESSAGE>";
    size_t pos = 0;
    while (true) {
        const size_t start = t.find(open, pos);
        if (start == std::string::npos) break;
        const size_t stop = t.find(close, start);
        if (stop == std::string::npos) break;
        const size_t gt = t.find('>', start);
        pos = stop + close.size();
        if (gt == std::string::npos || gt > stop) continue;
        XNode root;
        size_t p = gt + 1;
        if (!parse_xml_nodes(t, p, stop, root))
            run.issue("XML nested deeper than 256 levels: rest of a block skipped");
        for (auto& child : root.children) {
            if (child->tag == "VOUCHER") {
                run.vouchers.push_back({child->begin, child->end, tally_date(child->child_text("DATE"))});
                continue; // parsed again, alone, by the voucher pass
            }
            run.masters.push_back(std::move(child));
        }
    }
    for (const auto& m : run.masters) run.index[m->tag].push_back(m.get());
}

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
    TallyRun run{books, result, progress, std::move(text), {}, {}, {}};
    run.say("Parsing XML...");
    split_blocks(run);
    if (run.vouchers.empty()) std::string().swap(run.text);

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
    return result;
}

TallyImportResult import_tally_file(Books& books, const std::string& path, const TallyProgress& progress)
{
    if (progress) progress("Reading " + path);
    return import_tally_text(books, read_tally_file(path), progress);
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
