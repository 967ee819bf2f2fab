// The vouchers of a Tally text, one at a time in document order: each is parsed from its
// place in the text, built (header, ledger entries with bills and cost centres, stock
// lines), saved in import mode and freed. A deleted voucher, one of a type the company
// lacks and one imported before (the same Tally GUID; without one, the same type, number,
// date and total; without a number either, the same type, date, party, narration and
// entries) are skipped; one that differs from the voucher in the books under its GUID is
// skipped and named with it. One naming a missing ledger, item, godown or cost centre, or
// refused by the saver, fails with an issue; what the import changes of a voucher it saves
// (a stock line made to match its ledger, a party or cost-centre allocation left out) is
// one issue. A voucher the file asks to delete or alter (ACTION "Delete", "Alter") changes
// the one the books hold under its GUID, or its type, date and number, and is named; one the
// books do not hold is named and never made. Before the first, the books beginning moves
// back to the financial year of the earliest voucher.
#include "core/books.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tally/import_run.h"
#include "tally/values.h"
#include "tally/voucher_build.h"
#include "tally/voucher_batches.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace {

constexpr int kProgressEvery = 500;
// From this many vouchers on, an import marks every date and item stale rather than those
// its vouchers touch: the working-out after it is then one whole fill.
constexpr size_t kEveryDate = 20000;
// Vouchers whose amounts reach this many paise in all are refused: sums of them would
// overflow the books' arithmetic.
constexpr long double kLargestVoucher = 1e18L;

void move_books_beginning(TallyRun& run)
{
    int earliest = 0;
    for (const VoucherSpan& s : run.vouchers)
        if (s.date != 0 && (earliest == 0 || s.date < earliest)) earliest = s.date;
    Books& b = run.books;
    if (earliest == 0 || b.info.books_from <= earliest) return;
    int year = earliest / 10000;
    if ((earliest / 100) % 100 <= 3) --year;
    const int32_t was = b.info.books_from;
    CompanyInfo info = b.info;
    info.fy_from = info.books_from = year * 10000 + 401;
    b.alter_company(info);
    // Opening bills are dated at the books beginning; a masters file imported first
    // dated them at the one the company had then.
    Stmt st(b.db, "UPDATE bills SET date=? WHERE voucher IS NULL AND date=?");
    st.bind_int(info.books_from).bind_int(was);
    st.run();
}

void read_ledger_entry(VoucherBuild& build, const XNode& e)
{
    Books& b = build.run.books;
    const std::string name = e.child_text("LEDGERNAME");
    const Ledger* l = b.ledger_by_name(name);
    if (!l) {
        build.problem = "Ledger '" + name + "' not found";
        return;
    }
    if (build.inventory_only) {
        import_ledger_stock(build, e, l->id);
        return;
    }
    Entry& entry = build.entry_for_ledger(l->id);
    add_paise(entry.amount, -build.paise(e.child_text("AMOUNT")));
    for (const XNode* a : e.children_named("BILLALLOCATIONS.LIST")) {
        const std::string kind = a->child_text("BILLTYPE");
        const int64_t r = build.paise(a->child_text("AMOUNT"));
        if (r == 0 && kind.empty()) continue;
        BillAlloc bill;
        bill.kind = kind.empty() ? "New Ref" : kind;
        bill.name = a->child_text("NAME");
        bill.amount = -r;
        bill.due = tally_credit_due(build.voucher.date, a->child_text("BILLCREDITPERIOD"));
        entry.bills.push_back(bill);
    }
    build.add_cost_centres(e, l->id);
    import_ledger_stock(build, e, l->id);
}

// Lines add up to their entry (the last line takes the difference, as a change of the
// voucher); bills to theirs, the rest "On Account".
void settle_amounts(VoucherBuild& build)
{
    Voucher& v = build.voucher;
    for (Entry& e : v.entries) {
        if (e.inv.empty()) continue;
        int64_t lines = 0;
        for (const InvLine& line : e.inv) add_paise(lines, line.amount);
        const int64_t target = e.amount == INT64_MIN ? INT64_MAX : std::llabs(e.amount);
        if (lines == target) continue;
        InvLine& last = e.inv.back();
        const int64_t was = last.amount;
        add_paise(last.amount, paise_diff(target, lines));
        const Item* item = build.run.books.item_by_id(last.item);
        const Ledger* ledger = build.run.books.ledger_by_id(e.ledger);
        build.changes.push_back("the stock line of " + (item ? item->name : std::string("an item")) + " changed from " +
                                fmt_amount(was) + " to " + fmt_amount(last.amount) + " to match " +
                                (ledger ? ledger->name : std::string("its ledger")) + " at " + fmt_amount(target));
    }
    drop_empty_entries(v.entries);
    for (Entry& e : v.entries) {
        if (e.bills.empty()) continue;
        int64_t sum = 0;
        for (const BillAlloc& bill : e.bills) add_paise(sum, bill.amount);
        if (sum != e.amount) {
            BillAlloc rest;
            rest.kind = "On Account";
            rest.amount = paise_diff(e.amount, sum);
            e.bills.push_back(rest);
        }
    }
}

long double size_of(const Voucher& v)
{
    long double total = 0;
    for (const Entry& e : v.entries) {
        total += std::fabs(static_cast<long double>(e.amount));
        for (const BillAlloc& bill : e.bills) total += std::fabs(static_cast<long double>(bill.amount));
        for (const CcAlloc& c : e.cc_allocs) total += std::fabs(static_cast<long double>(c.amount));
        for (const InvLine& line : e.inv) total += std::fabs(static_cast<long double>(line.amount));
    }
    for (const InvLine& line : v.inv) total += std::fabs(static_cast<long double>(line.amount));
    return total;
}

// What a voucher comes to: its debits, or for one made of its own stock lines their value.
int64_t total_of(const Voucher& v)
{
    int64_t total = 0;
    for (const Entry& e : v.entries)
        if (e.amount > 0) add_paise(total, e.amount);
    for (const InvLine& line : v.inv) add_paise(total, line.amount);
    return total;
}

// The pages a batch changes, and those its rows are looked up and put in, stay in memory
// for the voucher pass: the connection's page cache is 32 MiB until the pass ends (its
// own size again after), so a batch of the books of a million vouchers (about 4,000 pages
// changed) neither reads the pages again from the file nor writes changed ones out before
// its commit. A larger cache measured no faster and costs the program's memory.
class BatchCache {
public:
    explicit BatchCache(Db& db) : m_db(db), m_was(db.scalar_int("PRAGMA cache_size"))
    {
        sql_exec(m_db, "PRAGMA cache_size=-32768");
    }
    ~BatchCache()
    {
        try {
            sql_exec(m_db, "PRAGMA cache_size=" + std::to_string(m_was));
        } catch (...) {
        }
    }
    BatchCache(const BatchCache&) = delete;
    BatchCache& operator=(const BatchCache&) = delete;

private:
    Db& m_db;
    int64_t m_was;
};

class Duplicates {
public:
    explicit Duplicates(Books& b) : m_books(b)
    {
        Stmt st(b.db, "SELECT COALESCE(MAX(id),0) FROM vouchers");
        if (st.step()) m_before = st.column_int(0);
    }

    // The voucher in the books imported under the GUID, or 0.
    int64_t voucher_of_guid(const std::string& guid)
    {
        Stmt st(m_books.db, "SELECT voucher FROM tally_guids WHERE guid=?");
        st.bind_text(guid);
        return st.step() ? st.column_int(0) : 0;
    }

    // What a stored voucher comes to, as total_of reckons a voucher being built.
    int64_t stored_total(int64_t id)
    {
        Stmt t(m_books.db,
               "SELECT (SELECT COALESCE(SUM(amount),0) FROM entries WHERE voucher=?1 AND amount>0)"
               " + (SELECT COALESCE(SUM(amount),0) FROM inv WHERE voucher=?1 AND entry IS NULL)");
        t.bind_int(id);
        return t.step() ? t.column_int(0) : 0;
    }

    // Whether the stored voucher is v: the same type, date, number (when v has one) and total.
    bool same(int64_t id, const Voucher& v)
    {
        Stmt st(m_books.db, "SELECT vtype, date, COALESCE(number,'') FROM vouchers WHERE id=?");
        st.bind_int(id);
        if (!st.step()) return false;
        return st.column_int(0) == v.vtype && st.column_int(1) == v.date &&
               (v.number.empty() || st.column_text(2) == v.number) && stored_total(id) == total_of(v);
    }

    // "5-Apr-26 Journal 1 (100.00)", naming a stored voucher in an issue.
    std::string label(int64_t id)
    {
        Stmt st(m_books.db, "SELECT vtype, date, COALESCE(number,'') FROM vouchers WHERE id=?");
        st.bind_int(id);
        if (!st.step()) return "a voucher";
        const VoucherType* vt = m_books.vtype_by_id(st.column_int(0));
        std::string out = fmt_date(static_cast<int>(st.column_int(1))) + " " + (vt ? vt->name : std::string("voucher"));
        if (const std::string number = st.column_text(2); !number.empty()) out += " " + number;
        return out + " (" + fmt_amount(stored_total(id)) + ")";
    }

    // A voucher saved before this run with the same type, number, date and total; one
    // without a number (the books may have numbered it) by its type, date, party,
    // narration and entries. Each stored voucher answers for one voucher of the text.
    bool known_voucher(const Voucher& v)
    {
        if (m_before == 0) return false;
        const bool numbered = !v.number.empty();
        Stmt st(m_books.db, numbered ? "SELECT id FROM vouchers WHERE vtype=? AND number=? AND date=? AND id<=?"
                                     : "SELECT id FROM vouchers WHERE vtype=?1 AND date=?2 AND (?3=0 OR party=?3)"
                                       " AND COALESCE(narration,'')=?4 AND id<=?5");
        if (numbered) st.bind_int(v.vtype).bind_text(v.number).bind_int(v.date).bind_int(m_before);
        else st.bind_int(v.vtype).bind_int(v.date).bind_int(v.party).bind_text(v.narration).bind_int(m_before);
        std::vector<int64_t> ids;
        while (st.step()) ids.push_back(st.column_int(0));
        const int64_t total = total_of(v);
        const std::string lines = numbered ? std::string() : entries_key(v);
        for (int64_t id : ids) {
            if (m_matched.contains(id)) continue;
            if (stored_total(id) != total) continue;
            if (!numbered && stored_entries_key(id) != lines) continue;
            m_matched.insert(id);
            return true;
        }
        return false;
    }

    // The one voucher in the books of the type and number on the date (any date when none
    // is given); 0 for none, -1 when the books hold more than one.
    int64_t numbered(int64_t vtype, int date, const std::string& number)
    {
        Stmt st(m_books.db, "SELECT id FROM vouchers WHERE vtype=?1 AND number=?2 AND (?3=0 OR date=?3) LIMIT 2");
        st.bind_int(vtype).bind_text(number).bind_int(date);
        int64_t id = 0;
        int found = 0;
        while (st.step()) {
            id = st.column_int(0);
            ++found;
        }
        return found > 1 ? -1 : id;
    }

    void remember(int64_t voucher, const std::string& guid)
    {
        Stmt st(m_books.db, "INSERT OR REPLACE INTO tally_guids(voucher,guid) VALUES(?,?)");
        st.bind_int(voucher).bind_text(guid);
        st.run();
    }

private:
    // The voucher's ledger amounts, ledger by ledger in ledger order.
    static std::string entries_key(const Voucher& v)
    {
        std::vector<std::pair<int64_t, int64_t>> lines;
        for (const Entry& e : v.entries) lines.emplace_back(e.ledger, e.amount);
        std::sort(lines.begin(), lines.end());
        std::string key;
        for (const auto& [ledger, amount] : lines) key += std::to_string(ledger) + ":" + std::to_string(amount) + ";";
        return key;
    }

    std::string stored_entries_key(int64_t voucher)
    {
        Stmt st(m_books.db, "SELECT ledger, amount FROM entries WHERE voucher=? ORDER BY ledger, amount");
        st.bind_int(voucher);
        std::string key;
        while (st.step()) key += std::to_string(st.column_int(0)) + ":" + std::to_string(st.column_int(1)) + ";";
        return key;
    }

    Books& m_books;
    int64_t m_before = 0;
    std::unordered_set<int64_t> m_matched{};
};

std::string attribute(const XNode& x, const char* name)
{
    const auto it = x.attributes.find(name);
    return it == x.attributes.end() ? std::string() : trim(it->second);
}

// What a voucher of the text asks of the books: to be made (ACTION "Create", or none), or
// to delete or alter the voucher it names by GUID, or by type, date and number (Tally's
// TAGNAME="Voucher Number" TAGVALUE="10" names the number).
struct Asked {
    bool remove = false;
    bool alter = false;
    std::string number{};   // the number that finds the voucher in the books
    std::string unknown_tag{}; // a TAGNAME the import does not read
};

Asked asked_of(const XNode& x, std::string& guid)
{
    Asked a;
    const std::string action = lower(attribute(x, "ACTION"));
    a.remove = action == "delete";
    a.alter = action == "alter";
    a.number = x.child_text("VOUCHERNUMBER");
    const std::string tag = lower(attribute(x, "TAGNAME")), value = attribute(x, "TAGVALUE");
    if (tag.empty() || value.empty()) return a;
    if (tag == "voucher number" || tag == "vouchernumber") a.number = value;
    else if (tag == "guid" || tag == "remoteid") guid = guid.empty() ? value : guid;
    else a.unknown_tag = attribute(x, "TAGNAME");
    return a;
}

// "ACTION=\"Delete\"", as the file writes it.
std::string action_words(const XNode& x) { return "ACTION=\"" + attribute(x, "ACTION") + "\""; }

void import_one(TallyRun& run, const XNode& x, const std::vector<std::string>& cut, Duplicates& dups,
                int& repeated, VoucherBatches& batches)
{
    Books& b = run.books;
    if (tally_yes(x.child_text("ISDELETED"))) {
        ++run.result.skipped;
        return;
    }
    std::string guid = x.child_text("GUID");
    if (guid.empty()) guid = attribute(x, "REMOTEID");
    const Asked asked = asked_of(x, guid);
    const std::string type_name = voucher_type_name(x);
    const VoucherType* vt = b.vtype_by_name(type_name);
    int date = tally_date(x.child_text("DATE"));
    if (date == 0) date = tally_date(attribute(x, "DATE"));
    const int64_t guid_taken = guid.empty() ? 0 : dups.voucher_of_guid(guid);
    if (!vt && !(asked.remove && guid_taken != 0)) {
        ++run.result.skipped;
        run.voucher_issue(voucher_where(run, date, type_name, asked.number) + "Voucher type '" + type_name +
                          "' not supported, voucher skipped");
        return;
    }

    // The voucher in the books that a deletion or alteration names: 0 for none, -1 for several.
    int64_t target = guid_taken;
    if ((asked.remove || asked.alter) && target == 0 && asked.unknown_tag.empty() && !asked.number.empty() && vt)
        target = dups.numbered(vt->id, date, asked.number);
    if (asked.remove || asked.alter) {
        const std::string where = voucher_where(run, date, type_name, asked.number);
        std::string why;
        if (!asked.unknown_tag.empty())
            why = "TAGNAME=\"" + asked.unknown_tag + "\" is not one the import finds vouchers by";
        else if (target < 0)
            why = "the books hold more than one " + type_name + " " + asked.number + (date ? " of " + fmt_date(date) : "");
        else if (target == 0)
            why = "the books hold no such voucher";
        if (!why.empty()) {
            ++run.result.skipped;
            run.voucher_issue(where + action_words(x) + ", but " + why + ": " +
                              (asked.remove ? "nothing deleted" : "not imported"));
            return;
        }
    }
    if (asked.remove || asked.alter) batches.plain();
    if (asked.remove) {
        const std::string where = voucher_where(run, date, type_name, asked.number);
        try {
            const std::string label = dups.label(target);
            delete_voucher(b, target);
            ++run.result.skipped;
            run.voucher_issue(where + label + " deleted from the books, as the file asks");
        } catch (const std::exception& ex) {
            ++run.result.failed;
            run.voucher_issue(where + action_words(x) + ": " + ex.what());
        }
        return;
    }

    VoucherBuild build{run};
    build.base = vt->base;
    build.inventory_only = is_inventory_base(vt->base);
    Voucher& v = build.voucher;
    v.vtype = vt->id;
    v.date = date;
    v.number = asked.alter ? asked.number : x.child_text("VOUCHERNUMBER");
    v.ref_no = x.child_text("REFERENCE");
    v.ref_date = tally_date(x.child_text("REFERENCEDATE"));
    v.narration = x.child_text("NARRATION");
    v.optional = tally_yes(x.child_text("ISOPTIONAL"));
    v.cancelled = tally_yes(x.child_text("ISCANCELLED"));
    v.postdated = tally_yes(x.child_text("ISPOSTDATED"));
    v.rcm = tally_yes(x.child_text("ISREVERSECHARGEAPPLICABLE"));
    const std::string party = tally_ref(x.child_text("PARTYLEDGERNAME"));
    if (const Ledger* l = b.ledger_by_name(party)) v.party = l->id;
    else if (!party.empty()) build.changes.push_back("party '" + party + "' not found, saved without a party");
    const std::string number = v.number;

    for (const char* tag : {"ALLLEDGERENTRIES.LIST", "LEDGERENTRIES.LIST"})
        for (const XNode* e : x.children_named(tag)) read_ledger_entry(build, *e);
    for (const char* tag : {"ALLINVENTORYENTRIES.LIST", "INVENTORYENTRIES.LIST"})
        for (const XNode* e : x.children_named(tag)) import_inventory_entry(build, *e, 0);
    for (const XNode* e : x.children_named("INVENTORYENTRIESOUT.LIST")) import_inventory_entry(build, *e, 1);
    for (const XNode* e : x.children_named("INVENTORYENTRIESIN.LIST")) import_inventory_entry(build, *e, 2);
    if (vt->base == "Stock Journal" || vt->base == "Manufacturing Journal")
        for (InvLine& line : v.inv)
            if (line.role == 0) line.role = 2;
    settle_amounts(build);
    if (build.problem.empty() && size_of(v) >= kLargestVoucher) build.problem = "Amount too large";
    if (build.problem.empty() && !v.cancelled && v.entries.empty() && v.inv.empty())
        build.problem = "The voucher has no lines";

    const std::string where = voucher_where(run, v.date, type_name, number);
    // A voucher whose GUID one in the books already has is that one imported before, or
    // one taken for it: either way it is not imported again, and the second is named.
    if (guid_taken != 0 && !asked.alter) {
        ++run.result.skipped;
        if (v.cancelled) {
            v.entries.clear();
            v.inv.clear();
        }
        if (build.problem.empty() && dups.same(guid_taken, v)) {
            ++repeated;
            return;
        }
        run.voucher_issue(where + "its GUID is that of " + dups.label(guid_taken) +
                          " in the books, which differs from it (" + fmt_amount(total_of(v)) + "): not imported");
        return;
    }
    if (!build.problem.empty()) {
        ++run.result.failed;
        run.voucher_issue(where + build.problem);
        return;
    }
    if (v.cancelled) {
        v.entries.clear();
        v.inv.clear();
    }
    if (!asked.alter && guid.empty() && dups.known_voucher(v)) {
        ++run.result.skipped;
        ++repeated;
        return;
    }
    if (!cut.empty()) run.voucher_issue(where + texts_cut_note(cut));
    try {
        // An alteration takes the place of the voucher it names, keeping its number when it gives none.
        const std::string was = asked.alter ? dups.label(target) : std::string();
        if (asked.alter) {
            v.id = target;
            build.changes.insert(build.changes.begin(), was + " altered in the books, as the file asks");
        }
        // The saver writes a voucher whole or not at all: a savepoint of the import's own is
        // needed only to keep a GUID with its voucher.
        std::optional<Tx> tx;
        if (!guid.empty()) tx.emplace(b.db);
        const int64_t id = save_voucher(b, v);
        if (tx) {
            dups.remember(id, guid);
            tx->commit();
        }
        ++run.result.vouchers;
        if (!build.changes.empty()) {
            std::string changed;
            for (const std::string& change : build.changes) changed += (changed.empty() ? "" : "; ") + change;
            run.voucher_issue(where + changed);
        }
    } catch (const std::exception& ex) {
        ++run.result.failed;
        run.voucher_issue(where + ex.what());
    }
}

}

std::string voucher_type_name(const XNode& x)
{
    std::string type_name = x.child_text("VOUCHERTYPENAME");
    if (type_name.empty())
        if (const auto it = x.attributes.find("VCHTYPE"); it != x.attributes.end()) type_name = it->second;
    return type_name;
}

void begin_vouchers(TallyRun& run)
{
    if (!run.vouchers.empty()) move_books_beginning(run);
}

void import_vouchers(TallyRun& run)
{
    if (run.vouchers.empty()) return;
    Duplicates dups(run.books);
    int repeated = 0;
    const size_t total = run.vouchers.size();
    VoucherBatches batches(run.books.db, total >= kEveryDate);
    const BatchCache cache(run.books.db);
    for (size_t i = 0; i < total; ++i) {
        if (run.told && !run.told(static_cast<int64_t>(i), static_cast<int64_t>(total))) {
            run.result.stopped = true;
            run.at = TallyRun::kWholeText;
            run.issue("Stopped after " + std::to_string(i) + " of " + std::to_string(total) +
                      " vouchers: the rest were not imported (importing the file again skips those already in)");
            break;
        }
        if ((i + 1) % kProgressEvery == 0)
            run.say("Vouchers: " + std::to_string(i + 1) + " / " + std::to_string(total));
        const VoucherSpan& span = run.vouchers[i];
        run.at = span.begin;
        XNode root;
        run.parse_voucher(span, root);
        if (root.children.empty()) continue;
        XNode& x = *root.children.front();
        batches.before();
        import_one(run, x, cut_long_texts(x), dups, repeated, batches);
        batches.after();
    }
    batches.commit();
    if (run.told && !run.result.stopped) run.told(static_cast<int64_t>(total), static_cast<int64_t>(total));
    run.at = TallyRun::kWholeText;
    if (repeated > 0) run.issue(std::to_string(repeated) + " voucher(s) already imported, skipped");
}
