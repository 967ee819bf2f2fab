// The vouchers file of the Tally export. Every voucher of the range is written, also
// optional, post-dated and cancelled ones, orders, quotations and memoranda; one whose
// type is gone is left out. Item lines are written as inventory entries carrying the
// accounting allocation of their entry, which is then not written again as a ledger
// entry; the lines of stock journals and notes, tied to no entry, stand alone.
// Amounts follow Tally's sign: a debit negative with ISDEEMEDPOSITIVE "Yes".
#include "tally/export.h"

#include "core/books.h"
#include "core/voucher.h"
#include "core/voucher_io.h"
#include "tally/export_forms.h"
#include "util/dates.h"

#include <filesystem>
#include <vector>

namespace {

std::string esc(std::string_view s) { return tally_xml_escape(s); }

// voucher_record uses the result three times: as the OBJVIEW attribute, as PERSISTEDVIEW and to
// pick the tag of the ledger entries. A new view needs its tag decided there too.
std::string view_of(const Voucher& v, const std::string& base, bool item_entries)
{
    const bool invoice_base = base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
    // The condition groups as (invoice base with a party) or item entries. A Sales voucher with
    // neither party nor item lines gets the accounting view; a Journal with an item line under an
    // entry gets the invoice view.
    std::string view = (invoice_base && v.party != 0) || item_entries ? "Invoice Voucher View" : "Accounting Voucher View";
    // An inventory base replaces whatever was chosen above, even when an entry carries item lines.
    if (is_inventory_base(base))
        view = base == "Stock Journal" || base == "Manufacturing Journal" ? "Consumption Voucher View"
                                                                        : "Invoice Voucher View";
    return view;
}

// The name comes back already escaped, so callers must not escape it again; a ledger that is not
// found gives an empty name.
std::string ledger_name(const Books& books, int64_t id)
{
    const Ledger* l = books.ledger_by_id(id);
    return l ? esc(l->name) : "";
}

// One line as an inventory entry under the list tag, with the sign of its side and, when
// `ledger` is not 0, the accounting allocation to that ledger.
std::string inventory_entry(const Books& books, const InvLine& line, int sign, const char* tag, int64_t ledger)
{
    // The books hold a credit as a negative amount. A line of 500 under a credit entry (sign -1)
    // becomes -500 here and stays 500 under a debit entry; the line, its batch and its accounting
    // allocation all take their amount from this one value.
    const int64_t a = sign < 0 ? -line.amount : line.amount;
    const Item* item = books.item_by_id(line.item);
    const std::string qty = tally_qty_unit(books, line.item, line.qty);
    std::string r = std::string("<") + tag + ">";
    r += xml_element("STOCKITEMNAME", item ? esc(item->name) : "");
    // The side decides first, so a credit or outward line of zero value is still "No".
    r += xml_element("ISDEEMEDPOSITIVE", sign < 0 || a < 0 ? "No" : "Yes");
    r += xml_element("RATE", tally_rate_unit(books, line.item, line.rate));
    r += xml_element("AMOUNT", tally_amount(a));
    r += xml_element("ACTUALQTY", qty) + xml_element("BILLEDQTY", qty);
    if (line.disc != 0) r += xml_element("DISCOUNT", tally_decimal(line.disc));
    std::string godown = "Main Location";
    // Godown 0 means the line names none and the default stands. An id that finds no godown
    // replaces the default with an empty name.
    if (line.godown != 0) {
        const Godown* g = books.godown_by_id(line.godown);
        godown = g ? esc(g->name) : "";
    }
    // A line has one godown and one batch, so this single allocation repeats its whole amount and
    // quantity.
    r += "<BATCHALLOCATIONS.LIST>" + xml_element("GODOWNNAME", godown) +
         xml_element("BATCHNAME", line.batch.empty() ? "Primary Batch" : esc(line.batch)) +
         xml_element("AMOUNT", tally_amount(a)) + xml_element("ACTUALQTY", qty) + xml_element("BILLEDQTY", qty);
    if (!line.order_no.empty()) r += xml_element("ORDERNO", esc(line.order_no));
    if (!line.tracking_no.empty()) r += xml_element("TRACKINGNUMBER", esc(line.tracking_no));
    r += "</BATCHALLOCATIONS.LIST>";
    // The ledger of an entry with item lines is written here and not by ledger_entry, which
    // voucher_record skips for it.
    if (ledger != 0)
        r += "<ACCOUNTINGALLOCATIONS.LIST>" + xml_element("LEDGERNAME", ledger_name(books, ledger)) +
             xml_element("ISDEEMEDPOSITIVE", a < 0 ? "No" : "Yes") + xml_element("AMOUNT", tally_amount(a)) +
             "</ACCOUNTINGALLOCATIONS.LIST>";
    return r + "</" + tag + ">";
}

std::string ledger_entry(const Books& books, const Voucher& v, const Entry& e, const std::string& tag)
{
    const Ledger* l = books.ledger_by_id(e.ledger);
    std::string r = "<" + tag + ">";
    r += xml_element("LEDGERNAME", l ? esc(l->name) : "");
    r += xml_element("ISDEEMEDPOSITIVE", e.amount < 0 ? "No" : "Yes");
    r += xml_element("ISPARTYLEDGER", v.party != 0 && e.ledger == v.party ? "Yes" : "No");
    r += xml_element("AMOUNT", tally_amount(e.amount));
    if (l && l->roundoff) r += xml_element("ROUNDTYPE", "Normal Rounding") + xml_element("ROUNDLIMIT", " 1");
    for (const BillAlloc& bill : e.bills) {
        r += "<BILLALLOCATIONS.LIST>" + xml_element("NAME", bill.kind == "On Account" ? "" : esc(bill.name)) +
             xml_element("BILLTYPE", esc(bill.kind)) + xml_element("AMOUNT", tally_amount(bill.amount));
        // Dates are whole numbers in the form yyyymmdd, so they become day counts before the
        // subtraction: 20240401 to 20240501 gives "30 Days", where the plain numbers differ by
        // 100. A due date on or before the voucher date writes no period.
        if (bill.due != 0 && bill.due > v.date && is_valid_date(bill.due) && is_valid_date(v.date))
            r += xml_element("BILLCREDITPERIOD",
                             std::to_string(days_from_date(bill.due) - days_from_date(v.date)) + " Days");
        r += "</BILLALLOCATIONS.LIST>";
    }
    for (const CcAlloc& c : e.cc_allocs) {
        const CostCentre* cc = books.cost_centre_by_id(c.cc);
        r += "<CATEGORYALLOCATIONS.LIST>" + xml_element("CATEGORY", "Primary Cost Category") +
             "<COSTCENTREALLOCATIONS.LIST>" + xml_element("NAME", cc ? esc(cc->name) : "") +
             xml_element("AMOUNT", tally_amount(c.amount)) + "</COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>";
    }
    return r + "</" + tag + ">";
}

std::string voucher_record(const Books& books, const Voucher& v, const VoucherType& vt)
{
    const std::string& base = vt.base;
    bool item_entries = false;
    // Found before anything is written, because the view it helps to choose stands in the opening
    // tag.
    for (const Entry& e : v.entries) item_entries = item_entries || !e.inv.empty();
    const std::string view = view_of(v, base, item_entries);
    const std::string type = esc(vt.name);
    const std::string date = std::to_string(v.date);

    std::string r = "<VOUCHER VCHTYPE=\"" + type + "\" ACTION=\"Create\" OBJVIEW=\"" + view + "\">";
    r += xml_element("DATE", date) + xml_element("EFFECTIVEDATE", date) + xml_element("VOUCHERTYPENAME", type) +
         xml_element("VOUCHERNUMBER", esc(v.number)) + xml_element("PERSISTEDVIEW", view);
    const bool invoice_base = base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
    // The tests match those of view_of, so mode and view agree. Item lines come first: a Sales
    // voucher with both a party and item lines is an "Item Invoice".
    if (item_entries)
        r += xml_element("VCHENTRYMODE", "Item Invoice") + xml_element("ISINVOICE", "Yes");
    else if (invoice_base && v.party != 0)
        r += xml_element("VCHENTRYMODE", "Accounting Invoice") + xml_element("ISINVOICE", "Yes");
    if (!v.ref_no.empty()) {
        r += xml_element("REFERENCE", esc(v.ref_no));
        if (v.ref_date != 0) r += xml_element("REFERENCEDATE", std::to_string(v.ref_date));
    }
    if (v.party != 0) {
        const Ledger* p = books.ledger_by_id(v.party);
        const std::string name = p ? esc(p->name) : "";
        r += xml_element("PARTYLEDGERNAME", name) + xml_element("PARTYNAME", name);
        if (p && !p->state.empty())
            r += xml_element("STATENAME", esc(p->state)) + xml_element("PLACEOFSUPPLY", esc(p->state)) +
                 xml_element("COUNTRYOFRESIDENCE", "India");
        if (p && !p->gstin.empty()) r += xml_element("PARTYGSTIN", esc(p->gstin));
    }
    if (!v.narration.empty()) r += xml_element("NARRATION", esc(v.narration));
    if (v.optional) r += xml_element("ISOPTIONAL", "Yes");
    if (v.postdated) r += xml_element("ISPOSTDATED", "Yes");
    if (v.cancelled) r += xml_element("ISCANCELLED", "Yes");
    if (v.rcm) r += xml_element("ISREVERSECHARGEAPPLICABLE", "Yes");

    // The side comes from the entry and not from the line, so the lines under one entry share its
    // sign.
    for (const Entry& e : v.entries)
        for (const InvLine& line : e.inv)
            r += inventory_entry(books, line, e.amount < 0 ? -1 : 1, "ALLINVENTORYENTRIES.LIST", e.ledger);
    if (is_inventory_base(base)) {
        const bool journal = base == "Stock Journal" || base == "Manufacturing Journal";
        for (const InvLine& line : v.inv) {
            // Role 1 is the outward side of a journal and takes the negative sign; any other role
            // is written as inward.
            if (journal)
                r += line.role == 1 ? inventory_entry(books, line, -1, "INVENTORYENTRIESOUT.LIST", 0)
                                    : inventory_entry(books, line, 1, "INVENTORYENTRIESIN.LIST", 0);
            else
                r += inventory_entry(books, line, stock_direction(base) < 0 ? -1 : 1, "ALLINVENTORYENTRIES.LIST", 0);
        }
    }
    const std::string tag = view == "Accounting Voucher View" ? "ALLLEDGERENTRIES.LIST" : "LEDGERENTRIES.LIST";
    // Entries with item lines are left out because their amount is already in the voucher. With a
    // party at 1180, sales at -1000 holding one item line of 1000, and tax at -180, the item line
    // carries the -1000 and two ledger entries follow, so the voucher still sums to zero.
    for (const Entry& e : v.entries)
        if (e.inv.empty()) r += ledger_entry(books, v, e, tag);
    return r + "</VOUCHER>";
}

}

bool write_tally_vouchers(Books& books, std::string_view company, int32_t from, int32_t to, TallySink& out,
                          const TallyExportProgress& progress)
{
    // An end of 0 means no end; passed on as it is, it would make the range empty. The stand for
    // it is the first day of the year 3000.
    const int32_t last = to == 0 ? 30000101 : to;
    int64_t total = 0, done = 0;
    if (progress) {
        // The count is made only when someone listens, and the block ends its statement before the
        // vouchers are read.
        Stmt st(books.db, "SELECT COUNT(*) FROM vouchers WHERE date BETWEEN ? AND ?");
        st.bind_int(from).bind_int(last);
        if (st.step()) total = st.column_int(0);
        if (!progress(0, total)) return false;
    }
    // Each voucher is written as it is read, so only the one in hand is held.
    struct Stopped {};
    out.put(tally_envelope_head("Vouchers", company));
    try {
        for_each_voucher(books, from, last, [&](const Voucher& v) {
            if (const VoucherType* vt = books.vtype_by_id(v.vtype)) out.put(tally_message(voucher_record(books, v, *vt)));
            // A voucher left out for its missing type is counted too, as it is in the total, so
            // the two can meet at the end.
            if (progress && !progress(++done, total)) throw Stopped{};
        });
    } catch (const Stopped&) {
        // What was put so far has a head and no tail; the caller must discard it.
        return false;
    }
    out.put(tally_envelope_tail());
    return true;
}

std::string tally_vouchers_xml(Books& books, std::string_view company, int32_t from, int32_t to)
{
    StringSink s;
    write_tally_vouchers(books, company, from, to, s);
    return std::move(s.out);
}

std::string tally_file_base(std::string_view company)
{
    std::string out(company);
    // The test goes byte by byte, so a letter outside ASCII becomes one underscore for each of its
    // UTF-8 bytes. "A & B" gives "A___B".
    for (char& c : out) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) c = '_';
    }
    return out;
}

bool write_tally_files(Books& books, const std::string& company, const std::string& folder,
                       const TallyExportProgress& progress)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string base = folder + "/" + tally_file_base(company);
    // The last figures told are kept so that the handler below can ask the progress function again
    // without moving the count.
    int64_t done = 0, total = 0;
    TallyExportProgress told;
    // Without a progress function `told` stays empty, which also spares the counting query.
    if (progress)
        told = [&](int64_t d, int64_t t) {
            done = d;
            total = t;
            return progress(d, t);
        };
    // Both files are written under their temporary names and take their own names only
    // once both are whole; a stop keeps neither.
    TallyFile masters(base + "-Masters.xml");
    write_tally_masters(books, company, masters);
    try {
        // Declared inside the try block, so it is already destroyed, uncommitted, when the handler
        // decides about the masters.
        TallyFile vouchers(base + "-Vouchers.xml");
        if (!write_tally_vouchers(books, company, 0, 0, vouchers, told)) return false;
        masters.commit();
        vouchers.commit();
    } catch (...) {
        // A stop that reached the reading as a failure (its statement cut short) is a stop.
        if (progress && !progress(done, total)) return false;
        masters.commit(); // whole: it stays
        throw;
    }
    return true;
}
