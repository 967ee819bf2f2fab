// The Tally export files as files: written into the folder under the company's base name,
// well-formed XML for xmllint once Tally's own "&#4;" marker is taken out (also with a
// narration holding control bytes, names holding & < > " ' and bytes that are not UTF-8),
// and read back by our own Tally import into a new company that then holds the same
// masters and vouchers over the fields both the export and the import carry.
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/export.h"
#include "tally/import.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/export_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string without_marker(std::string text)
{
    for (size_t at; (at = text.find("&#4;")) != std::string::npos;) text.erase(at, 4);
    return text;
}

// xmllint's verdict on the file with the marker taken out: "" when well-formed.
std::string lint(const std::string& path)
{
    const std::string copy = path + ".lint";
    EXPECT_TRUE(kit::write_file(copy, without_marker(kit::read_file(path))));
    std::string out;
    const int status = kit::run_tool("xmllint --noout '" + copy + "'", &out);
    return status == 0 ? std::string() : out.empty() ? "xmllint failed" : out;
}

TEST(TallyExportFiles, WrittenWellFormed)
{
    if (!kit::have_tool("xmllint --version")) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    const struct {
        const char* what;
        std::string company;
        std::string narration;
    } cases[] = {
        {"plain", "A & B Co.", "Salaries for April"},
        {"control bytes", "Ctl <\"Co\"> 'x'", std::string("tab\there \x01 bell\x07 nul\0 esc\x1b end\r\n", 30)},
        {"bytes that are not UTF-8", "Caf\xe9 & Co", "caf\xe9 \xff\xfe \xc0\xaf half \xe2\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Company co(kit::company_info(c.company));
        tfx::fill(co, c.narration);
        // Names with every character XML escapes.
        Ledger odd;
        odd.name = "Odd & <Name> \"q\" 'a'";
        odd.grp = co.books().group_by_name("Sundry Debtors")->id;
        odd.address = std::string("line\x02one", 8);
        co.books().save_ledger(odd);

        kit::TempDir dir;
        const std::string folder = dir.file("Exports");
        write_tally_files(co.books(), c.company, folder);
        const std::string base = folder + "/" + tally_file_base(c.company);
        for (const char* suffix : {"-Masters.xml", "-Vouchers.xml"}) {
            const std::string path = base + suffix;
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
            EXPECT_EQ(lint(path), "") << path;
            const std::string text = kit::read_file(path);
            EXPECT_EQ(text.find('\r'), std::string::npos);
            EXPECT_TRUE(text.starts_with("<ENVELOPE>\n"));
        }
        EXPECT_NE(kit::read_file(base + "-Masters.xml").find("Odd &amp; &lt;Name&gt; &quot;q&quot; &apos;a&apos;"),
                  std::string::npos);
        EXPECT_NE(kit::read_file(base + "-Masters.xml").find("&#4; Applicable"), std::string::npos);
    }
}

TEST(TallyExportFiles, OverwritesAndKeepsNothingHalfWritten)
{
    kit::Company co(kit::company_info("A & B Co."));
    kit::TempDir dir;
    const std::string folder = dir.file("deep/Exports");
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    ASSERT_TRUE(kit::write_file(folder + "/A___B_Co_-Vouchers.xml", "old"));
    write_tally_files(co.books(), "A & B Co.", folder);
    EXPECT_NE(kit::read_file(folder + "/A___B_Co_-Vouchers.xml"), "old");

    // The vouchers file cannot be written (a folder holds its name): the masters file
    // stays, nothing is left under the vouchers file's name but that folder.
    kit::TempDir other;
    ASSERT_TRUE(std::filesystem::create_directories(other.file("A___B_Co_-Vouchers.xml.tmp")));
    try {
        write_tally_files(co.books(), "A & B Co.", other.path());
        FAIL() << "written";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write " + other.path() + "/A___B_Co_-Vouchers.xml");
    }
    EXPECT_TRUE(std::filesystem::exists(other.file("A___B_Co_-Masters.xml")));
    EXPECT_FALSE(std::filesystem::exists(other.file("A___B_Co_-Vouchers.xml")));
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

TEST(TallyExportFiles, RoundTripThroughTheImport)
{
    kit::Company source(kit::company_info("A & B Co."));
    tfx::fill(source);
    kit::TempDir dir;
    write_tally_files(source.books(), "A & B Co.", dir.path());

    kit::Company copy(kit::company_info("A & B Co."));
    for (const char* file : {"/A___B_Co_-Masters.xml", "/A___B_Co_-Vouchers.xml"}) {
        const TallyImportResult r = import_tally_file(copy.books(), dir.path() + file, {});
        EXPECT_TRUE(r.issues.empty()) << file << ": " << tally_import_summary(r) << ": " << r.issues.front();
        EXPECT_EQ(r.failed, 0) << file;
    }
    source.close();
    copy.close();
    const std::string before = dump(source.db_path()), after = dump(copy.db_path());
    EXPECT_EQ(before, after);
    EXPECT_NE(before.find("Widget|Shelf|B2|5.0|120.0|60000"), std::string::npos) << before;
}

}
