// Building a document's voucher and its totals.
#include "quick/doc_voucher.h"

#include "core/books.h"
#include "core/gst.h"
#include "core/tax_share.h"
#include "quick/ledgers.h"
#include "quick/modes.h"
#include "util/apportion.h"
#include "util/money.h"
#include "util/paise_sums.h"
#include "util/text.h"

#include <algorithm>
#include <cmath>

namespace quick {

namespace {

using Wide = __int128;

// Turns a document into one balanced voucher and the totals that go with it. Debits are positive
// and credits negative, so side_of gives the sign of the trade and tax lines (-1 for a sale or
// purchase return) and the party line takes the opposite sign. build_doc_voucher does the work:
// rows become inventory lines, tax_pass adds the tax heads, then come bill discount, round-off and
// party amount. Later steps find the party at entries[0] and the goods at entries[1], so that
// order must hold. doc_totals, finance_amount and row_limit_refusal rely on the same builder
// through its dry run.
int64_t side_of(Kind k) { return k == Kind::Sale || k == Kind::PurchaseReturn ? -1 : 1; }
bool selling(Kind k) { return k == Kind::Sale || k == Kind::SaleReturn; }

// Amounts of the heads without the document's side; tax_pass applies the sign only when it posts a
// line.
struct Taxes {
    int64_t cgst = 0, sgst = 0, igst = 0, cess = 0;
    int64_t sum() const { return paise_plus(paise_plus(cgst, sgst), paise_plus(igst, cess)); }
};

// The four taxes of the voucher, appended as lines to it. The party line is left out of the
// copy the books tax, and a walk-in party is taxed as one of the company's own state.
Taxes tax_pass(Books& books, Voucher& v, const TradeLedgers& t, int64_t s, bool walkin)
{
    // Taxes are worked out on this copy while their lines go into v, so one head's posted line is
    // never part of the base of the next. The erase expects the party line to be first.
    Voucher probe = v;
    probe.entries.erase(probe.entries.begin());
    if (walkin) probe.party = 0;
    Taxes out;
    const std::pair<int64_t, int64_t*> heads[] = {{t.cgst, &out.cgst}, {t.sgst, &out.sgst}, {t.igst, &out.igst},
                                                  {t.cess, &out.cess}};
    for (const auto& [ledger, slot] : heads) {
        // A head with no ledger stays at 0 and gets no line.
        if (ledger == 0) continue;
        *slot = tax_on_voucher(books, probe, ledger);
        if (*slot != 0) v.entries.push_back({.ledger = ledger, .amount = s * *slot});
    }
    return out;
}

// The cess of one row taxed alone: the voucher's party and trade line, the trade line
// holding only that row.
int64_t row_cess(Books& books, const Voucher& v, const TradeLedgers& t, int64_t s, bool walkin, const InvLine& row)
{
    Voucher one;
    one.vtype = v.vtype;
    one.date = v.date;
    one.party = v.party;
    one.rcm = v.rcm;
    one.entries.push_back({.ledger = v.party});
    one.entries.push_back({.ledger = v.entries[1].ledger, .amount = s * row.amount, .inv = {row}});
    // Only the cess ledger is passed on, so the other heads are skipped. The line tax_pass appends
    // goes into the throwaway voucher and is dropped with it.
    return tax_pass(books, one, TradeLedgers{.cess = t.cess}, s, walkin).cess;
}

bool is_walkin(Books& books, int64_t party)
{
    return party == 0 || party == ledger_id(books, "Walk-in Customer") || party == ledger_id(books, "Cash");
}

}

int64_t mul_div_round(int64_t a, int64_t b, int64_t c)
{
    if (c == 0) return 0;
    Wide n = Wide(a) * b, d = c;
    // The sign is moved to the numerator so that the rounding below deals with a positive divisor.
    if (d < 0) n = -n, d = -d;
    // Adding half the divisor before dividing rounds to the nearest: 5 / 2 gives (10 + 2) / 4 = 3.
    // A negative numerator is rounded as its positive and negated, so -5 / 2 gives -3.
    const Wide q = n < 0 ? -((-n * 2 + d) / (2 * d)) : (n * 2 + d) / (2 * d);
    return static_cast<int64_t>(q);
}

int64_t div_round(int64_t a, int64_t b) { return mul_div_round(a, 1, b); }

bool row_amount(const Line& row, int64_t& paise)
{
    if (row.free) {
        paise = 0;
        return true;
    }
    // The percentage comes off first, then the rupees: 3 x 99.99 less 10 % is 269.973, less 5.00
    // is 264.973, stored as 26497 paise.
    const double rupees = row.qty * row.rate * (1 - row.disc_pct / 100.0) - row.disc_amt;
    if (!std::isfinite(rupees)) return false;
    const Paise p = to_paise(rupees); // held at max_paise, far past the limit
    if (!within_amount_limit(p)) return false;
    paise = p;
    return true;
}

std::string row_limit_refusal(Books& books, const Doc& doc, size_t row)
{
    if (row >= doc.rows.size()) return {};
    const Line& r = doc.rows[row];
    const Item* item = r.item != 0 && r.qty > 0 ? books.item_by_id(r.item) : nullptr;
    if (!item) return {};
    const std::string refusal = amount_limit_message("Amount of " + item->name);
    int64_t amount = 0;
    if (!row_amount(r, amount)) return refusal;
    // The row is tried in a copy of the document that keeps its party, date and place. Serial
    // numbers, bill discount, payments and finance are cleared, so none of them can cause a
    // refusal or change the row's tax.
    Doc one = doc;
    one.rows = {r};
    one.rows.front().batch.clear();
    one.bill_discount = 0;
    one.payments.clear();
    one.finance = false;
    DocTotals t;
    try {
        build_doc_voucher(books, one, t, false);
    } catch (const std::exception&) {
        return {}; // refused for another reason, which the save tells
    }
    const int64_t tax = t.row_taxes.empty() ? 0 : t.row_taxes.front();
    return within_amount_limit(tax) && within_amount_limit(paise_plus(amount, tax)) ? std::string() : refusal;
}

bool doc_interstate(Books& books, const Doc& doc)
{
    // A place of supply decides even for a walk-in; it is compared with the company's state
    // ignoring case and outer spaces.
    if (!trim(doc.place).empty()) return lower(trim(books.info.state)) != lower(trim(doc.place));
    const int64_t party = doc.party != 0 ? doc.party : ledger_id(books, "Cash");
    return !is_walkin(books, party) && is_interstate(books, party, doc.date);
}

Voucher build_doc_voucher(Books& books, const Doc& doc, DocTotals& out, bool saving)
{
    // Totals are cleared first because the vectors and the paid sum are built up by adding to
    // them.
    out = DocTotals{};
    const int64_t s = side_of(doc.kind);
    Voucher v;
    v.id = doc.id;
    v.vtype = kind_vtype(books, doc.kind);
    v.date = doc.date;
    v.number = doc.number;
    v.ref_no = doc.ref;
    v.narration = doc.note;
    v.party = doc.party != 0 ? doc.party : ledger_id(books, "Cash");
    v.ship_state = trim(doc.place);
    const bool walkin = is_walkin(books, v.party);

    const TradeLedgers t = trade_ledger(books);
    const int64_t trade = selling(doc.kind) ? t.sales : t.purchase;
    require(trade != 0, "Sales / Purchase ledger is missing");
    const Godown* main = books.godown_by_name("Main Location");
    const int64_t godown = main ? main->id : 0;

    Entry goods;
    goods.ledger = trade;
    int64_t sum = 0;
    std::vector<InvLine> row_lines; // one a row, before serial numbers split it
    for (const Line& row : doc.rows) {
        // Empty rows add nothing to row_amounts, so its positions match the rows holding an item,
        // not doc.rows; doc_totals maps them back.
        if (row.item == 0) continue;
        const Item* item = books.item_by_id(row.item);
        require(item != nullptr, "Item not found");
        require(row.qty > 0, "Quantity of " + item->name + " must be more than 0");
        InvLine line;
        line.item = row.item;
        line.godown = godown;
        line.qty = row.qty;
        line.batch = trim(row.batch);
        line.expiry = row.expiry;
        if (!row.free) {
            line.rate = row.rate;
            line.disc = row.disc_pct;
        }
        require(row_amount(row, line.amount), amount_limit_message("Amount of " + item->name));
        require(line.amount >= 0, "The discount on " + item->name + " is more than its value");
        // load_doc recognises a free row by exactly this text, so both places must change
        // together. A row with rate 0 and amount 0 gets it too and reads back as free.
        if (row.free || (line.amount == 0 && line.rate == 0)) line.descr = "Free / gift";
        sum = paise_plus(sum, line.amount);
        out.row_amounts.push_back(line.amount);
        row_lines.push_back(line);

        // Two or more entries in the batch field are taken as serial numbers and need one
        // inventory line each; a single one stays as the row's batch.
        const std::vector<std::string> serials = split_list(row.batch);
        if (serials.size() < 2) {
            goods.inv.push_back(std::move(line));
            continue;
        }
        const auto n = static_cast<int64_t>(serials.size());
        require(std::fabs(row.qty - static_cast<double>(n)) < 1e-9,
                item->name + ": " + std::to_string(n) + " serial numbers for a quantity of " + fmt_qty(row.qty));
        const int64_t each = div_round(line.amount, n);
        for (int64_t i = 0; i < n; ++i) {
            InvLine piece = line;
            piece.qty = 1;
            piece.batch = serials[static_cast<size_t>(i)];
            // The last piece takes what rounding leaves, so the pieces add up to the row: 10000
            // paise over 3 gives 3333, 3333 and 3334.
            piece.amount = i + 1 < n ? each : line.amount - each * (n - 1);
            goods.inv.push_back(std::move(piece));
        }
    }
    require(!goods.inv.empty(), "Add at least one item");
    goods.amount = s * sum;
    // The party line goes in without an amount, which is known only after tax, discount and
    // round-off.
    v.entries.push_back({.ledger = v.party});
    v.entries.push_back(std::move(goods));

    out.interstate = doc_interstate(books, doc);

    // The first tax pass runs on a copy, because the gross needs the tax before discount while v
    // must stay free of tax lines in case the taxes are worked out again with the discount.
    Voucher taxed = v;
    Taxes taxes = tax_pass(books, taxed, t, s, walkin);
    out.gross = paise_plus(sum, taxes.sum());

    const int64_t d = doc.bill_discount;
    // A discount of zero or less counts as none, and the first tax pass stands.
    if (d < 1) {
        v = std::move(taxed);
    } else {
        require(d < out.gross, "The bill discount is more than the bill");
        // The discount includes tax, so only the goods' part of it lowers the taxable value. With
        // goods 100000, gross 118000 and discount 11800, the share is 10000; 18 % on the remaining
        // 90000 is 16200, and the total 106200 is the gross less 11800.
        out.discount_share = mul_div_round(d, sum, out.gross);
        const bool allowed = selling(doc.kind);
        const int64_t disc = saving ? discount_ledger(books, allowed) : find_discount_ledger(books, allowed);
        if (disc != 0) {
            v.entries.push_back({.ledger = disc, .amount = -s * out.discount_share});
            taxes = tax_pass(books, v, t, s, walkin);
        } else {
            // Dry run without the ledger: the rows scaled down by the discount.
            Voucher scratch = v;
            Entry& g = scratch.entries[1];
            // Each row is rounded by itself, so the scaled rows may miss the reduced sum by some
            // paise; the line's amount is therefore set from the sum below, not by adding the
            // rows.
            for (InvLine& l : g.inv) l.amount = mul_div_round(l.amount, sum - out.discount_share, sum);
            g.amount = s * (sum - out.discount_share);
            taxes = tax_pass(books, scratch, t, s, walkin);
            // Only the totals reflect the discount here. The voucher keeps the undiscounted lines,
            // which is enough for the dry-run callers, as they drop it.
            v = std::move(taxed);
        }
    }
    out.cgst = taxes.cgst;
    out.sgst = taxes.sgst;
    out.igst = taxes.igst;
    out.cess = taxes.cess;

    out.taxable = sum - out.discount_share;
    const int64_t total = paise_plus(out.taxable, taxes.sum());
    // Rounds to the whole rupee: 106249 paise becomes 106200 with a difference of -49. Without a
    // round-off ledger the bill keeps its paise, since there is no line to balance the difference.
    const int64_t rounded = div_round(total, 100) * 100;
    const int64_t diff = rounded - total;
    if (diff != 0 && t.round_off != 0) {
        v.entries.push_back({.ledger = t.round_off, .amount = s * diff});
        out.round_off = diff;
        out.bill = rounded;
    } else {
        out.bill = total;
    }
    Entry& party = v.entries[0];
    // The party takes the bill on the side opposite the goods, which balances the voucher.
    party.amount = -s * out.bill;
    const Ledger* pl = books.ledger_by_id(v.party);
    if (pl && pl->billwise)
        party.bills.push_back({.kind = "New Ref", .name = doc_bill_name(doc), .amount = -s * out.bill});

    // Each row shows the tax posted for it: its share of every head in whole paise that
    // add up to the head's total, so the rows add up to the taxes. A GST share follows
    // the row's amount at its own GST rate, exactly as the tax was summed, so a row at 0 %
    // carries none beside a row at 18 %; rows without a rate of their own (the tax then
    // comes from the ledgers) share by amount alone. The shares are those of the printed
    // HSN/SAC summary: the rows of one code and rate add up to its row there. The cess is
    // shared by each row's own cess, so it stays on the rows that bear it.
    std::vector<TaxPart> parts;
    // The weights only set proportions, so the cess of a row before bill discount serves as well
    // as the discounted one.
    std::vector<Wide> cess_weights;
    bool any_rate = false;
    Wide cess_sum = 0;
    for (size_t k = 0; k < row_lines.size(); ++k) {
        const Item* item = books.item_by_id(row_lines[k].item);
        const double rate = item ? std::max(item_gst_rate(*item, doc.date), 0.0) : 0.0;
        parts.push_back({item ? item_hsn(*item, doc.date) : std::string(), rate, tax_weight(out.row_amounts[k], rate)});
        any_rate = any_rate || parts.back().weight != 0;
        // Taxing every row alone is costly and is skipped when the document has no cess.
        cess_weights.push_back(taxes.cess == 0 ? 0 : row_cess(books, v, t, s, walkin, row_lines[k]));
        cess_sum += cess_weights.back();
    }
    if (!any_rate)
        for (size_t k = 0; k < parts.size(); ++k) parts[k].weight = out.row_amounts[k];
    // With no cess found row by row, the head's total is spread by row amount.
    if (cess_sum == 0) cess_weights.assign(out.row_amounts.begin(), out.row_amounts.end());
    out.row_taxes.assign(out.row_amounts.size(), 0);
    for (const int64_t head : {taxes.cgst, taxes.sgst, taxes.igst}) {
        const std::vector<int64_t> shares = share_tax(head, parts);
        for (size_t i = 0; i < shares.size(); ++i) out.row_taxes[i] = paise_plus(out.row_taxes[i], shares[i]);
    }
    out.row_cess = apportion(taxes.cess, cess_weights);
    for (size_t i = 0; i < out.row_cess.size(); ++i) out.row_taxes[i] = paise_plus(out.row_taxes[i], out.row_cess[i]);
    for (const PayLine& p : doc.payments) out.paid = paise_plus(out.paid, p.amount);
    // Negative when more was paid than billed.
    out.balance = paise_plus(out.bill, -out.paid);
    return v;
}

DocTotals doc_totals(Books& books, const Doc& doc)
{
    DocTotals out;
    // Rows still being typed, without an item or a quantity, are left out because
    // build_doc_voucher would refuse a zero quantity. Its other refusals, such as a bill discount
    // that is not below the gross, still reach the caller.
    Doc used = doc;
    used.rows.clear();
    std::vector<bool> is_used;
    for (const Line& r : doc.rows) {
        const bool u = r.item != 0 && r.qty > 0;
        is_used.push_back(u);
        if (u) used.rows.push_back(r);
    }
    // With no usable row the builder would throw, so the totals are filled in here with a bill of
    // 0 and one zero per row.
    if (used.rows.empty()) {
        for (const PayLine& p : doc.payments) out.paid = paise_plus(out.paid, p.amount);
        out.balance = -out.paid;
        out.row_amounts.assign(doc.rows.size(), 0);
        out.row_taxes.assign(doc.rows.size(), 0);
        out.row_cess.assign(doc.rows.size(), 0);
        out.interstate = doc_interstate(books, doc);
        return out;
    }
    DocTotals built;
    build_doc_voucher(books, used, built, false);
    out = built;
    if (doc.finance) {
        // The finance company's part counts as paid: a bill of 20000.00 with 5000.00 down gives
        // 15000.00, and a cash line of 5000.00 brings the balance to 0. Lines of mode "Finance"
        // are passed over below, or that part would count twice.
        out.paid = std::max<int64_t>(0, paise_plus(out.bill, -doc.down_payment));
        for (const PayLine& p : doc.payments)
            if (p.mode != "Finance") out.paid = paise_plus(out.paid, p.amount);
        out.balance = paise_plus(out.bill, -out.paid);
    }
    out.row_amounts.clear();
    out.row_taxes.clear();
    out.row_cess.clear();
    size_t k = 0;
    // Puts the figures back at the form's row positions: if the second of three rows is empty, it
    // gets 0 and the third takes the builder's second result.
    for (bool u : is_used) {
        out.row_amounts.push_back(u ? built.row_amounts[k] : 0);
        out.row_taxes.push_back(u ? built.row_taxes[k] : 0);
        out.row_cess.push_back(u ? built.row_cess[k] : 0);
        if (u) ++k;
    }
    return out;
}

int64_t finance_amount(Books& books, const Doc& doc)
{
    if (!doc.finance) return 0;
    return std::max<int64_t>(0, paise_plus(doc_totals(books, doc).bill, -doc.down_payment));
}

}
