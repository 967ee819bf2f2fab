// The masters file of the Tally export. Each kind is written in the order the books list
// it; groups, stock groups and cost centres bring their parents first, each written once,
// and a parent chain that loops back on itself ends where it meets a master already
// taken. Money follows Tally's sign (an opening debit is negative); every GST, HSN,
// mailing and registration block and every opening bill is dated with the books-from date.
#include "tally/export.h"

#include "core/bills.h"
#include "core/books.h"
#include "core/gst.h"
#include "core/stock.h"
#include "tally/export_forms.h"
#include "util/dates.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

namespace {

// Streams the masters file: the envelope head, the records kind by kind, then the tail.
// MastersWriter holds the books, the sink and the books-from date; its methods build one record as
// a string and hand it to record, which wraps it and puts it in the sink. Groups, stock groups and
// cost centres go through a TreeWriter, which settles their order. Records refer to one another by
// name, so the kinds that ledgers and items refer to are written before them.
constexpr const char* kApplicable = "&#4; Applicable";

std::string yes_no(bool on) { return on ? "Yes" : "No"; }

// xml_element writes its value unchanged, so text from the books comes through here first, and
// just once: a second pass would turn "&amp;" into "&amp;amp;".
std::string esc(std::string_view s) { return tally_xml_escape(s); }

std::string name_list(const std::string& name, const std::string& alias = {})
{
    // The first NAME is the master's name and a second one its alias; an empty alias adds no
    // element.
    std::string v = xml_element("NAME", esc(name));
    if (!alias.empty()) v += xml_element("NAME", esc(alias));
    return xml_element("NAME.LIST", v);
}

std::string open_record(const char* kind, const std::string& name)
{
    // The name is escaped here, so callers pass it raw.
    return std::string("<") + kind + " NAME=\"" + esc(name) + "\" ACTION=\"Create\">";
}

std::string close_record(const char* kind) { return std::string("</") + kind + ">"; }

// A group's nature as Tally writes it: income and expenses are revenue, expenses and
// assets deemed positive; a top-level group is read back by these alone.
std::string nature_flags(const Group& g)
{
    // 'I' gives revenue Yes and positive No, 'E' Yes and Yes, 'A' No and Yes; any other nature
    // gives No for both.
    const bool revenue = g.nature == 'I' || g.nature == 'E';
    const bool positive = g.nature == 'E' || g.nature == 'A';
    return xml_element("ISREVENUE", yes_no(revenue)) + xml_element("AFFECTSGROSSPROFIT", yes_no(g.gross)) +
           xml_element("ISDEEMEDPOSITIVE", yes_no(positive));
}

// Writes the masters of a tree, each after its parent. `parent_of` answers the parent's
// id (0 for none); `found` whether an id names a master to write at all.
class TreeWriter {
public:
    using Parent = std::function<int64_t(int64_t)>;
    using Found = std::function<bool(int64_t)>;
    using Write = std::function<void(int64_t)>;

    // The callables are kept and called on each write, so whatever they capture by reference must
    // outlive the writer.
    TreeWriter(Parent parent, Found found, Write write)
        : m_parent(std::move(parent)), m_found(std::move(found)), m_write(std::move(write))
    {
    }

    void write(int64_t id)
    {
        // Climbs from the master to its topmost parent not yet taken, then writes the chain
        // backwards. With C under B under A, write(C) writes A, B, C, and later calls for A and B
        // write nothing.
        std::vector<int64_t> chain;
        // The order of the tests matters. m_found comes first, so an id without a master is
        // neither marked as taken nor passed to m_parent. The insert fails for a master already
        // taken, which also ends a loop: if A and B are each other's parent, write(A) writes B,
        // then A, and stops.
        for (int64_t at = id; at != 0 && m_found(at) && m_taken.insert(at).second; at = m_parent(at))
            chain.push_back(at);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) m_write(*it);
    }

private:
    Parent m_parent;
    Found m_found;
    Write m_write;
    // Kept across calls to write, which is what makes each master come out once however many
    // children lead to it.
    std::unordered_set<int64_t> m_taken;
};

struct MastersWriter {
    Books& books;
    TallySink& out;
    std::string from; // the applicability date

    // The one way a record reaches the sink; the text passed in is complete, from opening to
    // closing tag.
    void record(const std::string& text) { out.put(tally_message(text)); }

    void groups()
    {
        // Dereferenced without a test because TreeWriter asks for the parent only after the next
        // callable has accepted the id. The stock group and cost centre writers rely on the same
        // order.
        TreeWriter tree(
            [&](int64_t id) { return books.group_by_id(id)->parent; },
            [&](int64_t id) {
                // A reserved group ends the climb and gets no record.
                const Group* g = books.group_by_id(id);
                return g && !g->reserved;
            },
            [&](int64_t id) {
                const Group& g = *books.group_by_id(id);
                // Looked up in the books, not among the written records, so a group beneath a
                // reserved one still names it. A top-level group gets an empty PARENT.
                const Group* up = g.parent ? books.group_by_id(g.parent) : nullptr;
                record(open_record("GROUP", g.name) + name_list(g.name, g.alias) +
                       xml_element("PARENT", up ? esc(up->name) : "") + xml_element("ISSUBLEDGER", yes_no(g.subledger)) +
                       nature_flags(g) + close_record("GROUP"));
            });
        for (const Group& g : books.groups) tree.write(g.id);
    }

    void units()
    {
        std::unordered_set<int64_t> used;
        for (const Item& it : books.items) used.insert(it.unit);
        for (const Unit& u : books.units) {
            if (!used.contains(u.id)) continue;
            std::string r = open_record("UNIT", u.symbol) + xml_element("NAME", esc(u.symbol)) +
                            xml_element("ORIGINALNAME", esc(u.formal)) + xml_element("ISSIMPLEUNIT", "Yes") +
                            xml_element("DECIMALPLACES", std::to_string(u.decimals));
            for (const auto& [code, description] : uqc_choices()) {
                // A unit whose code is not among the choices gets no GSTREPUOM at all.
                if (code != u.uqc) continue;
                // Upper-cased in a copy, ASCII letters only, then joined to the code as
                // "CODE-DESCRIPTION".
                std::string upper = description;
                for (char& c : upper)
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                r += xml_element("GSTREPUOM", esc(code + "-" + upper));
                break;
            }
            record(r + close_record("UNIT"));
        }
    }

    void stock_groups()
    {
        TreeWriter tree([&](int64_t id) { return books.stock_group_by_id(id)->parent; },
                        [&](int64_t id) { return books.stock_group_by_id(id) != nullptr; },
                        [&](int64_t id) {
                            const StockGroup& g = *books.stock_group_by_id(id);
                            const StockGroup* up = g.parent ? books.stock_group_by_id(g.parent) : nullptr;
                            record(open_record("STOCKGROUP", g.name) + name_list(g.name) +
                                   xml_element("PARENT", up ? esc(up->name) : "") +
                                   xml_element("ISADDABLE", yes_no(g.addable)) + close_record("STOCKGROUP"));
                        });
        for (const StockGroup& g : books.stock_groups) tree.write(g.id);
    }

    void godowns()
    {
        for (const Godown& g : books.godowns) {
            // A godown beneath it still carries its name as PARENT, since the parent is looked up
            // in the books.
            if (g.name == "Main Location") continue;
            const Godown* up = g.parent ? books.godown_by_id(g.parent) : nullptr;
            record(open_record("GODOWN", g.name) + name_list(g.name) + xml_element("PARENT", up ? esc(up->name) : "") +
                   close_record("GODOWN"));
        }
    }

    // Voucher records allocate to cost centres by name, so Tally must know them first.
    void cost_centres()
    {
        TreeWriter tree([&](int64_t id) { return books.cost_centre_by_id(id)->parent; },
                        [&](int64_t id) { return books.cost_centre_by_id(id) != nullptr; },
                        [&](int64_t id) {
                            const CostCentre& c = *books.cost_centre_by_id(id);
                            const CostCentre* up = c.parent ? books.cost_centre_by_id(c.parent) : nullptr;
                            record(open_record("COSTCENTRE", c.name) + name_list(c.name) +
                                   xml_element("PARENT", up ? esc(up->name) : "") +
                                   xml_element("CATEGORY", "Primary Cost Category") + close_record("COSTCENTRE"));
                        });
        for (const CostCentre& c : books.cost_centres) tree.write(c.id);
    }

    // An item's cess: a percentage of the value, or rupees a unit of its quantity.
    std::string gst_details(double rate, double cess = 0, double cess_a_unit = 0)
    {
        // Opens two nested lists, both closed by the return; the rate blocks between them belong
        // to the state-wise list.
        std::string r = "<GSTDETAILS.LIST>" + xml_element("APPLICABLEFROM", from) +
                        xml_element("CALCULATIONTYPE", "On Value") + xml_element("TAXABILITY", "Taxable") +
                        "<STATEWISEDETAILS.LIST>" + xml_element("STATENAME", "&#4; Any");
        // The central and state heads each take half and the integrated head the whole: a rate of
        // 18 gives 9, 9 and 18. All three are written even when the rate is 0.
        const std::pair<const char*, double> heads[] = {{"CGST", rate * 0.5}, {"SGST/UTGST", rate * 0.5}, {"IGST", rate}};
        for (const auto& [head, value] : heads)
            r += "<RATEDETAILS.LIST>" + xml_element("GSTRATEDUTYHEAD", head) +
                 xml_element("GSTRATEVALUATIONTYPE", "Based on Value") + xml_element("GSTRATE", tally_decimal(value)) +
                 "</RATEDETAILS.LIST>";
        // The two kinds of cess are independent: an item with both gets two blocks under the head
        // "Cess", told apart by their valuation type.
        if (cess != 0)
            r += "<RATEDETAILS.LIST>" + xml_element("GSTRATEDUTYHEAD", "Cess") +
                 xml_element("GSTRATEVALUATIONTYPE", "Based on Value") + xml_element("GSTRATE", tally_decimal(cess)) +
                 "</RATEDETAILS.LIST>";
        if (cess_a_unit != 0)
            r += "<RATEDETAILS.LIST>" + xml_element("GSTRATEDUTYHEAD", "Cess") +
                 xml_element("GSTRATEVALUATIONTYPE", "Based on Quantity") +
                 xml_element("GSTRATEPERUNIT", tally_decimal(cess_a_unit)) + "</RATEDETAILS.LIST>";
        return r + "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>";
    }

    // An opening bill is dated at the books beginning and due its credit period after; one
    // due before the books begin is dated on its due date.
    std::string bill_due(int32_t due)
    {
        const int32_t books_from = books.info.books_from;
        // A due date of 0 means none is set, and such a bill gets no credit period.
        if (due == 0 || due == books_from) return xml_element("BILLDATE", from);
        // With books from 20240401, a bill due 20240315 gets that date and no period, which would
        // be negative.
        if (due < books_from) return xml_element("BILLDATE", std::to_string(due));
        // Dates are numbers of the form yyyymmdd, so they are turned into day counts before
        // subtracting: 20240401 to 20240501 is 30 days, while the plain difference would be 100.
        return xml_element("BILLDATE", from) +
               xml_element("BILLCREDITPERIOD",
                           std::to_string(days_from_date(due) - days_from_date(books_from)) + " Days");
    }

    std::string hsn_details(const std::string& hsn)
    {
        return "<HSNDETAILS.LIST>" + xml_element("APPLICABLEFROM", from) + xml_element("HSNCODE", esc(hsn)) +
               "</HSNDETAILS.LIST>";
    }

    std::string ledger_gst(const Ledger& l)
    {
        std::string r;
        if (l.gst_applicable) {
            // kApplicable goes in without esc, which would turn the "&" of its marker into
            // "&amp;".
            r += xml_element("GSTAPPLICABLE", kApplicable);
            // The ledger's group decides the supply: sales, purchase and fixed asset ledgers are
            // goods, and everything else, such as an expense, is services.
            const bool goods = books.group_is_under(l.grp, "Sales Accounts") ||
                               books.group_is_under(l.grp, "Purchase Accounts") ||
                               books.group_is_under(l.grp, "Fixed Assets");
            r += xml_element("GSTTYPEOFSUPPLY", goods ? "Goods" : "Services");
            // The ledger's HSN code is written only along with a rate; without one it is left out.
            if (l.gst_rate > 0) {
                r += gst_details(l.gst_rate);
                if (!l.hsn.empty()) r += hsn_details(l.hsn);
            } else if (!l.inventory && l.duty_head.empty()) {
                // Reached by a ledger with no rate of its own that neither affects stock nor is a
                // duty ledger.
                r += xml_element("APPROPRIATEFOR", "GST") + xml_element("GSTAPPROPRIATETO", "&#4; Goods and Services") +
                     xml_element("EXCISEALLOCTYPE", "&#4; Based on Value");
            }
        } else if (books.group_is_under(l.grp, "Sales Accounts") || books.group_is_under(l.grp, "Purchase Accounts")) {
            // A sales or purchase ledger not marked for GST still gets this tag, but no supply
            // type and no rate.
            r += xml_element("GSTAPPLICABLE", kApplicable);
        }
        return r;
    }

    std::string party_details(const Ledger& l)
    {
        // Nothing is written only when all four tests hold: a ledger outside both party groups
        // still gets its details if it has a state or a GSTIN.
        if (!books.group_is_under(l.grp, "Sundry Debtors") && !books.group_is_under(l.grp, "Sundry Creditors") &&
            l.state.empty() && l.gstin.empty())
            return {};
        // A stored registration type wins; failing that, having a GSTIN means "Regular" and
        // lacking one "Unregistered".
        const std::string reg = !l.reg_type.empty() ? l.reg_type : !l.gstin.empty() ? "Regular" : "Unregistered";
        // Built once and used twice, directly in the ledger and in the dated mailing list below.
        // An empty address leaves no element in either place.
        const std::string address =
            l.address.empty() ? "" : "<ADDRESS.LIST TYPE=\"String\">" + xml_element("ADDRESS", esc(l.address)) + "</ADDRESS.LIST>";
        std::string r = xml_element("COUNTRYNAME", "India") + xml_element("LEDSTATENAME", esc(l.state)) +
                        xml_element("GSTREGISTRATIONTYPE", esc(reg));
        if (!l.gstin.empty()) r += xml_element("PARTYGSTIN", esc(l.gstin));
        r += address;
        r += "<LEDMAILINGDETAILS.LIST>" + xml_element("APPLICABLEFROM", from) + address +
             xml_element("MAILINGNAME", esc(l.name)) + xml_element("STATE", esc(l.state)) +
             xml_element("COUNTRY", "India") + "</LEDMAILINGDETAILS.LIST>";
        r += "<LEDGSTREGDETAILS.LIST>" + xml_element("APPLICABLEFROM", from) + xml_element("GSTREGISTRATIONTYPE", esc(reg)) +
             xml_element("PLACEOFSUPPLY", esc(l.state));
        if (!l.gstin.empty()) r += xml_element("GSTIN", esc(l.gstin));
        return r + "</LEDGSTREGDETAILS.LIST>";
    }

    void ledger(const Ledger& l)
    {
        // A group id that is not found gives an empty PARENT rather than dropping the ledger.
        const Group* g = books.group_by_id(l.grp);
        std::string r = open_record("LEDGER", l.name) + name_list(l.name, l.alias) +
                        xml_element("PARENT", g ? esc(g->name) : "") + xml_element("OPENINGBALANCE", tally_amount(l.opening)) +
                        xml_element("ISBILLWISEON", yes_no(l.billwise)) + xml_element("AFFECTSSTOCK", yes_no(l.inventory)) +
                        xml_element("ISCOSTCENTRESON", yes_no(l.cost_centres));
        if (l.credit_days != 0) r += xml_element("BILLCREDITPERIOD", std::to_string(l.credit_days) + " Days");
        // A duty head settles the tax type as GST, whatever tax_type holds. A ledger with tax_type
        // "GST" but no duty head gets no TAXTYPE.
        if (!l.duty_head.empty()) {
            // The same spelling gst_details uses for the state head, so ledgers and rates name it
            // alike.
            const std::string head = l.duty_head == "SGST" ? "SGST/UTGST" : l.duty_head;
            r += xml_element("TAXTYPE", "GST") + xml_element("GSTDUTYHEAD", esc(head));
            // The ledger's own rate is written for cess alone; other duty ledgers go out without
            // one.
            if (head == "Cess" && l.duty_rate != 0) r += xml_element("RATEOFTAXCALCULATION", tally_decimal(l.duty_rate));
        } else if (!l.tax_type.empty() && l.tax_type != "GST") {
            r += xml_element("TAXTYPE", esc(l.tax_type));
        }
        if (l.roundoff)
            r += xml_element("TYPEOFLEDGER", "Invoice Rounding") + xml_element("ROUNDINGMETHOD", "Normal Rounding") +
                 xml_element("ROUNDINGLIMIT", "1");
        r += ledger_gst(l);
        r += party_details(l);
        if (!l.pan.empty()) r += xml_element("INCOMETAXNUMBER", esc(l.pan));
        // The bills break up the opening balance, so they are written only when there is one and
        // the ledger is kept bill by bill.
        if (l.billwise && l.opening != 0)
            for (const BillAlloc& bill : opening_bills(books, l.id))
                r += "<BILLALLOCATIONS.LIST>" + xml_element("NAME", esc(bill.name)) + bill_due(bill.due) +
                     xml_element("OPENINGBALANCE", tally_amount(bill.amount)) + "</BILLALLOCATIONS.LIST>";
        record(r + close_record("LEDGER"));
    }

    void item(const Item& it)
    {
        const StockGroup* g = it.grp ? books.stock_group_by_id(it.grp) : nullptr;
        const Unit* u = it.unit ? books.unit_by_id(it.unit) : nullptr;
        // Already escaped, so it is used below without a second esc.
        const std::string unit = u ? esc(u->symbol) : "";
        std::string r = open_record("STOCKITEM", it.name) + name_list(it.name, it.alias) +
                        xml_element("PARENT", g ? esc(g->name) : "") + xml_element("BASEUNITS", unit) +
                        xml_element("COSTINGMETHOD", esc(it.valuation)) + xml_element("ISBATCHWISEON", yes_no(it.batches));
        r += xml_element("GSTAPPLICABLE", it.gst_app ? kApplicable : "&#4; Not Applicable");
        r += xml_element("GSTTYPEOFSUPPLY", it.kind == "Services" ? "Services" : "Goods");
        // Cess alone is enough to need the block; a rate below 0 is then written as 0. With
        // neither a rate nor cess the item gets no GSTDETAILS.
        if (it.gst_rate > 0 || it.cess_rate != 0 || it.cess_qty != 0)
            r += gst_details(std::max(it.gst_rate, 0.0), it.cess_rate, it.cess_qty);
        if (!it.hsn.empty()) r += hsn_details(it.hsn);
        // The rows are the item's opening stock by godown and batch; their sums become the item's
        // own opening figures.
        const std::vector<ItemOpening> rows = item_openings(books, it.id);
        double qty = 0;
        int64_t value = 0;
        for (const ItemOpening& row : rows) {
            qty += row.qty;
            value += row.amount;
        }
        // A total quantity of 0 writes no opening at all, rows included, and keeps the rate below
        // from dividing by 0.
        if (qty != 0) {
            // The value is in paise and the rate in rupees: 250000 paise for 10 Nos gives the
            // value "-2500.00" and the rate "250/Nos". Only the value takes the debit sign.
            r += xml_element("OPENINGBALANCE", tally_qty_unit(books, it.id, qty)) +
                 xml_element("OPENINGVALUE", tally_amount(value)) +
                 xml_element("OPENINGRATE", tally_decimal(static_cast<double>(value) / 100.0 / qty) + "/" + unit);
            for (const ItemOpening& row : rows) {
                const Godown* gd = row.godown ? books.godown_by_id(row.godown) : nullptr;
                // Each row goes out with its own rate, not the average above; a row with no batch
                // name is put under "Primary Batch".
                r += "<BATCHALLOCATIONS.LIST>" + xml_element("GODOWNNAME", gd ? esc(gd->name) : "") +
                     xml_element("BATCHNAME", row.batch.empty() ? "Primary Batch" : esc(row.batch)) +
                     xml_element("OPENINGBALANCE", tally_qty_unit(books, it.id, row.qty)) +
                     xml_element("OPENINGVALUE", tally_amount(row.amount)) +
                     xml_element("OPENINGRATE", tally_rate_unit(books, it.id, row.rate)) + "</BATCHALLOCATIONS.LIST>";
            }
        }
        record(r + close_record("STOCKITEM"));
    }

    void vtype(const VoucherType& t)
    {
        // The base type becomes the PARENT. Any numbering other than "Manual" is written as
        // "Automatic".
        record(open_record("VOUCHERTYPE", t.name) + name_list(t.name) + xml_element("PARENT", esc(t.base)) +
               xml_element("NUMBERINGMETHOD", t.numbering == "Manual" ? "Manual" : "Automatic") +
               xml_element("ISACTIVE", yes_no(t.active)) + close_record("VOUCHERTYPE"));
    }
};

}

void write_tally_masters(Books& books, std::string_view company, TallySink& out)
{
    // Filled in member order: the books, the sink, then the date as plain digits, such as
    // 20240401.
    MastersWriter w{books, out, std::to_string(books.info.books_from)};
    out.put(tally_envelope_head("All Masters", company));
    w.groups();
    w.units();
    w.stock_groups();
    w.godowns();
    w.cost_centres();
    // A ledger with no group is skipped along with the reserved ones.
    for (const Ledger& l : books.ledgers)
        if (!l.reserved && l.grp != 0) w.ledger(l);
    for (const Item& it : books.items) w.item(it);
    // A type named like its base would name itself as PARENT.
    for (const VoucherType& t : books.vtypes)
        if (t.name != t.base) w.vtype(t);
    out.put(tally_envelope_tail());
}

std::string tally_masters_xml(Books& books, std::string_view company)
{
    StringSink s;
    write_tally_masters(books, company, s);
    // The member is moved explicitly, since returning it by name would copy the whole file's text.
    return std::move(s.out);
}
