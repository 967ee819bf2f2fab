// The GST test company: masters through the books' savers, invoices through save_voucher
// with the tax that tax_on_voucher works out for each duty ledger.
#include "tests/kit/gst_fixture.h"

#include "core/gst.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"

#include <stdexcept>
#include <string_view>

namespace kit {

// The check character is a weighted sum in base 36: characters count 0 to 35 and every second one
// is doubled. Only the total length is tested, so the letters must be passed as capitals, the only
// ones in alphabet.
std::string make_gstin(const std::string& state_code, const std::string& pan)
{
    constexpr std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string g = state_code + pan + "1Z";
    if (g.size() != 14) throw std::runtime_error("kit: a GSTIN needs a 2-digit code and a 10-character PAN");
    int sum = 0;
    for (size_t i = 0; i < 14; ++i) {
        const int p = static_cast<int>(alphabet.find(g[i])) * (i % 2 ? 2 : 1);
        // Adds the two base-36 digits of the product: a Z in a doubled place is 70, which counts
        // as 1 + 34 = 35.
        sum += p / 36 + p % 36;
    }
    // For "08AABCG1234F1Z" the sum is 177, 177 % 36 is 33, and the check character is "3". The
    // outer % 36 turns a 36 into 0 when the sum divides evenly.
    return g + alphabet[(36 - sum % 36) % 36];
}

CompanyInfo gst_company_info()
{
    CompanyInfo info;
    info.name = "GST Traders";
    info.state = "Rajasthan";
    info.gstin = make_gstin("08", "AABCG1234F");
    info.gst_reg_type = "Regular";
    return info;
}

// m_own keeps the new company alive for as long as the fixture, and m_books points into it.
GstCompany::GstCompany(CompanyInfo info) : m_own(std::make_unique<Company>(std::move(info)))
{
    m_books = &m_own->books();
    set_up();
}

// m_own stays null here, so the caller's books must outlive the fixture. Their company keeps its
// name; only the state, GSTIN and registration type are replaced, before the masters are made.
GstCompany::GstCompany(Books& books) : m_books(&books)
{
    const CompanyInfo wanted = gst_company_info();
    alter([&](CompanyInfo& c) {
        c.state = wanted.state;
        c.gstin = wanted.gstin;
        c.gst_reg_type = wanted.gst_reg_type;
    });
    set_up();
}

GstCompany::~GstCompany() = default;

void GstCompany::exec(const std::string& sql)
{
    sql_exec(books().db, sql);
    // Direct SQL goes past the savers, so the masters held in memory are read again to match the
    // database.
    books().load_masters();
}

int64_t GstCompany::scalar(const std::string& sql) { return books().db.scalar_int(sql); }

void GstCompany::set_up()
{
    Books& b = books();
    auto duty = [&](const std::string& name, const std::string& head) {
        Ledger l;
        // Starts from an existing ledger of that name, id included, so books that already have the
        // duty ledger keep its other fields.
        if (const Ledger* found = b.ledger_by_name(name)) l = *found;
        l.name = name;
        l.grp = b.group_by_name("Duties & Taxes")->id;
        l.tax_type = "GST";
        l.duty_head = head;
        if (head == "Cess") l.cess_type = "On Value";
        return b.save_ledger(l);
    };
    igst = duty("IGST", "IGST");
    cgst = duty("CGST", "CGST");
    sgst = duty("SGST", "SGST/UTGST");
    cess = duty("Cess", "Cess");
    // Sales and Purchase are reused when the books already have them; otherwise they are made
    // under their usual groups.
    sales = b.ledger_by_name("Sales") ? b.ledger_by_name("Sales")->id : ledger("Sales", "Sales Accounts");
    purchase = b.ledger_by_name("Purchase") ? b.ledger_by_name("Purchase")->id : ledger("Purchase", "Purchase Accounts");
    freight = ledger("Freight Outward", "Sales Accounts");

    rice = item("Rice", "1006", 5);
    fan = item("Fan", "8414", 18);
    // The last history entry repeats the current rate and HSN passed before it. An invoice dated
    // 10 April 2026 falls under the 12% entry, one in May under 18%.
    phone = item("Phone", "8517", 18, "Goods", "20260401|12|8517;20260501|18|8517");
    book = item("Book", "4901", 0);
    repair = item("Repair", "998719", 18, "Services");

    const std::string maharashtra = make_gstin("27", "AAPFM5678K");
    jaipur = party("Jaipur Stores", "Rajasthan", make_gstin("08", "AAPFJ1234K"), "Regular");
    mumbai = party("Mumbai Mart", "Maharashtra", maharashtra, "Regular");
    walkin = party("Walk-in Buyer", "Rajasthan", "", "Consumer");
    delhi_consumer = party("Delhi Shopper", "Delhi", "", "Unregistered");
    supplier = party("Ajmer Wholesale", "Rajasthan", make_gstin("08", "AAPFA4321K"), "Regular", "Sundry Creditors");
    pune_supplier = party("Pune Traders", "Maharashtra", make_gstin("27", "AAPFP8765K"), "Regular", "Sundry Creditors");
    small_supplier = party("Kota Small Works", "Rajasthan", make_gstin("08", "AAPFK1111K"), "Composition",
                           "Sundry Creditors");
    unreg_supplier = party("Village Supplier", "Rajasthan", "", "Unregistered", "Sundry Creditors");
    const std::string kota = make_gstin("08", "AAPFK2468K");
    // The GSTIN appears both as the current one and in the last history entry, so the two must
    // stay equal.
    kota_converted = party("Kota Converts", "Rajasthan", kota, "Regular", "Sundry Debtors",
                           "20260401|0||Unregistered|;20260501|0||Regular|" + kota);
}

int64_t GstCompany::party(const std::string& name, const std::string& state, const std::string& gstin,
                          const std::string& reg_type, const std::string& group, const std::string& gst_hist)
{
    const Group* g = books().group_by_name(group);
    if (!g) throw std::runtime_error("kit: no group " + group);
    Ledger l;
    l.name = name;
    l.grp = g->id;
    l.state = state;
    l.gstin = gstin;
    l.reg_type = reg_type;
    l.gst_hist = gst_hist;
    return books().save_ledger(l);
}

int64_t GstCompany::item(const std::string& name, const std::string& hsn, double rate, const std::string& kind,
                         const std::string& gst_hist)
{
    Item it;
    it.name = name;
    it.hsn = hsn;
    it.gst_rate = rate;
    it.kind = kind;
    it.gst_hist = gst_hist;
    // Without a "Nos" unit in the books the item keeps the default unit of a new Item.
    if (const Unit* u = books().unit_by_symbol("Nos")) it.unit = u->id;
    return save_item(books(), it);
}

int64_t GstCompany::ledger(const std::string& name, const std::string& group, bool gst_applicable, double rate)
{
    const Group* g = books().group_by_name(group);
    if (!g) throw std::runtime_error("kit: no group " + group);
    Ledger l;
    l.name = name;
    l.grp = g->id;
    l.gst_applicable = gst_applicable;
    l.gst_rate = rate;
    return books().save_ledger(l);
}

// Debits are positive and credits negative. A sale of 100000 paise of fans to mumbai gives goods
// -100000 and IGST -18000, so the party line is +118000 and the entries add up to zero. The order
// matters: goods and charges go in first because the tax is worked out from them, and the party's
// amount needs the total of all.
Voucher GstCompany::build(const GstInvoice& inv)
{
    Books& b = books();
    const VoucherType* vt = b.vtype_by_name(inv.type);
    if (!vt) throw std::runtime_error("kit: no voucher type " + inv.type);
    const std::string base = vt->base;
    // A Credit Note from a supplier (its credit for goods or a rate difference) posts as a
    // return to it does: the supplier debited, the purchase credited.
    const bool from_supplier =
        base == "Credit Note" && inv.party && b.ledger_is_under(inv.party, "Sundry Creditors");
    // Goods are credited on sales and debit notes, debited on purchases and credit notes.
    const int64_t side = (base == "Sales" || base == "Debit Note" || from_supplier) ? -1 : 1;
    // A Debit Note to a customer charges more for goods sold; to a supplier it returns goods.
    const bool selling = base == "Sales" || (base == "Credit Note" && !from_supplier) ||
                         (base == "Debit Note" && inv.party && b.ledger_is_under(inv.party, "Sundry Debtors"));

    Voucher v;
    v.vtype = vt->id;
    v.date = inv.date;
    v.party = inv.party;
    v.number = inv.number;
    v.ship_state = inv.ship_state;
    v.rcm = inv.rcm;
    v.optional = inv.optional;
    v.cancelled = inv.cancelled;
    v.postdated = inv.postdated;
    v.eco = inv.eco;

    int64_t total = 0;
    if (!inv.items.empty()) {
        Entry goods;
        // A ledger given by the invoice wins over the choice by selling.
        goods.ledger = inv.trading ? inv.trading : (selling ? sales : purchase);
        for (const GstItemLine& l : inv.items) {
            InvLine line;
            line.item = l.item;
            line.qty = l.qty;
            // The amount is in paise and the rate in rupees a unit: 100000 paise for 4 units gives
            // 250. A quantity of zero gives a rate of zero and avoids the division.
            line.rate = l.qty != 0 ? static_cast<double>(l.amount) / 100.0 / l.qty : 0;
            line.amount = l.amount;
            goods.inv.push_back(line);
            // The item line keeps the amount unsigned; only the ledger entry carries the side.
            goods.amount += side * l.amount;
        }
        total += goods.amount;
        v.entries.push_back(std::move(goods));
    }
    for (const auto& [ledger_id, amount] : inv.charges) {
        Entry e;
        e.ledger = ledger_id;
        e.amount = side * amount;
        total += e.amount;
        v.entries.push_back(std::move(e));
    }
    // The taxes are collected first and posted afterwards, so each duty is worked out on a voucher
    // that holds no tax entries yet. Duties that come to zero get no entry. Cess is not among the
    // automatic ones, so a test passes it in inv.taxes, which is added to the automatic tax and
    // does not replace it.
    std::vector<std::pair<int64_t, int64_t>> taxes;
    if (inv.auto_tax)
        for (int64_t duty : {igst, cgst, sgst})
            if (const int64_t t = tax_on_voucher(b, v, duty)) taxes.emplace_back(duty, t);
    taxes.insert(taxes.end(), inv.taxes.begin(), inv.taxes.end());
    for (const auto& [duty, amount] : taxes) {
        Entry e;
        e.ledger = duty;
        e.amount = side * amount;
        total += e.amount;
        v.entries.push_back(std::move(e));
    }
    // Takes the opposite of everything posted so far, which balances the voucher, and goes in at
    // the front. An invoice without a party is settled through the Cash ledger.
    Entry party_line;
    party_line.ledger = inv.party ? inv.party : b.ledger_by_name("Cash")->id;
    party_line.amount = -total;
    v.entries.insert(v.entries.begin(), std::move(party_line));
    return v;
}

int64_t GstCompany::post(const GstInvoice& inv)
{
    Voucher v = build(inv);
    return save_voucher(books(), v);
}

void GstCompany::set_reg_history(const std::string& hist)
{
    alter([&](CompanyInfo& c) { c.gst_reg_hist = hist; });
}

// change works on a copy, so the books see nothing until alter_company is given the finished
// particulars, and nothing at all if change throws.
void GstCompany::alter(const std::function<void(CompanyInfo&)>& change)
{
    CompanyInfo c = books().info;
    change(c);
    books().alter_company(c);
}

}
