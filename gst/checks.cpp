// The GST checks, voucher by voucher, and the digest of what they found.
#include "gst/checks.h"

#include "core/books.h"
#include "core/gst.h"
#include "core/gstin.h"
#include "gst/states.h"
#include "util/dates.h"
#include "util/hsn.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

// Runs each voucher through one chain of GST checks and collects coded issues, which are then
// listed, counted or summed up as a digest. A checker object handles a single voucher, while a
// shared run state remembers items, judged codes and voucher numbers from one voucher to the next.
// One path hands over issues in order as vouchers are read; a tally and a per-day summary instead
// keep counts and places, so vouchers may come in a different order or days may be merged. Both
// rebuild the order of first appearance from those places. The return's own refusals are worked
// out separately from a voucher's GST row.
struct Label {
    std::string_view code;
    std::string_view label;
};

// The codes must match those the checks emit, since a code without an entry gets an empty label.
// The array size is fixed, so a new entry needs the 18 raised too.
constexpr std::array<Label, 18> kLabels{{
    {"nohsn", "HSN/SAC missing or wrong"},
    {"noparty", "no party"},
    {"gstin_dates", "GSTIN not in force"},
    {"regular_nogstin", "registered party without GSTIN"},
    {"bad_gstin", "invalid GSTIN"},
    {"rcm_nogstin", "reverse charge without GSTIN"},
    {"nopos", "place of supply unknown"},
    {"nostate", "party state missing"},
    {"nono", "voucher no. missing"},
    {"dupno", "duplicate voucher no."},
    {"badno", "voucher no. refused by the portal"},
    {"igst_local", "IGST in own state"},
    {"cgst_inter", "CGST/SGST to other state"},
    {"comp_tax", "GST under Composition"},
    {"notax", "no GST charged"},
    {"itc_unreg", "ITC from unregistered"},
    {"comp_bill_tax", "tax on a composition bill"},
    {"taxdiff", "tax posted differs from rates"},
}};

// Tax posted and tax by the rates may differ by rounding up to a rupee a head.
constexpr int64_t kTaxSlack = 100;

std::string rupees(int64_t paise) { return fmt_amount(paise); }

// Covers both halves of the tax within a State, which the caller adds into one sum; IGST is tested
// before this.
bool is_tax_head(const std::string& head) { return head == "CGST" || head == "SGST/UTGST" || head == "SGST"; }

// What one run keeps between vouchers: the items already reported and the numbers seen.
struct Run {
    // Filled when an item's issue is added, so later vouchers with the same item stay silent for
    // the rest of the run.
    std::unordered_set<int64_t> items_reported;
    std::map<std::string, int> numbers; // type name "|" number -> vouchers seen
    // item -> (its code as last read, what check_hsn said of it): a code is judged once.
    std::unordered_map<int64_t, std::pair<std::string, std::string>> answers;
    // Only the codes of the issues are wanted (counting them), not their texts.
    bool codes_only = false;
    // With see_failing, whether the voucher in hand has an item whose code fails, reported
    // before or not.
    bool see_failing = false;
    // The checker only ever sets this. A caller that keeps one Run for several vouchers must clear
    // it before each of them.
    bool failing = false;
    // When given, the type and number of each voucher checked for repeats go here, uncounted.
    std::vector<std::pair<int64_t, std::string>>* numbered = nullptr;
};

// Made for one voucher and run once. It keeps references to the voucher, the run state and the
// output list, so these must outlive it.
class VoucherCheck {
public:
    VoucherCheck(Books& b, const Voucher& v, const std::string& base, Run& run, std::vector<GstIssue>& out)
        : m_books(b), m_v(v), m_run(run), m_out(out)
    {
        const VoucherType* vt = b.vtype_by_id(v.vtype);
        // A voucher type that is not found falls back to the base name, so issues and number keys
        // still carry a type.
        m_type = vt ? vt->name : base;
        m_party = b.ledger_by_id(v.party);
        m_base = base;
        // Notes count as sales unless they are inward; this flag decides whether the return's
        // refusals and the sale-only tax checks apply.
        m_sale = base == "Sales" || ((base == "Credit Note" || base == "Debit Note") && !is_inward_note(b, v));
    }

    // The order of the checks matters beyond display: item issues must come first, and check_rank
    // repeats the order of the rest. Moving a check here means moving its code there as well.
    void run()
    {
        check_items();
        // What would make the return's files refuse is listed whoever the party is.
        if (m_sale) m_refusals = gstr1_refusals(row());
        if (!m_party) {
            add("noparty", "No party ledger", "Open the voucher and choose the party");
            add_refusals();
            return;
        }
        // For a party outside debtors and creditors only the item issues and the refusals are
        // listed; the registration, number and tax checks below are not reached.
        if (!m_books.ledger_is_under(m_party->id, "Sundry Debtors") &&
            !m_books.ledger_is_under(m_party->id, "Sundry Creditors")) {
            add_refusals();
            return;
        }
        const std::string gstin = ledger_gstin(*m_party, m_v.date);
        const std::string reg = ledger_reg_type(*m_party, m_v.date);
        const bool registered = reg == "Regular" || reg == "Composition";

        // The master holds a GSTIN but none applies on the voucher's date. This is tested first,
        // because the next branch would otherwise tell a registered party that it has no GSTIN at
        // all. At most one of the three is reported.
        if (gstin.empty() && !trim(m_party->gstin).empty() && m_party->reg_type != "Unregistered" &&
            m_party->reg_type != "Consumer")
            add("gstin_dates", "The party's GSTIN (" + m_party->gstin + ") is not in force on this date",
                "Enter: apply the GSTIN to all dates");
        else if (gstin.empty() && registered)
            add("regular_nogstin", "Party is " + reg + " but has no GSTIN",
                "Enter: add the GSTIN in the ledger (or make it Unregistered / Consumer)");
        else if (!gstin.empty() && !gstin_valid(gstin))
            add("bad_gstin", "Invalid GSTIN " + gstin + " (check digit)", "Enter: correct the GSTIN in the ledger");

        if (m_v.rcm && gstin.empty() && m_sale)
            add("rcm_nogstin", "Reverse charge on a sale to a party without GSTIN",
                "Enter: add the party's GSTIN, or set Reverse Charge = No and charge GST");
        // An unknown place of supply already covers a missing state, so the second is considered
        // only when the first was not added. On a purchase there are no refusals and the state is
        // tested directly.
        if (!add_refusal("nopos") && trim(m_party->state).empty() && reg != "Consumer")
            add("nostate", "Party's state not given (place of supply)", "Enter: give the state in the ledger");
        check_number();

        // Tax is summed as absolute amounts because its sign differs between sales and purchases.
        // The party's own entry is left out.
        int64_t igst = 0, cs = 0, goods = 0, exempt = 0;
        for (const Entry& e : m_v.entries) {
            const Ledger* l = m_books.ledger_by_id(e.ledger);
            if (!l || e.ledger == m_party->id) continue;
            if (l->duty_head == "IGST") igst += std::llabs(e.amount);
            else if (is_tax_head(l->duty_head)) cs += std::llabs(e.amount);
            for (const InvLine& line : e.inv) {
                goods += line.amount;
                // Only lines of known items with a zero rate count as exempt; a line whose item is
                // not found stays in goods alone.
                if (m_books.item_by_id(line.item) && line_gst_rate(m_books, m_v, e, &line) == 0) exempt += line.amount;
            }
        }
        // The place of supply follows the party, whatever the ship-to state.
        const bool inter = is_interstate(m_books, m_party->id, m_v.date);
        // Kept for the end, where tax under the wrong head would also differ from the rates and be
        // reported a second time.
        const bool wrong_head = (igst != 0 && !inter) || (cs != 0 && inter);
        // A sale's IGST within the State is one of the return's refusals; a purchase's the same words.
        if (igst != 0 && !inter) {
            if (!m_sale || !add_refusal("igst_local"))
                add("igst_local", "IGST charged to a party in your own state",
                    "Enter: open the voucher (or correct the party's state) - use CGST + SGST");
        } else if (cs != 0 && inter)
            add("cgst_inter", "CGST / SGST charged to a party in another state",
                "Enter: open the voucher (or correct the party's state) - use IGST");

        // The return for a composition company's sale prevents the final checks from reporting
        // that no GST was charged.
        const bool composition = company_reg_type(m_books, m_v.date) == "Composition";
        if (composition && m_sale) {
            if (igst != 0 || cs != 0)
                add("comp_tax", "GST charged while the company is under Composition",
                    "Enter: open the voucher and remove the tax lines");
            return;
        }
        if (!m_sale && !registered && (igst != 0 || cs != 0) && !m_v.rcm)
            add("itc_unreg", "Tax claimed on a purchase from an unregistered supplier",
                "Enter: set Reverse Charge = Yes, or remove the tax lines");
        if (!m_sale && (igst != 0 || cs != 0) && composition_bill(m_books, m_v))
            add("comp_bill_tax",
                "Tax on the bill of a supplier registered as Composition (it carries no tax and gives no credit)",
                "Enter: open the voucher and remove the tax lines");
        // With goods of 150000 and exempt 100000, some line carries a rate, so missing tax is
        // reported here. When all goods are exempt the two are equal and the posted tax is
        // compared with the rates instead.
        if (m_sale && !m_v.rcm && goods != 0 && goods != exempt && igst == 0 && cs == 0)
            add("notax", "No GST charged on this sale", "Enter: check the items' GST rate / tax ledgers (or mark exempt)");
        else if (m_sale && !m_v.rcm && !wrong_head)
            check_tax();
    }

private:
    // The voucher's GST row, read once.
    const GstRow& row()
    {
        // Read on first use only. In run() a row is asked for on sales alone, so purchases do not
        // pay for building one.
        if (!m_row) m_row = gst_row(m_books, m_v, m_base);
        return *m_row;
    }

    // The refusal of the code when the row has it: added, and true.
    bool add_refusal(const std::string& code)
    {
        // The list is filled for sales only, so on a purchase this returns false and the caller's
        // own wording is used.
        for (const GstRefusal& r : m_refusals)
            if (r.code == code) {
                add(r.code, r.problem, r.hint);
                return true;
            }
        return false;
    }

    void add_refusals()
    {
        for (const GstRefusal& r : m_refusals) add(r.code, r.problem, r.hint);
    }

    void add(const std::string& code, const std::string& problem, const std::string& hint, int64_t item = 0)
    {
        GstIssue i;
        // Counting callers read just the code and, for item issues, the item id. The other fields
        // stay at their defaults.
        if (m_run.codes_only) {
            i.code = code;
            i.master_id = item;
            m_out.push_back(std::move(i));
            return;
        }
        i.voucher_id = m_v.id;
        i.party_id = m_party ? m_party->id : 0;
        i.master_id = item;
        i.date = m_v.date;
        i.vtype = m_type;
        i.number = m_v.number;
        i.party = m_party ? m_party->name : std::string();
        i.problem = problem;
        i.hint = hint;
        i.code = code;
        m_out.push_back(std::move(i));
    }

    // Each item's code is judged once per run, on the first voucher where it fails.
    void check_items()
    {
        for (const Entry& e : m_v.entries)
            for (const InvLine& line : e.inv) {
                const Item* item = m_books.item_by_id(line.item);
                if (!item || !item->gst_app) continue;
                const bool reported = m_run.items_reported.count(item->id) != 0;
                // With see_failing set, an item already reported is still judged, because the
                // caller wants to know that this voucher fails too.
                if (reported && !m_run.see_failing) continue;
                const std::string hsn = trim(item_hsn(*item, m_v.date));
                // The code can change with the voucher's date, so a different one is judged again.
                // The made test is needed for items without a code: a new entry starts with an
                // empty code and an empty answer, which would otherwise match and read as a pass.
                auto [known, made] = m_run.answers.try_emplace(item->id);
                if (made || known->second.first != hsn) known->second = {hsn, check_hsn(hsn, item->kind == "Services")};
                const std::string& answer = known->second.second;
                if (answer.empty()) continue;
                // Set before the reported test, so a later voucher with the same failing item is
                // marked although it adds no issue.
                m_run.failing = true;
                if (reported) continue;
                m_run.items_reported.insert(item->id);
                if (!hsn.empty())
                    add("nohsn", "Item " + item->name + ": " + answer, "Enter: alter the stock item and correct the HSN/SAC",
                        item->id);
                else
                    add("nohsn", "HSN/SAC not given for item " + item->name, "Enter: alter the stock item and give HSN/SAC",
                        item->id);
            }
    }

    // The tax posted under each head against the tax the return's lines give at their
    // rates (a head deleted by hand, a charge taxed but not marked GST-applicable).
    void check_tax()
    {
        // Compares each head on its own. Lines of 100000 at 18 percent give 18000, within the
        // State 9000 for each half. A posted CGST of 8900 is off by 100 and passes, while 8899 is
        // reported.
        const GstRow& row = this->row();
        double by_rate = 0;
        for (const GstLine& l : row.lines) by_rate += l.amount * l.rate / 100.0;
        // The sum may be negative, so its size is compared.
        const int64_t tax = to_paise(std::fabs(by_rate));
        const int64_t half = to_paise(std::fabs(by_rate) / 2.0);
        const int64_t want[3] = {row.inter_state ? tax : 0, row.inter_state ? 0 : half, row.inter_state ? 0 : half};
        const int64_t have[3] = {row.igst, row.cgst, row.sgst};
        bool differs = false;
        for (int h = 0; h < 3; ++h) differs = differs || std::llabs(want[h] - have[h]) > kTaxSlack;
        if (!differs) return;
        auto heads = [](const int64_t* t) {
            return "IGST " + rupees(t[0]) + ", CGST " + rupees(t[1]) + ", SGST " + rupees(t[2]);
        };
        add("taxdiff", "Tax posted (" + heads(have) + ") differs from the tax its rates give (" + heads(want) + ")",
            "Enter: open the voucher and correct the tax lines (or the ledgers' GST details)");
    }

    // A number used by several vouchers of one type is reported once, on the second.
    void check_number()
    {
        if (trim(m_v.number).empty()) {
            add("nono", "Voucher number not given", "Enter: open the voucher and give a number");
            return;
        }
        add_refusal("badno");
        // When numbers are handed out, repeats are left for the caller to find. Otherwise the test
        // for exactly 2 reports a number once: the first use is silent, and so are the third and
        // later ones.
        if (m_run.numbered) m_run.numbered->emplace_back(m_v.vtype, m_v.number);
        else if (++m_run.numbers[m_type + "|" + m_v.number] == 2)
            add("dupno", "Duplicate voucher number " + m_v.number, "Enter: open the voucher and change the number");
    }

    Books& m_books;
    const Voucher& m_v;
    Run& m_run;
    std::vector<GstIssue>& m_out;
    std::string m_type;
    std::string m_base;
    // Null when the voucher's party is not found; add() then leaves the party fields empty.
    const Ledger* m_party = nullptr;
    bool m_sale = false;
    std::optional<GstRow> m_row;
    std::vector<GstRefusal> m_refusals;
};

}

std::vector<GstIssue> gst_voucher_checks(Books& books, int32_t from, int32_t to)
{
    std::vector<GstIssue> issues;
    each_gst_issue(books, from, to, [&issues](GstIssue&& i) {
        issues.push_back(std::move(i));
        return true;
    });
    return issues;
}

// Hands over each voucher's issues before the next voucher is checked, so the list never holds
// more than one voucher's. One Run spans all bases and pieces, which is what makes items and
// numbers report once over the whole period. A false from found ends everything.
void each_gst_issue(Books& books, int32_t from, int32_t to, const std::function<bool(GstIssue&&)>& found)
{
    Run run;
    std::vector<GstIssue> issues;
    for (const std::string& base : gst_bases()) {
        bool more = true;
        each_gst_piece(books, from, to, {base}, [&](const GstVouchers& read) {
            for (size_t k : read.by_base.at(base)) {
                VoucherCheck(books, read.vouchers[k], base, run, issues).run();
                // The assignment also returns false to the reader; the flag then stops the loop
                // over the remaining bases.
                for (GstIssue& i : issues)
                    if (!found(std::move(i))) return more = false;
                issues.clear();
            }
            return true;
        });
        if (!more) return;
    }
}

// Does the same for vouchers already read, in the same order of bases. A base that was not read is
// skipped.
std::vector<GstIssue> gst_voucher_checks(Books& books, const GstVouchers& read)
{
    std::vector<GstIssue> issues;
    Run run;
    for (const std::string& base : gst_bases()) {
        auto list = read.by_base.find(base);
        if (list == read.by_base.end()) continue;
        for (size_t i : list->second) VoucherCheck(books, read.vouchers[i], base, run, issues).run();
    }
    return issues;
}

struct GstIssueTally::State {
    // Where an issue stands in each_gst_issue's order: the base, the voucher's date and id,
    // then 0 for an item's code (always a voucher's first issues) or 1 and its place among
    // the voucher's other issues.
    using Place = std::tuple<size_t, int32_t, int64_t, int, size_t>;
    // The seen flag is needed because a place can be noted with a count of 0, and because the
    // default place would sort ahead of real ones.
    struct Code {
        int64_t count = 0;
        bool seen = false;
        Place first{};
    };
    Run run;
    std::map<std::string, Code> codes;
    std::vector<GstIssue> issues; // the voucher in hand's

    void note(const std::string& code, const Place& at, int64_t count)
    {
        Code& c = codes[code];
        if (!c.seen || at < c.first) c.first = at;
        c.seen = true;
        c.count += count;
    }
};

// Vouchers may arrive in any order, so every voucher with a failing item must show itself, not
// just the first one met.
GstIssueTally::GstIssueTally(Books& books) : m_books(books), m_state(std::make_unique<State>())
{
    m_state->run.see_failing = true;
    m_state->run.codes_only = true;
}

// Defined here because the unique_ptr can delete a State only where that type is complete.
GstIssueTally::~GstIssueTally() = default;

void GstIssueTally::add(const GstVouchers& piece)
{
    const std::vector<std::string>& bases = gst_bases();
    for (const std::string& base : bases) {
        const auto list = piece.by_base.find(base);
        if (list == piece.by_base.end()) continue;
        for (size_t k : list->second) add(piece.vouchers[k], base);
    }
}

void GstIssueTally::add(const Voucher& v, const std::string& base)
{
    // Every count is that of each_gst_issue whatever the order the vouchers come in: an item
    // is reported once, on whichever voucher first shows its code failing, and a number used
    // twice on the second voucher of its type. Only the order of first appearance needs
    // each issue's place in each_gst_issue's order; an item's code first appears on the
    // first voucher where any item's code fails.
    const std::vector<std::string>& bases = gst_bases();
    // The position among the bases is the first part of an issue's place. A voucher of another
    // base is ignored.
    const size_t at = static_cast<size_t>(std::find(bases.begin(), bases.end(), base) - bases.begin());
    if (at == bases.size()) return;
    std::vector<GstIssue>& issues = m_state->issues;
    m_state->run.failing = false;
    VoucherCheck(m_books, v, bases[at], m_state->run, issues).run();
    // Count 0 records the place only. The item may have been counted on a voucher that arrived
    // earlier but stands later in the order.
    if (m_state->run.failing) m_state->note("nohsn", {at, v.date, v.id, 0, 0}, 0);
    size_t other = 0;
    for (const GstIssue& i : issues) {
        if (i.code == "nohsn") m_state->note(i.code, {at, v.date, v.id, 0, 0}, 1);
        else m_state->note(i.code, {at, v.date, v.id, 1, other++}, 1);
    }
    issues.clear();
}

GstIssueCounts GstIssueTally::counts() const
{
    std::vector<std::pair<State::Place, std::string>> order;
    // A code with a place but no count is left out; the rest are sorted by where they first
    // appear.
    for (const auto& [code, c] : m_state->codes)
        if (c.count > 0) order.emplace_back(c.first, code);
    std::sort(order.begin(), order.end());
    GstIssueCounts out;
    for (const auto& [place, code] : order) {
        const int64_t count = m_state->codes.at(code).count;
        out.counts.emplace_back(code, static_cast<int>(count));
        out.total += count;
    }
    return out;
}

namespace {

// A code's place among the checks of one voucher, in the order they run.
int64_t check_rank(const std::string& code)
{
    // Repeats the order of the checks in VoucherCheck::run(), without the item code, which has its
    // own slot in the place. A fixed rank is used because a repeated number is found only in
    // counts(), long after its voucher was checked. A code not listed gets 17, after all the
    // others.
    static const std::array<std::string_view, 17> order{
        "noparty", "gstin_dates", "regular_nogstin", "bad_gstin", "rcm_nogstin",   "nopos", "nostate", "nono",  "badno",
        "dupno",   "igst_local",  "cgst_inter",      "comp_tax",  "itc_unreg", "comp_bill_tax", "notax", "taxdiff"};
    return std::find(order.begin(), order.end(), code) - order.begin();
}

}

// Takes the smallest place and adds the counts, so the result does not depend on the order of the
// calls.
void GstDayIssues::note(const std::string& code, const GstIssuePlace& at, int64_t count)
{
    auto [c, made] = codes.try_emplace(code);
    if (made || at < c->second.first) c->second.first = at;
    c->second.count += count;
}

// The two earliest uses are enough to find the second voucher even after merging, since the second
// of the joined list is among the first two of its own part. The count still covers every use.
void GstDayIssues::note_number(const std::pair<int64_t, std::string>& key, int64_t count,
                               const std::vector<Numbered>& first)
{
    NumberUse& use = numbers[key];
    use.count += count;
    use.first_two.insert(use.first_two.end(), first.begin(), first.end());
    std::sort(use.first_two.begin(), use.first_two.end());
    if (use.first_two.size() > 2) use.first_two.resize(2);
}

// Checks one voucher alone and stores only facts that can be merged: failing items as a set,
// numbers with their uses, other issues as counts. The counted callback decides which numbers are
// followed for repeats.
void GstDayIssues::add(Books& books, const Voucher& v, const std::string& base, double when,
                       const std::function<bool(int64_t, const std::string&)>& counted)
{
    const std::vector<std::string>& bases = gst_bases();
    const int64_t at = std::find(bases.begin(), bases.end(), base) - bases.begin();
    if (at == static_cast<int64_t>(bases.size())) return;
    // A run of its own: the items and numbers seen count across the period, not here.
    Run run;
    run.codes_only = true;
    run.see_failing = true;
    std::vector<std::pair<int64_t, std::string>> numbered;
    run.numbered = &numbered;
    std::vector<GstIssue> issues;
    VoucherCheck(books, v, base, run, issues).run();
    if (run.failing) note("nohsn", {at, v.date, v.id, 0, 0}, 0);
    for (const GstIssue& i : issues) {
        // The item id is stored instead of a count, because the same item may fail on several
        // vouchers or days and must count once.
        if (i.code == "nohsn") fail(i.master_id);
        else note(i.code, {at, v.date, v.id, 1, check_rank(i.code)}, 1);
    }
    for (const auto& key : numbered)
        if (counted(key.first, key.second)) note_number(key, 1, {Numbered{when, v.date, v.id, at}});
}

void GstDayIssues::fail(int64_t item)
{
    // Item ids are row ids, dense from 1.
    if (item < 0 || item > (int64_t(1) << 24)) {
        failing_far.insert(item);
        return;
    }
    const size_t at = static_cast<size_t>(item);
    if (at >= failing_items.size()) failing_items.resize(at + 1);
    failing_items[at] = true;
}

std::vector<int64_t> GstDayIssues::failing() const
{
    std::vector<int64_t> out;
    for (size_t k = 0; k < failing_items.size(); ++k)
        if (failing_items[k]) out.push_back(static_cast<int64_t>(k));
    out.insert(out.end(), failing_far.begin(), failing_far.end());
    // Ids from the set can be negative, so joining the two parts does not by itself give ascending
    // order.
    std::sort(out.begin(), out.end());
    return out;
}

// Merges another summary: counts add up, failing items are united, and each number keeps its
// earliest two uses from both sides.
void GstDayIssues::add(const GstDayIssues& o)
{
    for (const auto& [code, c] : o.codes) note(code, c.first, c.count);
    if (o.failing_items.size() > failing_items.size()) failing_items.resize(o.failing_items.size());
    for (size_t k = 0; k < o.failing_items.size(); ++k)
        if (o.failing_items[k]) failing_items[k] = true;
    failing_far.insert(o.failing_far.begin(), o.failing_far.end());
    for (const auto& [key, use] : o.numbers) note_number(key, use.count, use.first_two);
}

GstIssueCounts GstDayIssues::counts() const
{
    std::vector<std::tuple<GstIssuePlace, std::string, int64_t>> order;
    for (const auto& [code, c] : codes) {
        // For item codes the stored count is 0, so the number of distinct failing items is counted
        // here.
        const int64_t count =
            code == "nohsn" ? std::count(failing_items.begin(), failing_items.end(), true) +
                                  static_cast<int64_t>(failing_far.size())
                            : c.count;
        if (count > 0) order.emplace_back(c.first, code, count);
    }
    // A number is reported once, on its second voucher.
    int64_t repeated = 0;
    GstIssuePlace first{};
    // Each number used at least twice adds one, however often it is used. The place kept is the
    // earliest second use, and the first hit is taken without comparing because the starting value
    // is no real place.
    for (const auto& [key, use] : numbers) {
        if (use.count < 2 || use.first_two.size() < 2) continue;
        const Numbered& second = use.first_two[1];
        const GstIssuePlace at{second.at, second.date, second.id, 1, check_rank("dupno")};
        if (repeated++ == 0 || at < first) first = at;
    }
    // add() hands numbers over separately and never notes this code, so it cannot appear twice in
    // the list.
    if (repeated > 0) order.emplace_back(first, "dupno", repeated);
    std::sort(order.begin(), order.end());
    GstIssueCounts out;
    for (const auto& [place, code, count] : order) {
        out.counts.emplace_back(code, static_cast<int>(count));
        out.total += count;
    }
    return out;
}

int gst_problem_count(Books& books, int32_t from, int32_t to)
{
    return static_cast<int>(gst_voucher_checks(books, from, to).size());
}

std::string gst_issue_label(const std::string& code)
{
    for (const Label& l : kLabels)
        if (l.code == code) return std::string(l.label);
    return {};
}

// New codes go to the end, so the digest follows the order of first appearance.
void GstIssueCounts::add(const std::string& code)
{
    ++total;
    auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == code; });
    if (at == counts.end()) counts.emplace_back(code, 1);
    else ++at->second;
}

// Two counts read like "no party 2,  no GST charged 1".
std::string GstIssueCounts::digest() const
{
    std::string digest;
    for (const auto& [code, count] : counts) {
        if (!digest.empty()) digest += ",  ";
        digest += gst_issue_label(code) + " " + std::to_string(count);
    }
    return digest;
}

std::string gst_issue_digest(const std::vector<GstIssue>& issues)
{
    GstIssueCounts counts;
    for (const GstIssue& i : issues) counts.add(i.code);
    return counts.digest();
}

// An inward note has no refusals here. An empty number is not refused either, as VoucherCheck
// reports it under its own code. The entries follow the order that check_rank expects.
std::vector<GstRefusal> gstr1_refusals(const GstRow& row)
{
    std::vector<GstRefusal> out;
    if (row.inward_note) return out;
    const std::string code = state_code_of(row.pos);
    if (code.empty())
        out.push_back({"nopos",
                       "The place of supply \"" + row.pos + "\" has no GST state code (give the party a State of India)",
                       "Enter: give the state in the ledger"});
    if (!row.number.empty() && !portal_number_ok(row.number))
        out.push_back({"badno",
                       "Voucher number " + row.number +
                           " is refused by the GST portal (at most 16 letters, digits, \"/\" or \"-\", not all zeros)",
                       "Enter: open the voucher and change the number"});
    if (!row.inter_state && row.igst != 0)
        out.push_back({"igst_local", "IGST charged to a party in your own state",
                       "Enter: open the voucher (or correct the party's state) - use CGST + SGST"});
    return out;
}

// An empty number fails. "000" is refused as all zeros, while "0/0" passes because the slash is
// not a zero. Length is counted in bytes.
bool portal_number_ok(const std::string& number)
{
    if (number.empty() || number.size() > 16) return false;
    bool all_zeros = true;
    for (char c : number) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-';
        if (!ok) return false;
        all_zeros = all_zeros && c == '0';
    }
    return !all_zeros;
}

// Works on an upper-case copy, so a GSTIN typed in small letters passes if its capitals do. Only a
// to z are changed.
bool gstin_valid(const std::string& gstin)
{
    std::string upper = gstin;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return gstin_check_ok(upper);
}
