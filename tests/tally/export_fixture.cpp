#include "tests/tally/export_fixture.h"

#include "core/save_masters.h"
#include "core/stock.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/vouchers.h"

#include <stdexcept>

namespace tfx {

namespace {

int64_t id_of(Books& b, const std::string& ledger)
{
    const Ledger* l = b.ledger_by_name(ledger);
    if (!l) throw std::runtime_error("fixture: no ledger " + ledger);
    return l->id;
}

int64_t save(Books& b, Voucher v)
{
    try {
        return save_voucher(b, v);
    } catch (const std::exception& e) {
        throw std::runtime_error("fixture: voucher " + v.number + ": " + e.what());
    }
}

InvLine at(InvLine line, int64_t godown, const std::string& batch)
{
    line.godown = godown;
    line.batch = batch;
    return line;
}

}

void fill(kit::Company& co, const std::string& narration)
{
    Books& b = co.books();
    for (const char* f : {"f_costcentre", "f_godowns", "f_batches", "f_orders", "f_discount", "f_tracking"})
        b.meta_set(f, "1");

    // Groups: "A North" sorts before its parent "Z Zones", which is under Sundry Debtors.
    co.group("Z Zones", "Sundry Debtors");
    co.group("A North", "Z Zones");
    co.group("Office Costs", "Indirect Expenses");

    // Parties, bill-wise with GST details and opening bills.
    Ledger ram;
    ram.name = "Ram & Sons <Jaipur>";
    ram.alias = "Ram's";
    ram.grp = b.group_by_name("A North")->id;
    ram.billwise = true;
    ram.credit_days = 30;
    ram.state = "Rajasthan";
    ram.gstin = kPartyGstin;
    ram.reg_type = "Regular";
    ram.pan = "AABCT1234A";
    ram.address = "12 \"Main\" Road\nJaipur";
    ram.opening = 150000;
    std::vector<BillAlloc> ram_bills = {kit::bill("New Ref", "OB-1", 100000), kit::bill("New Ref", "OB-2", 50000)};
    b.save_ledger(ram, &ram_bills);

    Ledger shyam;
    shyam.name = "Shyam Supplies";
    shyam.grp = b.group_by_name("Sundry Creditors")->id;
    shyam.billwise = true;
    shyam.state = "Gujarat";
    shyam.opening = -80000;
    std::vector<BillAlloc> shyam_bills = {kit::bill("New Ref", "P-OB", -80000)};
    b.save_ledger(shyam, &shyam_bills);

    Ledger sales;
    sales.name = "Sales GST 18%";
    sales.grp = b.group_by_name("Sales Accounts")->id;
    sales.inventory = true;
    sales.gst_applicable = true;
    sales.gst_rate = 18;
    sales.hsn = "8471";
    b.save_ledger(sales);

    Ledger purchase;
    purchase.name = "Purchase GST";
    purchase.grp = b.group_by_name("Purchase Accounts")->id;
    purchase.inventory = true;
    b.save_ledger(purchase);

    Ledger cess;
    cess.name = "Cess on Sales";
    cess.grp = b.group_by_name("Duties & Taxes")->id;
    cess.tax_type = "GST";
    cess.duty_head = "Cess";
    cess.duty_rate = 12;
    b.save_ledger(cess);

    Ledger rent;
    rent.name = "Rent";
    rent.grp = b.group_by_name("Office Costs")->id;
    rent.cost_centres = true;
    rent.state = "Rajasthan";
    b.save_ledger(rent);

    Ledger bank;
    bank.name = "State Bank";
    bank.grp = b.group_by_name("Bank Accounts")->id;
    bank.opening = 5000000;
    b.save_ledger(bank);

    Ledger cash = *b.ledger_by_name("Cash");
    cash.opening = 250000;
    b.save_ledger(cash);

    // Cost centres, the child saved after its parent but named to sort first.
    co.cost_centre("Zeta Branch");
    co.cost_centre("Alpha Desk", "Zeta Branch");

    // Stock groups C > B > A, godowns and a batch item with opening stock.
    StockGroup c{0, "C Goods", 0, true};
    save_stock_group(b, c);
    StockGroup bg{0, "B Goods", c.id, true};
    save_stock_group(b, bg);
    StockGroup a{0, "A Goods", bg.id, false};
    save_stock_group(b, a);
    const int64_t store = co.godown("Store");
    const int64_t shelf = co.godown("Shelf", "Store");

    Item widget;
    widget.name = "Widget";
    widget.alias = "WG";
    widget.grp = a.id;
    widget.unit = b.unit_by_symbol("Nos")->id;
    widget.hsn = "8471";
    widget.gst_rate = 18;
    widget.batches = true;
    widget.valuation = "FIFO";
    std::vector<ItemOpening> openings = {{0, 0, store, "B1", 10, 100, 100000}, {0, 0, shelf, "B2", 5, 120, 60000}};
    save_item(b, widget, &openings);

    Item bolt;
    bolt.name = "Bolt";
    bolt.grp = c.id;
    bolt.unit = b.unit_by_symbol("Kg")->id;
    bolt.gst_rate = 5;
    save_item(b, bolt);

    Item service;
    service.name = "Fitting";
    service.kind = "Services";
    service.gst_app = false;
    service.unit = b.unit_by_symbol("Nos")->id;
    save_item(b, service);

    VoucherType gst_sales;
    gst_sales.name = "GST Sales";
    gst_sales.base = "Sales";
    gst_sales.numbering = "Manual";
    save_vtype(b, gst_sales);

    const int64_t ram_id = id_of(b, "Ram & Sons <Jaipur>");
    const int64_t shyam_id = id_of(b, "Shyam Supplies");
    const int64_t sales_id = id_of(b, "Sales GST 18%");
    const int64_t purchase_id = id_of(b, "Purchase GST");
    const int64_t cash_id = id_of(b, "Cash");
    const int64_t bank_id = id_of(b, "State Bank");
    const int64_t rent_id = id_of(b, "Rent");
    const int64_t cgst = id_of(b, "CGST");
    const int64_t sgst = id_of(b, "SGST");
    const int64_t round = id_of(b, "Round Off");

    // An item invoice: 2 Widgets of batch B1 at 250 less 10 per cent, tax and round-off.
    {
        Entry s = kit::line_of(sales_id, -45000);
        InvLine line = at(kit::stock(widget.id, 2, 250, 45000, "B1"), store, "B1");
        line.disc = 10;
        line.tracking_no = "DN-7";
        s.inv.push_back(line);
        Voucher v = kit::voucher(b, "GST Sales", 20260405,
                                 {kit::line_of(ram_id, 53100, {kit::bill("New Ref", "INV-1", 53100, 20260505)}), s,
                                  kit::line_of(cgst, -4050), kit::line_of(sgst, -4050)},
                                 ram_id, "INV-1");
        v.ref_no = "PO/77";
        v.ref_date = 20260401;
        save(b, v);
    }
    // A Rs 500 line of a Sales voucher with one unit kept nowhere in particular.
    {
        Entry s = kit::line_of(sales_id, -50000);
        s.inv.push_back(kit::stock(bolt.id, 2.5, 200, 50000));
        Voucher v = kit::voucher(b, "Sales", 20260406,
                                 {kit::line_of(cash_id, 50001), s, kit::line_of(round, -1)}, 0, "2");
        save(b, v);
    }
    // An accounting invoice with a party, and a purchase of items under a debited ledger.
    save(b, kit::voucher(b, "Sales", 20260407,
                         {kit::line_of(ram_id, 20000, {kit::bill("On Account", "", 20000)}),
                          kit::line_of(sales_id, -20000)},
                         ram_id, "3"));
    {
        Entry p = kit::line_of(purchase_id, 60000);
        p.inv.push_back(at(kit::stock(widget.id, 6, 100, 60000, "B3"), shelf, "B3"));
        save(b, kit::voucher(b, "Purchase", 20260408,
                             {p, kit::line_of(shyam_id, -60000, {kit::bill("New Ref", "SS/9", -60000, 20260408)})},
                             shyam_id, "P-1"));
    }
    // Notes against the invoice and the purchase.
    {
        Entry s = kit::line_of(sales_id, 22500);
        s.inv.push_back(at(kit::stock(widget.id, 1, 225, 22500, "B1"), store, "B1"));
        save(b, kit::voucher(b, "Credit Note", 20260409,
                             {kit::line_of(ram_id, -22500, {kit::bill("Agst Ref", "INV-1", -22500)}), s}, ram_id, "CN-1"));
        save(b, kit::voucher(b, "Debit Note", 20260409,
                             {kit::line_of(shyam_id, 10000, {kit::bill("Agst Ref", "SS/9", 10000)}),
                              kit::line_of(purchase_id, -10000)},
                             shyam_id, "DN-1"));
    }
    // Money: a receipt against bills, a payment, a contra.
    save(b, kit::voucher(b, "Receipt", 20260410,
                         {kit::line_of(bank_id, 100000),
                          kit::line_of(ram_id, -100000, {kit::bill("Agst Ref", "OB-1", -70000),
                                                          kit::bill("Advance", "ADV-1", -30000)})},
                         0, "1"));
    save(b, kit::voucher(b, "Payment", 20260410, {kit::line_of(shyam_id, 40000), kit::line_of(cash_id, -40000)}, 0, "1"));
    save(b, kit::voucher(b, "Contra", 20260411, {kit::line_of(bank_id, 20000), kit::line_of(cash_id, -20000)}, 0, "1"));
    // A journal split over two cost centres, with the narration given.
    {
        Entry r = kit::line_of(rent_id, 30000);
        r.cc_allocs = {{b.cost_centre_by_name("Zeta Branch")->id, 20000}, {b.cost_centre_by_name("Alpha Desk")->id, 10000}};
        Voucher v = kit::voucher(b, "Journal", 20260412, {r, kit::line_of(bank_id, -30000)}, 0, "1");
        v.narration = narration;
        save(b, v);
    }
    // Inventory vouchers: a stock journal, a delivery note, a receipt note, a sales order.
    {
        Voucher v = kit::voucher(b, "Stock Journal", 20260413, {}, 0, "1");
        InvLine out = at(kit::stock(widget.id, 1, 100, 10000, "B1"), store, "B1");
        out.role = 1;
        InvLine in = at(kit::stock(widget.id, 1, 100, 10000, "B1"), shelf, "B1");
        in.role = 2;
        v.inv = {out, in};
        save(b, v);
    }
    {
        Voucher v = kit::voucher(b, "Delivery Note", 20260414, {}, ram_id, "1");
        v.inv = {at(kit::stock(widget.id, 1, 250, 25000, "B2"), shelf, "B2")};
        save(b, v);
        Voucher r = kit::voucher(b, "Receipt Note", 20260414, {}, shyam_id, "1");
        r.inv = {at(kit::stock(bolt.id, 4, 50, 20000), store, "")};
        save(b, r);
        Voucher o = kit::voucher(b, "Sales Order", 20260414, {}, ram_id, "SO-1");
        InvLine line = at(kit::stock(widget.id, 3, 250, 75000, "B2"), shelf, "B2");
        line.order_no = "SO-1";
        o.inv = {line};
        save(b, o);
    }
    // An optional voucher, and one cancelled after saving.
    {
        Voucher v = kit::voucher(b, "Journal", 20260415, {kit::line_of(rent_id, 5000), kit::line_of(cash_id, -5000)}, 0, "2");
        v.optional = true;
        save(b, v);
        Voucher c = kit::voucher(b, "Payment", 20260415, {kit::line_of(rent_id, 7000), kit::line_of(cash_id, -7000)}, 0, "2");
        cancel_voucher(b, save(b, c));
    }
}

// The masters and vouchers a company holds, by name and without ids, over the fields the
// export writes and the import reads back:
//   groups: name, parent, sub-ledger; ledgers: name, group, opening, bill-wise, credit
//   days, cost centres, inventory, round-off, address, state, GSTIN, PAN, registration
//   type, tax type, duty head, duty rate; opening bills: ledger, name,
//   amount; units: symbol, formal name, decimals; stock groups: name, parent, addable;
//   godowns and cost centres: name, parent; items: name, stock group, unit, valuation,
//   batches, HSN, GST rate; opening rows: item, godown, batch, quantity, rate, amount;
//   voucher types: name, base, numbering, active; vouchers: type, number, date,
//   reference and its date, party, narration, optional, post-dated, cancelled; entries
//   (of vouchers not cancelled, whose rows the import leaves out) with their bills (kind,
//   name, amount, a due after the voucher's date), cost-centre allocations and inventory lines (item, godown, batch,
//   quantity, rate, discount, amount, role, order and tracking numbers).
// Ledger registration types are compared as the export writes them (a party without one
// as "Regular" with a GSTIN, else "Unregistered"); no godown is "Main Location". The GST
// switch of ledgers is not compared: the export marks every sales and purchase ledger
// applicable, as Tally keeps them.
std::string dump(const std::string& db_path)
{
    kit::BooksReader db(db_path);
    const std::string vkey = "t.name||' '||COALESCE(v.number,'')||' '||v.date";
    const std::string ekey = vkey + "||' '||l.name";
    const std::string from_entries = " FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype"
                                     " JOIN ledgers l ON l.id=e.ledger";
    const std::string live = " WHERE v.cancelled=0";
    const std::string reg = "CASE WHEN COALESCE(l.reg_type,'')<>'' THEN l.reg_type WHEN COALESCE(l.gstin,'')<>''"
                            " THEN 'Regular' WHEN l.grp IN (SELECT id FROM groups) AND (COALESCE(l.state,'')<>''"
                            " OR g.name IN ('Sundry Debtors','Sundry Creditors') OR g.parent IN (SELECT id FROM groups"
                            " WHERE name IN ('Sundry Debtors','Sundry Creditors','Z Zones')))"
                            " THEN 'Unregistered' ELSE '' END";
    std::string out;
    auto section = [&](const char* name, const std::string& sql) { out += std::string("\n== ") + name + "\n" + db.rows(sql, "|", "\n"); };
    section("groups", "SELECT g.name, COALESCE(p.name,''), g.subledger FROM groups g LEFT JOIN groups p ON p.id=g.parent"
                      " ORDER BY g.name");
    section("ledgers", "SELECT l.name, COALESCE(g.name,''), l.opening, l.billwise, l.credit_days, l.cost_centres,"
                       " l.inventory, l.roundoff, COALESCE(l.address,''), COALESCE(l.state,''), COALESCE(l.gstin,''),"
                       " COALESCE(l.pan,''), " + reg + ", COALESCE(l.tax_type,''), COALESCE(l.duty_head,''),"
                       " l.duty_rate FROM ledgers l LEFT JOIN groups g ON g.id=l.grp ORDER BY l.name");
    section("opening bills", "SELECT l.name, b.name, b.amount FROM bills b JOIN ledgers l ON l.id=b.ledger"
                             " WHERE b.voucher IS NULL ORDER BY l.name, b.name");
    section("units", "SELECT symbol, COALESCE(formal,''), decimals FROM units WHERE id IN (SELECT unit FROM items)"
                     " ORDER BY symbol");
    section("stock groups", "SELECT s.name, COALESCE(p.name,''), s.addable FROM stock_groups s LEFT JOIN stock_groups p"
                            " ON p.id=s.parent ORDER BY s.name");
    section("godowns", "SELECT s.name, COALESCE(p.name,'') FROM godowns s LEFT JOIN godowns p ON p.id=s.parent ORDER BY s.name");
    section("cost centres", "SELECT s.name, COALESCE(p.name,'') FROM cost_centres s LEFT JOIN cost_centres p"
                            " ON p.id=s.parent ORDER BY s.name");
    section("items", "SELECT i.name, COALESCE(s.name,''), COALESCE(u.symbol,''), i.valuation, i.batches,"
                     " COALESCE(i.hsn,''), i.gst_rate FROM items i LEFT JOIN stock_groups s ON s.id=i.grp"
                     " LEFT JOIN units u ON u.id=i.unit ORDER BY i.name");
    section("openings", "SELECT i.name, COALESCE(g.name,'Main Location'), COALESCE(o.batch,''), o.qty, o.rate, o.amount"
                        " FROM item_openings o JOIN items i ON i.id=o.item LEFT JOIN godowns g ON g.id=o.godown"
                        " ORDER BY 1, 2, 3");
    section("voucher types", "SELECT name, base, CASE numbering WHEN 'Manual' THEN 'Manual' ELSE 'Automatic' END, active"
                             " FROM vtypes ORDER BY name");
    section("vouchers", "SELECT " + vkey + ", COALESCE(v.ref_no,''), v.ref_date, COALESCE(p.name,''),"
                        " COALESCE(v.narration,''), v.optional, v.postdated, v.cancelled FROM vouchers v"
                        " JOIN vtypes t ON t.id=v.vtype LEFT JOIN ledgers p ON p.id=v.party ORDER BY 1");
    section("entries", "SELECT " + ekey + ", e.amount" + from_entries + live + " ORDER BY 1, 2");
    section("bills", "SELECT " + ekey + ", b.kind, COALESCE(b.name,''), b.amount,"
                         " CASE WHEN b.due > v.date THEN b.due ELSE 0 END" + from_entries +
                         " JOIN bills b ON b.entry=e.id" + live + " ORDER BY 1, 2, 3, 4");
    section("cost-centre allocations", "SELECT " + ekey + ", c.name, a.amount" + from_entries +
                                           " JOIN cc_allocs a ON a.entry=e.id JOIN cost_centres c ON c.id=a.cc" + live +
                                           " ORDER BY 1, 2");
    section("inventory lines",
            "SELECT t.name||' '||COALESCE(v.number,'')||' '||v.date, COALESCE(l.name,''), i.name,"
            " COALESCE(g.name,'Main Location'), COALESCE(n.batch,''), n.qty, n.rate, n.disc, n.amount, n.role,"
            " COALESCE(n.order_no,''), COALESCE(n.tracking_no,'') FROM inv n JOIN vouchers v ON v.id=n.voucher"
            " JOIN vtypes t ON t.id=v.vtype JOIN items i ON i.id=n.item LEFT JOIN godowns g ON g.id=n.godown"
            " LEFT JOIN entries e ON e.id=n.entry LEFT JOIN ledgers l ON l.id=e.ledger WHERE v.cancelled=0"
            " ORDER BY 1, 2, 3, 4, 5, 6");
    return out;
}

}
