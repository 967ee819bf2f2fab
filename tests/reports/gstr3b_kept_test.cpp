// GSTR-3B, CMP-08 and GSTR-1's summary from their figures kept per date: after random
// invoices (some above the B2C (large) limit, some through an operator), notes against them
// and purchases and random changes of every kind (new, altered, deleted and cancelled
// vouchers, moved dates, repeated numbers, references, lines, parties' GSTINs, states and
// groups, items' codes and rates, a type's base, the company's registration history) the kept figures and counts
// equal those worked out afresh, for every period, and the kept rows equal a full fill. On books of many
// vouchers the report is built at once while nothing is marked, and behind the wait screen
// after a bulk change.
#include "core/gst3b_days.h"
#include "core/save_masters.h"
#include "gst/cmp08.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr3b_kept.h"
#include "reports/run.h"
#include "tests/kit/gst_fixture.h"
#include "tests/reports/balance_books.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::string totals(const GstTotals& t)
{
    return std::to_string(t.taxable) + "/" + std::to_string(t.igst) + "/" + std::to_string(t.cgst) + "/" +
           std::to_string(t.sgst) + "/" + std::to_string(t.cess);
}

// Every figure the report shows, and the digest's counts in their order.
std::string text(const Gstr3bFigures& f)
{
    const Gstr3bData& d = f.data;
    std::string s = "out " + totals(d.outward) + " nil " + std::to_string(d.nil_exempt) + " in-rc " +
                    totals(d.inward_rcm) + " out-rc " + totals(d.outward_rcm) + " itc-rc " + std::to_string(d.itc_rcm.igst) +
                    "/" + std::to_string(d.itc_rcm.cgst) + "/" + std::to_string(d.itc_rcm.sgst) + "/" +
                    std::to_string(d.itc_rcm.cess) + " itc " + std::to_string(d.itc_other.igst) + "/" +
                    std::to_string(d.itc_other.cgst) + "/" + std::to_string(d.itc_other.sgst) + "/" +
                    std::to_string(d.itc_other.cess) + " ex " + std::to_string(d.exempt_in_inter) + "|" +
                    std::to_string(d.exempt_in_intra);
    for (const auto& [place, figures] : d.inter_unreg)
        s += " [" + place + " " + std::to_string(figures.first) + "/" + std::to_string(figures.second) + "]";
    s += " checks";
    for (const auto& [code, count] : f.counts.counts) s += " " + code + ":" + std::to_string(count);
    return s;
}

std::string text(const Gstr1Five& f)
{
    std::string s;
    for (double v : f) s += std::to_string(v) + "/";
    return s;
}

// Every figure of GSTR-1's summary, and the digest's counts.
std::string text(const Gstr1Figures& f)
{
    const Gstr1Summary& d = f.summary;
    std::string s;
    for (const auto* t : {&d.b2b, &d.b2cl, &d.cdnr, &d.cdnur})
        s += "[" + std::to_string(t->count) + " " + std::to_string(t->reverse_charge) + " " + text(t->sums) + " " +
             std::to_string(t->value) + "] ";
    s += "b2cs " + std::to_string(d.b2cs_rows) + " " + text(d.b2cs) + " zero " + std::to_string(d.zero);
    for (const auto* h : {&d.hsn_b2b, &d.hsn_b2c})
        s += " hsn " + std::to_string(h->rows) + " " + text(h->sums) + " " + std::to_string(h->value);
    s += " docs " + std::to_string(d.documents) + "/" + std::to_string(d.cancelled) + " eco " +
         std::to_string(d.eco_rows) + " " + text(d.eco) + " liability " + text(d.liability) + " checks";
    for (const auto& [code, count] : f.counts.counts) s += " " + code + ":" + std::to_string(count);
    return s;
}

// Every figure of CMP-08's quarters and totals.
std::string text(const Cmp08Data& d)
{
    std::string s = d.ranges;
    for (const Cmp08Quarter& q : d.quarters)
        s += " [" + std::to_string(q.from) + "-" + std::to_string(q.to) + " " + q.ranges + " " +
             std::to_string(q.invoices) + " " + std::to_string(q.turnover) + " " + std::to_string(q.tax) + " " +
             std::to_string(q.cgst) + "/" + std::to_string(q.sgst) + "]";
    return s + " " + std::to_string(d.invoices) + " " + std::to_string(d.turnover) + " " + std::to_string(d.tax) +
           " " + std::to_string(d.cgst) + "/" + std::to_string(d.sgst);
}

std::string kept_rows(Db& db)
{
    std::string out;
    for (const Gst3bDayRow& r : read_gst3b_days(db, INT32_MIN, INT32_MAX))
        out += std::to_string(r.date) + " " + r.key + " " + std::to_string(r.a) + " " + std::to_string(r.b) + " " +
               std::to_string(r.c) + " " + std::to_string(r.d) + " " + std::to_string(r.e) + " " + r.bytes + "\n";
    return out;
}

struct Period {
    int32_t from, to;
};
const Period periods[] = {{20260401, 20270331}, {20260501, 20260531}, {20260410, 20260410}, {20260401, 20260630}};

class Gstr3bKept : public ::testing::TestWithParam<uint32_t> {
protected:
    kit::GstCompany g;
    Books& b = g.books();
    std::mt19937 rng{GetParam()};

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    int32_t date() { return add_days_of(20260401, pick(120)); }
    static int32_t add_days_of(int32_t from, int days)
    {
        // Whole dates of April to July.
        static const int lengths[] = {30, 31, 30, 31};
        int month = 0;
        while (month < 3 && days >= lengths[month]) days -= lengths[month++];
        return from + month * 100 + days;
    }
    int64_t voucher()
    {
        const int64_t n = g.scalar("SELECT COUNT(*) FROM vouchers");
        return n == 0 ? 0 : g.scalar("SELECT id FROM vouchers ORDER BY id LIMIT 1 OFFSET " + std::to_string(pick(int(n))));
    }
    int64_t party()
    {
        const int64_t all[] = {g.jaipur, g.mumbai, g.walkin, g.delhi_consumer, g.supplier, g.pune_supplier,
                               g.small_supplier, g.unreg_supplier, g.kota_converted};
        return all[pick(9)];
    }
    int64_t item()
    {
        const int64_t all[] = {g.rice, g.fan, g.phone, g.book, g.repair};
        return all[pick(5)];
    }

    // A sale above the B2C (large) limit to an unregistered party of another State, and a
    // smaller credit note against it (B2C (large) as well, while the sale is).
    void post_large()
    {
        const int32_t day = date();
        const int64_t sale = g.post({.date = day, .party = g.delhi_consumer, .items = {{item(), 15000000 + 100 * pick(100)}}});
        const int64_t note = g.post({.type = "Credit Note", .date = day, .party = g.delhi_consumer,
                                     .items = {{item(), 500000}}});
        g.exec("UPDATE vouchers SET ref_no=(SELECT number FROM vouchers WHERE id=" + std::to_string(sale) +
               "), ref_date=" + (pick(2) ? std::to_string(day) : "0") + " WHERE id=" + std::to_string(note));
        if (pick(2) == 0) g.exec("UPDATE vouchers SET date=" + std::to_string(date()) + " WHERE id=" + std::to_string(note));
    }

    void post_one()
    {
        if (pick(8) == 0) return post_large();
        static const char* const types[] = {"Sales", "Credit Note", "Purchase", "Debit Note"};
        kit::GstInvoice inv;
        inv.type = types[pick(4)];
        inv.date = date();
        inv.party = party();
        if (inv.type == "Credit Note" && pick(3) == 0) inv.trading = g.purchase; // a supplier's credit
        // Now and then above the B2C (large) limit, and through an e-commerce operator.
        const int64_t scale = pick(5) == 0 ? 60 : 1;
        for (int k = 0, n = 1 + pick(2); k < n; ++k)
            inv.items.push_back({item(), scale * (10000 + 100 * pick(2000)), 1.0 + pick(4)});
        if (pick(6) == 0) inv.eco = pick(2) ? "27AAACF1234E1ZP" : "08AAACF1234E1ZQ";
        if (pick(4) == 0) inv.charges.push_back({g.freight, 5000});
        inv.rcm = pick(6) == 0;
        inv.auto_tax = pick(8) != 0;
        inv.optional = pick(20) == 0;
        inv.cancelled = pick(20) == 0;
        const int64_t id = g.post(inv);
        // A number repeated now and then, as an import may leave it.
        if (pick(3) == 0) g.exec("UPDATE vouchers SET number='N" + std::to_string(pick(3)) + "' WHERE id=" + std::to_string(id));
        // A note against an invoice: the party's, or another's.
        if (inv.type != "Purchase" && pick(2) == 0) refer(id);
    }

    void refer(int64_t note)
    {
        const std::string other = std::to_string(voucher());
        g.exec("UPDATE vouchers SET ref_no=(SELECT number FROM vouchers WHERE id=" + other + "), ref_date=" +
               (pick(2) ? "(SELECT CAST(date AS INTEGER) FROM vouchers WHERE id=" + other + ")" : std::string("0")) +
               (pick(2) ? ", party=(SELECT party FROM vouchers WHERE id=" + other + ")" : std::string()) +
               " WHERE id=" + std::to_string(note));
    }

    void change()
    {
        const std::string v = std::to_string(voucher());
        switch (pick(17)) {
        case 0: g.exec("DELETE FROM vouchers WHERE id=" + v); break;
        case 1: g.exec("UPDATE vouchers SET date=" + std::to_string(date()) + " WHERE id=" + v); break;
        case 2: g.exec("UPDATE vouchers SET cancelled=1-IFNULL(cancelled,0) WHERE id=" + v); break;
        case 3: g.exec("UPDATE vouchers SET number='N" + std::to_string(pick(4)) + "' WHERE id=" + v); break;
        case 4: g.exec("UPDATE entries SET amount=amount+" + std::to_string(100 * (1 + pick(50))) +
                       " WHERE id=(SELECT MAX(id) FROM entries WHERE voucher=" + v + ")");
            break;
        case 5: g.exec("UPDATE inv SET item=" + std::to_string(item()) + " WHERE voucher=" + v); break;
        case 6: g.exec("UPDATE vouchers SET party=" + std::to_string(party()) + ", rcm=1-IFNULL(rcm,0) WHERE id=" + v); break;
        case 7: {
            static const char* const states[] = {"Rajasthan", "Maharashtra", "Delhi", "", "Atlantis"};
            g.exec("UPDATE ledgers SET state='" + std::string(states[pick(5)]) + "' WHERE id=" + std::to_string(party()));
            break;
        }
        case 8: g.exec("UPDATE ledgers SET gstin='' WHERE id=" + std::to_string(party())); break;
        case 9: {
            static const char* const groups[] = {"Sundry Debtors", "Sundry Creditors", "Indirect Expenses"};
            g.exec("UPDATE ledgers SET grp=(SELECT id FROM groups WHERE name='" + std::string(groups[pick(3)]) +
                   "') WHERE id=" + std::to_string(party()));
            break;
        }
        case 10: {
            static const char* const codes[] = {"", "12", "8414", "998719", "0000"};
            g.exec("UPDATE items SET hsn='" + std::string(codes[pick(5)]) + "', gst_hist='' WHERE id=" +
                   std::to_string(item()));
            break;
        }
        case 11: g.exec("UPDATE items SET gst_rate=" + std::to_string(pick(4) * 6) + ", gst_hist='' WHERE id=" +
                        std::to_string(item()));
            break;
        case 12: {
            // Composition within a quarter, and on both sides of a quarter's end.
            static const char* const histories[] = {"", "20260401|Regular;20260515|Composition;20260610|Regular",
                                                    "20260401|Composition;20260520|Regular;20260620|Composition"};
            g.set_reg_history(histories[pick(3)]);
            break;
        }
        case 13: g.exec("UPDATE vouchers SET date=date+0.5 WHERE id=" + v); break;
        case 16: refer(voucher()); break;
        case 14: g.exec("UPDATE vtypes SET base='" + std::string(pick(2) ? "Purchase" : "Sales") +
                        "' WHERE name='Debit Note'");
            break;
        default: g.exec("UPDATE vouchers SET optional=1-IFNULL(optional,0) WHERE id=" + v); break;
        }
    }

    // Either return first, so each works out the marked dates itself.
    void expect_kept_as_afresh(int round)
    {
        for (const Period& p : periods) {
            SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(p.from) + " to " + std::to_string(p.to));
            const auto gstr3b = [&] {
                EXPECT_EQ(text(gstr3b_figures(b, p.from, p.to)), text(gstr3b_figures_afresh(b, p.from, p.to)));
            };
            const auto gstr1 = [&] {
                EXPECT_EQ(text(gstr1_figures(b, p.from, p.to)), text(gstr1_figures_afresh(b, p.from, p.to)));
            };
            if (round / 6 % 3 == 0) gstr3b();
            if (round / 6 % 3 == 1) gstr1();
            EXPECT_EQ(text(cmp08_compute(b, p.from, p.to)), text(cmp08_compute_afresh(b, p.from, p.to)));
            if (round / 6 % 3 != 0) gstr3b();
            if (round / 6 % 3 != 1) gstr1();
        }
    }
};

TEST_P(Gstr3bKept, RandomChangesKeepEveryPeriodAsWorkedOutAfresh)
{
    for (int k = 0; k < 30; ++k) post_one();
    expect_kept_as_afresh(0);
    for (int round = 1; round <= 80; ++round) {
        if (pick(3) == 0) post_one();
        else change();
        if (round % 6 == 0) expect_kept_as_afresh(round);
    }
    // Every date worked out since equals a full fill.
    (void)gstr3b_figures(b, INT32_MIN, INT32_MAX);
    const std::string kept = kept_rows(b.db);
    EXPECT_TRUE(read_date_marks(b.db, "gst3b_marks", INT32_MIN, INT32_MAX).dates.empty());
    sql_exec(b.db, "INSERT OR IGNORE INTO gst3b_marks(date) VALUES(0)");
    (void)gstr3b_figures(b, 20260401, 20260401);
    EXPECT_FALSE(read_date_marks(b.db, "gst3b_marks", INT32_MIN, INT32_MAX).every);
    EXPECT_EQ(kept, kept_rows(b.db));
}

INSTANTIATE_TEST_SUITE_P(Seeds, Gstr3bKept, ::testing::Values(1u, 20260410u, 777u, 4242u));

// A credit note's table follows its original invoice, changed on its own date only.
TEST(Gstr1Kept, ANoteFollowsItsOriginalInvoiceChangedOnAnotherDate)
{
    kit::GstCompany g;
    Books& b = g.books();
    const int64_t sale = g.post({.date = 20260410, .party = g.delhi_consumer, .items = {{g.fan, 15000000}}});
    const int64_t note = g.post({.type = "Credit Note", .date = 20260420, .party = g.delhi_consumer,
                                 .items = {{g.fan, 500000}}});
    g.exec("UPDATE vouchers SET ref_no=(SELECT number FROM vouchers WHERE id=" + std::to_string(sale) +
           ") WHERE id=" + std::to_string(note));
    Gstr1Figures f = gstr1_figures(b, 20260401, 20260430);
    EXPECT_EQ(f.summary.b2cl.count, 1);
    EXPECT_EQ(f.summary.cdnur.count, 1);
    EXPECT_EQ(f.summary.b2cs_rows, 0);
    EXPECT_EQ(text(f), text(gstr1_figures_afresh(b, 20260401, 20260430)));
    EXPECT_EQ(gstr1_asked_notes(b, 20260401, 20260430), 1); // kept by id, read from its voucher
    // The invoice cut below the limit: the note is B2C (Others) now.
    g.exec("UPDATE entries SET amount=amount/10 WHERE voucher=" + std::to_string(sale));
    f = gstr1_figures(b, 20260401, 20260430);
    EXPECT_EQ(f.summary.b2cl.count, 0);
    EXPECT_EQ(f.summary.cdnur.count, 0);
    EXPECT_EQ(f.summary.b2cs_rows, 1);
    EXPECT_EQ(text(f), text(gstr1_figures_afresh(b, 20260401, 20260430)));
}

// GSTR-1's file of April, or the words it is refused with.
std::string april_json(Books& b)
{
    try {
        return gstr1_json(b, gstr1_compute(b, 20260401, 20260430));
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Another copy of the program changes a master while this one is open: this copy's kept
// figures, worked out after, are those of the masters as changed, and so is its GSTR-1 file.
TEST(Gstr3bKept, AnotherCopysMasterChangeIsReadBeforeTheFiguresAreKept)
{
    struct Case {
        const char* id;
        std::function<void(Books&, kit::GstCompany&)> change; // in the other copy's books
    };
    const Case cases[] = {
        {"1 a party's registration type", [](Books& other, kit::GstCompany& g) {
             Ledger l = *other.ledger_by_id(g.jaipur);
             l.reg_type = "Unregistered";
             l.gstin.clear();
             other.save_ledger(l);
         }},
        {"2 a party's State", [](Books& other, kit::GstCompany& g) {
             Ledger l = *other.ledger_by_id(g.delhi_consumer);
             l.state = "Rajasthan";
             other.save_ledger(l);
         }},
        {"3 the company's State", [](Books& other, kit::GstCompany&) {
             CompanyInfo info = other.info;
             info.state = "Madhya Pradesh";
             other.alter_company(info);
         }},
        {"4 an item's rate", [](Books& other, kit::GstCompany& g) {
             Item it = *other.item_by_id(g.fan);
             it.gst_rate = 28;
             save_item(other, it);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        kit::GstCompany g;
        Books& a = g.books(); // this copy, its masters read at opening
        for (int64_t party : {g.jaipur, g.mumbai, g.delhi_consumer, g.walkin})
            g.post({.date = 20260410, .party = party, .items = {{g.fan, 100000}, {g.rice, 50000}}});
        g.post({.type = "Purchase", .date = 20260412, .party = g.supplier, .items = {{g.fan, 80000}}});
        (void)gstr3b_figures(a, 20260401, 20260430);
        (void)gstr1_figures(a, 20260401, 20260430);
        {
            Books other;
            other.open(a.path);
            c.change(other, g);
        }
        const std::string kept3b = text(gstr3b_figures(a, 20260401, 20260430));
        const std::string kept1 = text(gstr1_figures(a, 20260401, 20260430));
        const std::string json = april_json(a);

        Books fresh;
        fresh.open(a.path);
        EXPECT_EQ(kept3b, text(gstr3b_figures_afresh(fresh, 20260401, 20260430)));
        EXPECT_EQ(kept1, text(gstr1_figures_afresh(fresh, 20260401, 20260430)));
        EXPECT_EQ(json, april_json(fresh));
        // What this copy kept is what a fresh working-out gives.
        EXPECT_TRUE(read_date_marks(fresh.db, "gst3b_marks", INT32_MIN, INT32_MAX).dates.empty());
        EXPECT_EQ(text(gstr3b_figures(fresh, 20260401, 20260430)), text(gstr3b_figures_afresh(fresh, 20260401, 20260430)));
        EXPECT_EQ(text(gstr1_figures(fresh, 20260401, 20260430)), text(gstr1_figures_afresh(fresh, 20260401, 20260430)));
    }
}

// A file that kept its rows in an earlier layout (without the list bytes) has them made anew
// on opening, once: the first return keeps every date, and the next reads them kept.
TEST(Gstr3bKept, RowsOfAnEarlierLayoutAreKeptAgainOnce)
{
    kit::GstCompany g;
    Books& b = g.books();
    g.post({.date = 20260410, .party = g.mumbai, .items = {{g.fan, 100000}}});
    g.post({.date = 20260411, .party = g.jaipur, .items = {{g.rice, 50000}}});
    const std::string afresh = text(gstr3b_figures_afresh(b, 20260401, 20260430));
    sql_exec(b.db, "DROP TABLE gst3b_days; CREATE TABLE gst3b_days(date INTEGER NOT NULL, key TEXT NOT NULL,"
                   " a INTEGER NOT NULL, b INTEGER NOT NULL, c INTEGER NOT NULL, d INTEGER NOT NULL, e INTEGER NOT"
                   " NULL, PRIMARY KEY(date,key)) WITHOUT ROWID; DELETE FROM gst3b_marks");
    const std::string path = b.path;

    Books later;
    later.open(path);
    EXPECT_TRUE(column_exists(later.db, "gst3b_days", "bytes"));
    EXPECT_EQ(text(gstr3b_figures(later, 20260401, 20260430)), afresh);
    EXPECT_TRUE(read_date_marks(later.db, "gst3b_marks", INT32_MIN, INT32_MAX).dates.empty());
    EXPECT_FALSE(read_date_marks(later.db, "gst3b_marks", INT32_MIN, INT32_MAX).every);
    EXPECT_GT(later.db.scalar_int("SELECT COUNT(*) FROM gst3b_days WHERE date IN (20260410, 20260411)"), 0);
    EXPECT_EQ(text(gstr3b_figures(later, 20260401, 20260430)), afresh);
}

// Twelve thousand sales on 200 dates from 1-Apr-26, written straight into the tables, as an
// import does, after one saved.
void bulk_sales(kit::GstCompany& g)
{
    Books& b = g.books();
    g.post({.party = g.jaipur, .items = {{g.fan, 100000}}});
    const std::string sale = std::to_string(g.scalar("SELECT id FROM vtypes WHERE name='Sales'"));
    sql_exec(b.db, "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<12000)"
                   " INSERT INTO vouchers(vtype,number,date,party) SELECT " + sale + ", 'B'||i,"
                   " CAST(strftime('%Y%m%d','2026-04-01','+'||(i % 200)||' days') AS INTEGER), " +
                   std::to_string(g.jaipur) + " FROM n;"
                   "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, party, 11800 FROM vouchers"
                   " WHERE number LIKE 'B%';"
                   "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, " + std::to_string(g.sales) +
                   ", -10000 FROM vouchers WHERE number LIKE 'B%';"
                   "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 3, " + std::to_string(g.cgst) +
                   ", -900 FROM vouchers WHERE number LIKE 'B%';"
                   "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 4, " + std::to_string(g.sgst) +
                   ", -900 FROM vouchers WHERE number LIKE 'B%'; COMMIT");
}

TEST(Gstr3bKeptBig, NothingMarkedIsBuiltAtOnceAndABulkChangeBehindTheWaitScreen)
{
    kit::GstCompany g;
    Books& b = g.books();
    bulk_sales(g);
    const RQuery q = kit::period_query("gstr3b", 20260401, 20270331);
    EXPECT_TRUE(builds_slowly(b, q));
    const std::string afresh = text(gstr3b_figures_afresh(b, q.from, q.to));
    EXPECT_EQ(text(gstr3b_figures(b, q.from, q.to)), afresh); // works every date out and keeps it
    EXPECT_FALSE(builds_slowly(b, q));
    EXPECT_FALSE(builds_slowly(b, kit::period_query("gstr1", q.from, q.to)));
    EXPECT_EQ(text(gstr1_figures(b, q.from, q.to)), text(gstr1_figures_afresh(b, q.from, q.to)));
    // Rows kept by an earlier build, without GSTR-1's: every date is worked out again.
    sql_exec(b.db, "DELETE FROM gst3b_days WHERE key LIKE '1:%'; DELETE FROM meta WHERE k='cfg.gst3b_rows'");
    EXPECT_TRUE(builds_slowly(b, kit::period_query("gstr1", q.from, q.to)));
    EXPECT_EQ(text(gstr1_figures(b, q.from, q.to)), text(gstr1_figures_afresh(b, q.from, q.to)));
    EXPECT_FALSE(builds_slowly(b, q));
    EXPECT_EQ(text(gstr3b_figures(b, q.from, q.to)), afresh);
    // A save marks its date alone, some sixty vouchers: more than a connection that works out
    // thirty in place takes.
    g.post({.date = 20260501, .party = g.mumbai, .items = {{g.fan, 100000}}});
    EXPECT_FALSE(builds_slowly(b, q));
    b.db.limit_kept_work(30);
    EXPECT_TRUE(builds_slowly(b, q));
    b.db.limit_kept_work(0);
    EXPECT_EQ(text(gstr3b_figures(b, q.from, q.to)), text(gstr3b_figures_afresh(b, q.from, q.to)));
    // A party's state changed marks every date.
    g.exec("UPDATE ledgers SET state='Gujarat' WHERE id=" + std::to_string(g.jaipur));
    EXPECT_TRUE(builds_slowly(b, q));
    EXPECT_EQ(text(gstr3b_figures(b, q.from, q.to)), text(gstr3b_figures_afresh(b, q.from, q.to)));
    EXPECT_FALSE(builds_slowly(b, q));
    // A bulk change of many dates.
    sql_exec(b.db, "UPDATE entries SET amount=amount-100 WHERE seq=2 AND voucher IN (SELECT id FROM vouchers"
                   " WHERE number LIKE 'B%')");
    EXPECT_TRUE(builds_slowly(b, q));
}

TEST(Gstr3bKeptBig, Cmp08AddsUpTheKeptSalesOfTheCompositionDates)
{
    kit::GstCompany g;
    Books& b = g.books();
    g.set_reg_history("20260401|Regular;20260701|Composition");
    bulk_sales(g);
    const RQuery q = kit::period_query("cmp08", 20260401, 20270331);
    EXPECT_TRUE(builds_slowly(b, q));
    const std::string afresh = text(cmp08_compute_afresh(b, q.from, q.to));
    EXPECT_NE(afresh.find(" 6540 77172000 "), std::string::npos) << afresh; // the sales of 1-Jul-26 on
    EXPECT_EQ(text(cmp08_compute(b, q.from, q.to)), afresh);     // works every date out and keeps it
    EXPECT_EQ(g.scalar("SELECT COUNT(*) FROM gst3b_days WHERE key='m'"), 200);
    EXPECT_FALSE(builds_slowly(b, q));
    EXPECT_EQ(text(cmp08_compute(b, q.from, q.to)), afresh);
    // The registration history changed marks every date.
    g.set_reg_history("20260401|Composition");
    EXPECT_TRUE(builds_slowly(b, q));
    EXPECT_EQ(text(cmp08_compute(b, q.from, q.to)), text(cmp08_compute_afresh(b, q.from, q.to)));
    EXPECT_FALSE(builds_slowly(b, q));
}

}
