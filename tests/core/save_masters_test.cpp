// Saving masters against a real company: for each kind the refusals in the order the
// user meets them (and that a refusal writes nothing), what a save tidies and writes,
// renames carried to the records that name the master, and the GST history repair.
#include "core/save_masters.h"

#include "core/books.h"
#include "tests/kit/company.h"
#include "tests/kit/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using kit::error_of;

// Tests the save functions of the masters other than ledgers, plus tax ledgers and the GST history
// repair. Most tests first build a small company, then pass a table of Refusal rows to
// expect_refusals(), which tries each record and compares row counts before and after. Good saves
// follow, checked through the lookups of Books, through SQL and through last_history(). A save
// writes the new id back into its record, and later steps use it as a parent or to alter the same
// row. refuse_masters() comes last in a test because its refusal stays in force.
template <class Record>
struct Refusal {
    const char* id;
    Record record;
    const char* message;
};

// Each row is refused with its message and nothing reaches the table or the list.
template <class Record, class Save>
void expect_refusals(kit::Company& co, const char* table, const std::vector<Refusal<Record>>& rows, Save save)
{
    // The table name is pasted into the SQL as it stands, so callers pass a fixed name.
    const std::string count_sql = std::string("SELECT COUNT(*) FROM ") + table;
    const int64_t before = co.scalar(count_sql);
    const int64_t history = co.scalar("SELECT COUNT(*) FROM history");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        // The save gets a copy because it takes a changeable record and may trim it; the rows
        // themselves are const.
        Record rec = r.record;
        // error_of gives an empty string when nothing is thrown, so a record that is wrongly
        // accepted fails here with its row's id in the trace.
        EXPECT_EQ(error_of([&] { save(co.books(), rec); }), r.message);
    }
    EXPECT_EQ(co.scalar(count_sql), before);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history"), history);
}

void refuse_masters(Books& b)
{
    // Other permissions pass, as the hook throws for manage_masters alone. It replaces the
    // company's check from here on, so saves meant to succeed belong before the call.
    b.perm_check = [](const std::string& p) {
        if (p == "manage_masters") throw std::runtime_error("Your role (Viewer) cannot manage masters in this company");
    };
}

std::string last_history(kit::Company& co)
{
    // The highest id is the newest row. The last part is the info text, so a string that ends in a
    // bar means that the info is empty.
    return co.text("SELECT kind||'|'||action||'|'||name||'|'||info FROM history ORDER BY id DESC LIMIT 1");
}

TEST(SaveGroup, RefusalsInOrder)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const int64_t assets = b.group_by_name("Current Assets")->id;
    const int64_t sales = b.group_by_name("Sales Accounts")->id;
    const int64_t a = co.group("Area A", "Sundry Debtors");
    co.exec("UPDATE groups SET alias='AA' WHERE id=" + std::to_string(a));
    const int64_t bb = co.group("Area B", "Area A");
    const int64_t c = co.group("Area C", "Area B");
    // The chain is Sundry Debtors, Area A, Area B, Area C. Rows 8 to 10 put Area A under itself,
    // its grandchild and its child, so a test of the direct parent alone would miss one of them.
    // Rows 6 and 11 pass the ids of existing reserved groups: their own names are no clash, and
    // the change of parent or nature is what is refused.
    expect_refusals<Group>(co, "groups",
                           {
                               {"1 blank", {.name = " \t"}, "Name cannot be blank"},
                               {"2 name", {.name = " sundry debtors "}, "Name 'sundry debtors' already exists"},
                               {"3 alias is a name", {.name = "North", .alias = "area b", .parent = debtors},
                                "Alias 'area b' is already used by group 'Area B'"},
                               {"4 alias is an alias", {.name = "North", .alias = " aa", .parent = debtors},
                                "Alias 'aa' is already used by group 'Area A'"},
                               {"5 name is an alias", {.name = "AA", .parent = debtors},
                                "Name 'AA' is already the alias of group 'Area A'"},
                               {"6 reserved parent", {.id = debtors, .name = "Sundry Debtors", .parent = 0},
                                "Cannot change parent of a reserved group"},
                               {"7 parent missing", {.name = "North", .parent = 999999}, "Parent group not found"},
                               {"8 under itself", {.id = a, .name = "Area A", .parent = a},
                                "A group cannot be under itself"},
                               {"9 under its grandchild", {.id = a, .name = "Area A", .parent = c},
                                "A group cannot be under itself"},
                               {"10 under its child", {.id = a, .name = "Area A", .parent = bb},
                                "A group cannot be under itself"},
                               {"11 reserved nature", {.id = sales, .name = "Sales Accounts", .nature = 'E'},
                                "Cannot change the nature of a reserved group"},
                           },
                           save_group);
    // The reserved group keeps its parent but may change the rest.
    Group d = *b.group_by_id(debtors);
    // d is a copy of the stored group, so parent and nature are unchanged and the alias is the one
    // difference. That is enough for a reserved group to be accepted.
    d.alias = "Debtors";
    EXPECT_EQ(error_of([&] { save_group(b, d); }), "");
    EXPECT_EQ(b.group_by_id(debtors)->parent, assets);

    refuse_masters(b);
    // The name is blank too, but the role's message comes out, so permission is checked before the
    // record is looked at.
    Group blank{.name = ""};
    EXPECT_EQ(error_of([&] { save_group(b, blank); }), "Your role (Viewer) cannot manage masters in this company");
}

TEST(SaveGroup, TakesNatureAndGrossFromItsParent)
{
    kit::Company co;
    Books& b = co.books();
    // The nature and gross flag given here contradict the parent. The save overrides both with
    // those of Sundry Debtors, in the caller's record as well as in the stored group: 'I' becomes
    // 'A' and true becomes false.
    Group g{.name = "  Retail Debtors ", .alias = " RD ", .parent = b.group_by_name("Sundry Debtors")->id,
            .nature = 'I', .gross = true};
    const int64_t id = save_group(b, g);
    EXPECT_EQ(g.id, id);
    EXPECT_EQ(g.name, "Retail Debtors");
    EXPECT_EQ(g.nature, 'A');
    EXPECT_FALSE(g.gross);
    const Group* saved = b.group_by_id(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->nature, 'A');
    // No sort key was given; a new group is stored with 1000.
    EXPECT_EQ(saved->sortkey, 1000);
    EXPECT_EQ(saved->alias, " RD "); // written as given; tests use it trimmed
    EXPECT_EQ(last_history(co), "Group|Saved|Retail Debtors|");

    Group direct{.name = "Counter Sales", .parent = b.group_by_name("Sales Accounts")->id};
    save_group(b, direct);
    // The parent passes on gross as well as nature: nothing was set here, and both arrive from
    // Sales Accounts.
    EXPECT_EQ(direct.nature, 'I');
    EXPECT_TRUE(direct.gross);

    // Without a parent there is nothing to inherit, so the nature given is kept.
    Group primary{.name = "Cash", .nature = 'L'}; // a group may bear a ledger's name
    save_group(b, primary);
    EXPECT_EQ(b.group_by_name("cash")->nature, 'L');
    EXPECT_EQ(b.group_by_name("cash")->parent, 0);

    // Moving a group keeps it out of loops but lets it move down another branch.
    Group moved = *b.group_by_id(id);
    // The group leaves Sundry Debtors for Counter Sales, so its nature must be worked out again on
    // an alteration too: 'A' becomes 'I'.
    moved.parent = direct.id;
    save_group(b, moved);
    EXPECT_EQ(b.group_by_id(id)->nature, 'I');
}

TEST(SaveVtype, RefusalsInOrderAndHistory)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t sales = b.vtype_by_name("Sales")->id;
    // The base must match exactly, so 'sales' is refused, while names clash in any case. Row 4
    // passes the id of the stored Sales type: the name is its own, and the changed base is what
    // stops it.
    expect_refusals<VoucherType>(co, "vtypes",
                                 {
                                     {"1 blank", {.name = " ", .base = "Sales"}, "Name cannot be blank"},
                                     {"2 base", {.name = "Counter", .base = "sales"}, "Select a valid type of voucher"},
                                     {"3 name", {.name = " PAYMENT ", .base = "Payment"},
                                      "Voucher type 'PAYMENT' already exists"},
                                     {"4 base fixed", {.id = sales, .name = "Sales", .base = "Purchase"},
                                      "Type of voucher cannot be changed after creation"},
                                 },
                                 save_vtype);
    VoucherType vt{.name = " Counter Sales ", .base = "Sales", .abbr = "CS", .prefix = "CS/", .width = 4,
                   .tax_cgst = "CGST"};
    const int64_t id = save_vtype(b, vt);
    EXPECT_EQ(vt.name, "Counter Sales");
    EXPECT_EQ(last_history(co), "Voucher Type|Created|Counter Sales|");
    const VoucherType* saved = b.vtype_by_id(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->prefix, "CS/");
    EXPECT_EQ(saved->width, 4);
    EXPECT_EQ(saved->tax_cgst, "CGST");
    // vt carries the id from the first save, so this alters the type and history says Altered. The
    // type is looked up again afterwards instead of through the earlier pointer, which may not
    // outlive a save.
    vt.numbering = "Manual";
    save_vtype(b, vt);
    EXPECT_EQ(b.vtype_by_id(id)->numbering, "Manual");
    EXPECT_EQ(last_history(co), "Voucher Type|Altered|Counter Sales|");
}

TEST(SaveCostCentre, OneListForCentresAndEmployees)
{
    kit::Company co;
    Books& b = co.books();
    CostCentre head{.name = "Head Office"};
    save_cost_centre(b, head);
    CostCentre branch{.name = "Branch", .parent = head.id};
    save_cost_centre(b, branch);
    // An employee is a cost centre with the employee flag and a few more fields. It sits under
    // Branch, two levels below Head Office, which the last refusal below makes use of.
    CostCentre ravi{.name = " Ravi ", .parent = branch.id, .employee = true, .joining = 20260401, .pan = "ABCDE1234F"};
    save_cost_centre(b, ravi);
    EXPECT_EQ(ravi.name, "Ravi");
    EXPECT_EQ(b.cost_centre_by_name("ravi")->pan, "ABCDE1234F");
    // The whole table is counted, which works because a new company starts with an empty history.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history"), 0); // no history for cost centres

    // Row 2 is a plain centre and clashes with an employee, so one set of names serves both. Row 4
    // would close a loop through Branch, which takes a walk up the parents to find.
    expect_refusals<CostCentre>(co, "cost_centres",
                                {
                                    {"1 blank", {.name = ""}, "Name cannot be blank"},
                                    {"2 an employee's name", {.name = "RAVI"}, "'RAVI' already exists"},
                                    {"3 under itself", {.id = head.id, .name = "Head Office", .parent = head.id},
                                     "A cost centre cannot be under itself"},
                                    {"4 under its employee", {.id = head.id, .name = "Head Office", .parent = ravi.id},
                                     "A cost centre cannot be under itself"},
                                },
                                save_cost_centre);
}

TEST(SaveUnit, RefusalsAndTheEmptyUqc)
{
    kit::Company co;
    Books& b = co.books();
    // 5 and -1 lie just outside the allowed 0 to 4; the unit saved next uses 4 and shows that the
    // upper end is included.
    expect_refusals<Unit>(co, "units",
                          {
                              {"1 blank", {.symbol = "  "}, "Symbol cannot be blank"},
                              {"2 symbol", {.symbol = "nos"}, "Unit 'nos' already exists"},
                              {"3 decimals above", {.symbol = "Tin", .decimals = 5}, "Decimal places must be 0 to 4"},
                              {"4 decimals below", {.symbol = "Tin", .decimals = -1}, "Decimal places must be 0 to 4"},
                          },
                          save_unit);
    // The choice Not Applicable is turned into an empty uqc, in the record and in the row. That is
    // the gap between the two bars in the text read back.
    Unit tin{.symbol = " Tin ", .formal = "Tins", .decimals = 4, .uqc = "Not Applicable"};
    save_unit(b, tin);
    EXPECT_EQ(tin.uqc, "");
    EXPECT_EQ(co.text("SELECT symbol||'|'||uqc||'|'||decimals FROM units WHERE id=" + std::to_string(tin.id)),
              "Tin||4");
    Unit nos = *b.unit_by_symbol("Nos");
    nos.formal = "Numbers (count)";
    save_unit(b, nos); // its own symbol is no clash
    EXPECT_EQ(b.unit_by_symbol("nos")->formal, "Numbers (count)");
}

TEST(SaveCategory, RefusalsAndRenameReachesTheItems)
{
    kit::Company co;
    Books& b = co.books();
    StockCategory snacks{.name = "Snacks"};
    save_category(b, snacks);
    EXPECT_EQ(last_history(co), "Stock Category|Created|Snacks|");
    StockCategory chips{.name = "Chips", .parent = snacks.id};
    save_category(b, chips);
    // Chips lies under Snacks, so row 4 would make each the parent of the other.
    expect_refusals<StockCategory>(co, "stock_cats",
                                   {
                                       {"1 blank", {.name = ""}, "Name cannot be blank"},
                                       {"2 name", {.name = "snacks"}, "Stock category 'snacks' already exists"},
                                       {"3 under itself", {.id = snacks.id, .name = "Snacks", .parent = snacks.id},
                                        "A category cannot be under itself"},
                                       {"4 under its child", {.id = snacks.id, .name = "Snacks", .parent = chips.id},
                                        "A category cannot be under itself"},
                                   },
                                   save_category);

    const int64_t a = co.item("Bhujia");
    const int64_t c = co.item("Mixture");
    // Items hold their category as text, not as an id, so a rename that stopped at the category
    // table would leave them with a name that no longer exists. The lower-case 'snacks' shows that
    // the old name is matched in any case.
    co.exec("UPDATE items SET category='snacks' WHERE id=" + std::to_string(a) +
            "; UPDATE items SET category='Chips' WHERE id=" + std::to_string(c));
    snacks.name = "Namkeen";
    save_category(b, snacks);
    EXPECT_EQ(b.item_by_id(a)->category, "Namkeen");
    // An item in another category keeps its text, even though that category is a child of the
    // renamed one.
    EXPECT_EQ(b.item_by_id(c)->category, "Chips");
    EXPECT_EQ(last_history(co), "Stock Category|Altered|Namkeen|");
    // Old and new names must be compared exactly to notice this rename, although names that differ
    // in case count as the same elsewhere.
    snacks.name = "NAMKEEN"; // a change of case is a rename too
    save_category(b, snacks);
    EXPECT_EQ(b.item_by_id(a)->category, "NAMKEEN");
}

TEST(SaveStockGroup, RefusalsInOrder)
{
    kit::Company co;
    Books& b = co.books();
    StockGroup top{.name = "Grocery", .addable = true};
    save_stock_group(b, top);
    StockGroup mid{.name = "Pulses", .parent = top.id};
    save_stock_group(b, mid);
    StockGroup low{.name = "Dal", .parent = mid.id};
    save_stock_group(b, low);
    EXPECT_TRUE(b.stock_group_by_name("grocery")->addable);
    // Three levels are built so that row 4 needs two steps up, from Dal through Pulses, before
    // Grocery is met. Row 2 has a leading space, and the message shows the name without it.
    expect_refusals<StockGroup>(co, "stock_groups",
                                {
                                    {"1 blank", {.name = ""}, "Name cannot be blank"},
                                    {"2 name", {.name = " PULSES"}, "Stock group 'PULSES' already exists"},
                                    {"3 under itself", {.id = top.id, .name = "Grocery", .parent = top.id},
                                     "A group cannot be under itself"},
                                    {"4 two steps", {.id = top.id, .name = "Grocery", .parent = low.id},
                                     "A group cannot be under itself"},
                                },
                                save_stock_group);
}

TEST(SaveGodown, RefusalsInOrder)
{
    kit::Company co;
    Books& b = co.books();
    Godown store{.name = "Store", .address = "Jaipur"};
    save_godown(b, store);
    Godown rack{.name = "Rack 1", .parent = store.id};
    save_godown(b, rack);
    EXPECT_EQ(b.godown_by_name("store")->address, "Jaipur");
    // Main Location is not made by this test; a new company already has it, and its name is
    // protected like the others.
    expect_refusals<Godown>(co, "godowns",
                            {
                                {"1 blank", {.name = ""}, "Name cannot be blank"},
                                {"2 name", {.name = "main location"}, "Godown 'main location' already exists"},
                                {"3 under itself", {.id = store.id, .name = "Store", .parent = store.id},
                                 "A godown cannot be under itself"},
                                {"4 under its rack", {.id = store.id, .name = "Store", .parent = rack.id},
                                 "A godown cannot be under itself"},
                            },
                            save_godown);
}

TEST(SaveItem, RefusalsInOrder)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t soap = co.item("Soap");
    co.exec("UPDATE items SET alias='SP' WHERE id=" + std::to_string(soap));
    // save_item can also take a list of openings, so it is wrapped to fit the two-argument call
    // that expect_refusals makes. An alias and a name are each compared with both the names and
    // the aliases of other items.
    expect_refusals<Item>(co, "items",
                          {
                              {"1 blank", {.name = " "}, "Name cannot be blank"},
                              {"2 name", {.name = "soap"}, "Stock item 'soap' already exists"},
                              {"3 alias is a name", {.name = "Shampoo", .alias = "SOAP"},
                               "Alias 'SOAP' is already used by stock item 'Soap'"},
                              {"4 name is an alias", {.name = "sp"}, "Name 'sp' is already the alias of stock item 'Soap'"},
                              {"5 unit", {.name = "Shampoo", .unit = 999999}, "Unit not found"},
                          },
                          [](Books& bk, Item& i) { save_item(bk, i); });
    refuse_masters(b);
    Item ok{.name = "Shampoo"};
    EXPECT_EQ(error_of([&] { save_item(b, ok); }), "Your role (Viewer) cannot manage masters in this company");
}

TEST(SaveItem, WritesTheRowAndItsOpeningStock)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t godown = b.godown_by_name("Main Location")->id;
    // Kind is left empty and the texts have stray spaces on purpose. Name and alias come back
    // trimmed in the record, while the default kind, Goods, is seen in the stored item alone.
    Item item{.name = " Rice ", .alias = " rice ", .unit = b.unit_by_symbol("Kg")->id, .hsn = "1006",
              .gst_rate = 5, .kind = "", .category = "  Grains "};
    // The first row has no amount, so it is worked out as 10 * 12.345 = 123.45, or 12345 paise.
    // The third gives 700 although 2 at 1.00 would be 200: a given amount wins over the rate. The
    // second is left out for its zero quantity in spite of its amount.
    const std::vector<ItemOpening> openings{
        {.godown = godown, .qty = 10, .rate = 12.345},
        {.godown = godown, .batch = "B", .qty = 0, .rate = 9, .amount = 5000}, // no quantity: dropped
        {.godown = godown, .batch = "C", .qty = 2, .rate = 1, .amount = 700},
    };
    const int64_t id = save_item(b, item, &openings);
    EXPECT_EQ(item.name, "Rice");
    EXPECT_EQ(item.alias, "rice"); // its own name in another case is no clash
    EXPECT_EQ(item.kind, "");      // the record keeps what it had
    const Item* saved = b.item_by_id(id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->kind, "Goods");
    EXPECT_EQ(saved->category, "Grains");
    EXPECT_EQ(last_history(co), "Stock Item|Created|Rice|");
    const auto rows = item_openings(b, id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].amount, 12345); // 10 at 12.345
    EXPECT_EQ(rows[1].batch, "C");
    EXPECT_EQ(rows[1].amount, 700);

    Item again = *saved;
    again.hsn = "10063";
    save_item(b, again);              // no list: the opening rows stay
    EXPECT_EQ(item_openings(b, id).size(), 2u);
    EXPECT_EQ(last_history(co), "Stock Item|Altered|Rice|");
    // A pointer to an empty list and no pointer at all mean different things: the first replaces
    // the opening rows with nothing, the second leaves them alone. A caller that edits other
    // fields alone must pass no list.
    const std::vector<ItemOpening> none;
    save_item(b, again, &none);       // an empty list removes them
    EXPECT_TRUE(item_openings(b, id).empty());
    EXPECT_EQ(b.item_by_id(id)->hsn, "10063");
}

TEST(LedgerMasters, RenameGstinAndTaxLedgers)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    Ledger good{.name = "Good Party", .grp = debtors, .gstin = "27AAPFU0939F1ZV"};
    EXPECT_EQ(error_of([&] { b.save_ledger(good); }), "");
    // This differs from the accepted GSTIN in its last character alone, V against X, so the check
    // digit is what refuses it.
    Ledger bad{.name = "Bad Party", .grp = debtors, .gstin = "27AAPFU0939F1ZX"};
    EXPECT_EQ(error_of([&] { b.save_ledger(bad); }), "GSTIN '27AAPFU0939F1ZX' is invalid (check digit mismatch)");

    // A renamed ledger reaches every tax field of every voucher type that names it.
    VoucherType vt{.name = "Tax Invoice", .base = "Sales", .tax_igst = "igst", .tax_cgst = "CGST", .tax_sgst = "SGST"};
    save_vtype(b, vt);
    Ledger igst = *b.ledger_by_name("IGST");
    igst.name = "IGST Output";
    b.save_ledger(igst);
    // The type held 'igst', so the match ignores case; the other tax fields, which name other
    // ledgers, stay as they were.
    EXPECT_EQ(b.vtype_by_id(vt.id)->tax_igst, "IGST Output");
    EXPECT_EQ(b.vtype_by_id(vt.id)->tax_cgst, "CGST");

    // Running the tax ledgers twice changes nothing the second time.
    b.meta_set("inv_freight", "1");
    // The counts below are taken after this first run, as it may itself add ledgers. From then on
    // more runs must leave ledgers and history alone.
    b.ensure_tax_ledgers();
    const int64_t ledgers = co.scalar("SELECT COUNT(*) FROM ledgers");
    const int64_t history = co.scalar("SELECT COUNT(*) FROM history");
    // The joined names would also show a ledger renamed by a later run, which the count alone
    // would miss.
    const std::string names = co.text("SELECT group_concat(name, ',') FROM ledgers");
    b.ensure_tax_ledgers();
    b.ensure_tax_ledgers();
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers"), ledgers);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history"), history);
    EXPECT_EQ(co.text("SELECT group_concat(name, ',') FROM ledgers"), names);
}

TEST(FixLedgerGstHist, FillsRegistrationAndGstin)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    // Entries are divided by semicolons and their fields by bars, with the registration type
    // fourth and the GSTIN fifth. The three entries stand for three cases: both fields absent, a
    // GSTIN of blanks beside the type Consumer, and both filled.
    Ledger p{.name = "Party", .grp = debtors, .gstin = "27AAPFU0939F1ZV", .reg_type = "Regular",
             .gst_hist = "20250401|18|8471;20251001|12|8471|Consumer| ;20260101|5|1001|Composition|27AAPFU0939F1ZV;"};
    const int64_t id = b.save_ledger(p);
    fix_ledger_gst_hist(b, id);
    // The second entry loses Consumer along with its blank GSTIN: the two are replaced together by
    // the ledger's own values. The third already has a GSTIN and keeps Composition, although the
    // ledger says Regular. The semicolon at the end is dropped.
    EXPECT_EQ(b.ledger_by_id(id)->gst_hist,
              "20250401|18|8471|Regular|27AAPFU0939F1ZV;20251001|12|8471|Regular|27AAPFU0939F1ZV;"
              "20260101|5|1001|Composition|27AAPFU0939F1ZV");
    EXPECT_EQ(last_history(co), "Ledger|Altered|Party|");

    // Without a GSTIN nothing is done; an unknown ledger is no error.
    Ledger none{.name = "Walk-in", .grp = debtors, .gst_hist = "20250401|18"};
    // The row count is read after this save, because the save adds a history row of its own.
    const int64_t walk_in = b.save_ledger(none);
    const int64_t rows = co.scalar("SELECT COUNT(*) FROM history");
    fix_ledger_gst_hist(b, walk_in);
    fix_ledger_gst_hist(b, 999999);
    EXPECT_EQ(b.ledger_by_id(walk_in)->gst_hist, "20250401|18");
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history"), rows);

    // An empty registration type on the ledger becomes Regular.
    Ledger typeless{.name = "Typeless", .grp = debtors, .gstin = "27AAPFU0939F1ZV", .gst_hist = "20250401|5"};
    const int64_t t = b.save_ledger(typeless);
    fix_ledger_gst_hist(b, t);
    // The entry had two fields, so an empty third is put in first to bring the type and the GSTIN
    // to their places; hence the two bars after 5.
    EXPECT_EQ(b.ledger_by_id(t)->gst_hist, "20250401|5||Regular|27AAPFU0939F1ZV");
}

}
