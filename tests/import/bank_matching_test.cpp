// Statement rows matched to ledgers of a real company file: narration classes and
// references, rows already in the books, the order of the matching steps, proposals
// that write nothing until the save, the review choices, remembered rules, the
// analysis and the vouchers.
#include <gtest/gtest.h>

#include "core/books.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "import/bank/matching.h"
#include "tests/kit/company.h"

#include <stdexcept>
#include <string>

namespace {

// Dates are yyyymmdd numbers. Amounts are in hundredths with the sign giving the direction, so
// -10000 is 100.00 paid out. The other members keep the defaults of bank::Row.
bank::Row row(int date, const std::string& narration, int64_t amount)
{
    bank::Row r;
    r.date = date;
    r.narration = narration;
    r.amount = amount;
    return r;
}

// Taking the rows by value lets a test pass a braced list that is then moved in. Opening, bank and
// account stay at their defaults for a test to set.
bank::Statement statement(std::vector<bank::Row> rows)
{
    bank::Statement st;
    st.rows = std::move(rows);
    return st;
}

// The slashes part this into fields: the name is the fourth, the bank code the fifth, and the id
// stands before the at sign in the sixth. Several tests use it as a party that has no ledger yet.
const std::string blue_hill = "UPI/DR/417/BLUE HILL STORES/XYZB/bluehill.st@okaxis/pay";

// Members are initialised in the order they are declared, so co has to stay first: the ids below
// it come from that company. Cash is looked up and not made, and the pointer is used at once, so
// the company must come with that ledger.
struct Fixture {
    kit::Company co;
    int64_t bank = co.ledger("City Bank", "Bank Accounts");
    int64_t suspense = co.ledger("Suspense A/c", "Suspense A/c");
    int64_t cash = co.books().ledger_by_name("Cash")->id;
    // Counts in the database and not in the memory of Books, so a test sees what was really
    // written.
    int64_t ledgers() { return co.scalar("SELECT COUNT(*) FROM ledgers"); }
};

}

TEST(BankNarration, Classes)
{
    // An empty class means none was found. The sign counts as well as the words: the same ACH D-
    // narration is emi for money out and nothing for money in. A keyword has to stand by itself,
    // so CASHBACK is not cash, and the ACH inside ARUNACHALAM makes no emi.
    struct Case {
        const char* narration;
        int64_t amount;
        const char* cls;
    } cases[] = {
        {"ACH D- CITY FINANCE LTD", -500000, "emi"},
        {"ACH D- CITY FINANCE LTD", 500000, ""},
        {"ACH D- BAJAJ FINANCE LTD", -100, "emi"},
        {"NEFT CR-INTEREST", 100, "interest"},
        {"INTEREST", -100, ""},
        {"SMS ALERT CHG", -1500, "charges"},
        {"LOAN DISB 12345", 100, "loan"},
        {"CASH DEPOSIT BY SELF", 100, "cash"},
        {"CASHBACK", 100, ""},
        {"UPI/123/PAYTM", -100, "upi"},
        {"PAID VIA BHIM", -100, "upi"},
        {"ramesh@ybl", 100, "upi"},
        // A keyword inside a party's name is no keyword.
        {"UPI/DR/612345678901/ARUNACHALAM PILLAI/IOBA/arunpillai@okhdfcbank/NA", -100, "upi"},
        {"UPI/DR/612345678902/KAMCO TRADERS/SBIN/kamco@oksbi/NA", -100, "upi"},
        {"UPI/DR/612345678903/SELVAM/SBIN/selvam@oksbi/MYSELF", -100, "upi"},
        {"NACH DR NACH8265739838 BAJAJ FINANCE LTD", -100, "emi"},
        {"CHRG: SMS ALERT QTR", -100, "charges"},
    };
    // EXPECT with the narration and amount in the message lets one run list all the failing cases.
    for (const Case& c : cases)
        EXPECT_EQ(bank::classify_narration(row(20260401, c.narration, c.amount)), c.cls)
            << c.narration << " " << c.amount;
}

TEST(BankNarration, ReferencesNamesAndKeys)
{
    bank::Ref ref;
    // The fields of ref are read right below, so a failed parse has to end the test here.
    ASSERT_TRUE(bank::parse_upi_ref(blue_hill, ref));
    EXPECT_EQ(ref.name, "BLUE HILL STORES");
    EXPECT_EQ(ref.bank, "XYZB");
    EXPECT_EQ(ref.id, "bluehill.st");
    EXPECT_EQ(bank::narration_party_name(blue_hill), "Blue Hill Stores");
    // Where the narration has a UPI id, that id is the key and not the name, so another spelling
    // of the name would leave the key as it is.
    EXPECT_EQ(bank::counterparty_key(blue_hill), "bluehill.st");
    // Empty for this slashed reference, whose id parse_upi_ref reads; the loose address in free
    // text further down is found.
    EXPECT_EQ(bank::narration_upi_id(blue_hill), "");

    const std::string neft = "NEFT/N123456789/SBIN-XXXXXXX1234-Blue Hill Stores";
    // Without a UPI id the key is the name in lower case and the last four digits of the masked
    // account: XXXXXXX1234 gives xx1234.
    EXPECT_EQ(bank::counterparty_key(neft), "blue hill stores xx1234");
    EXPECT_EQ(bank::narration_party_name(neft), "Blue Hill Stores");
    // Letter case must not change the key, because remembered rules are looked up by it.
    EXPECT_EQ(bank::counterparty_key("neft/n123456789/sbin-xxxxxxx1234-blue hill stores"),
              "blue hill stores xx1234");
    EXPECT_EQ(bank::counterparty_key("upi/cr/55/asha/HDFC/asha.k@okhdfc/x"), "asha.k");

    // Cash withdrawals and the bank's own interest name no party, so no ledger can be named after
    // them.
    EXPECT_EQ(bank::narration_party_name("ATM WDL MG ROAD"), "");
    EXPECT_EQ(bank::narration_party_name("Interest Credit"), "");
    EXPECT_EQ(bank::narration_party_name("TO TRANSFER-GREEN VALLEY FARMS-REF"), "Green Valley Farms");

    // The address begins after the hyphen, so shop- is dropped. Its handle @ybl stays, unlike the
    // id taken from a slashed reference.
    EXPECT_EQ(bank::counterparty_key("PAID TO shop-ram.k@ybl"), "ram.k@ybl");
    EXPECT_EQ(bank::narration_upi_id("PAID TO shop-ram.k@ybl"), "ram.k@ybl");
    EXPECT_EQ(bank::counterparty_key("TRANSFER TO 9000000001"), "9000000001");
    // With no id or number to use, the key is made of the words left once fillers such as BY,
    // TRANSFER, FROM, MONTHLY's neighbour OF and the like are gone.
    EXPECT_EQ(bank::counterparty_key("BY TRANSFER FROM MONTHLY RENT OF SHOP"), "monthly rent shop");

    // The +91 prefix is cut off, leaving ten digits. A longer run is not shortened to fit: the
    // twelve digits here and the eleven below give nothing.
    EXPECT_EQ(bank::mobile_numbers("CALL 9000000001 OR +919000000002, 123456789012"),
              (std::vector<std::string>{"9000000001", "9000000002"}));
    EXPECT_TRUE(bank::mobile_numbers("90000000011").empty());
}

TEST(BankLedgers, BankLedgerBalanceAndTypes)
{
    Fixture f;
    Books& b = f.co.books();
    const int64_t sbi = f.co.ledger("State Bank of India", "Bank Accounts");
    // The star copies the ledger, so the change is made on the copy and reaches the books through
    // save_ledger.
    Ledger hdfc = *b.ledger_by_id(f.co.ledger("HDFC Current", "Bank Accounts"));
    hdfc.bank_acno = "50100001234";
    b.save_ledger(hdfc);

    bank::Statement st;
    st.bank = "State Bank";
    st.account = "XXXXXX1234";
    // The end of the account number outranks the bank's name: 1234 fits 50100001234, although the
    // statement says State Bank.
    EXPECT_EQ(bank::find_bank_ledger(b, st), hdfc.id);
    st.account = "XX12";
    // The visible digits 12 are not the end of 50100001234, so the name decides, and State Bank
    // finds State Bank of India.
    EXPECT_EQ(bank::find_bank_ledger(b, st), sbi);
    st.bank = "";
    // With no name and no fitting number the answer is the fixture's own bank ledger, made before
    // the other two.
    EXPECT_EQ(bank::find_bank_ledger(b, st), f.bank);

    // Cash on the other side makes a Contra whatever the group of the fallback would give;
    // otherwise the sign decides, and zero counts as money out.
    EXPECT_EQ(bank::voucher_type_for(b, f.cash, 500), "Contra");
    EXPECT_EQ(bank::voucher_type_for(b, f.suspense, 500), "Receipt");
    EXPECT_EQ(bank::voucher_type_for(b, f.suspense, 0), "Payment");

    st.opening = 1000;
    st.rows = {row(20260405, "A", 500), row(20260406, "B", -200)};
    // The sum would be 1500 - 200 = 1300, while the row prints 1400. The last check below expects
    // 1400, so a printed balance outranks the running sum.
    st.rows[1].has_balance = true;
    st.rows[1].balance = 1400;
    EXPECT_EQ(bank::balance_before(st, 20260401), 1000);
    // Rows of the asked day itself are not counted: before 6 April stands 1000 + 500 = 1500.
    EXPECT_EQ(bank::balance_before(st, 20260406), 1500);
    EXPECT_EQ(bank::balance_before(st, 20260430), 1400);
}

TEST(BankMatching, AlreadyInTheBooksAnswersOneRowPerEntry)
{
    Fixture f;
    const int64_t party = f.co.ledger("Asha Traders", "Sundry Debtors");
    Voucher v;
    v.vtype = f.co.books().vtype_by_name("Receipt")->id;
    v.date = 20260405;
    // A positive amount is a debit and a negative one a credit, and the two lines sum to zero. For
    // the bank ledger a debit is money in, the same sign as in the statement row.
    v.entries = {Entry{0, f.bank, 50000, {}, {}, {}}, Entry{0, party, -50000, {}, {}, {}}};
    save_voucher(f.co.books(), v);
    // Two equal rows face a single voucher in the books, and the third row lies outside the period
    // asked for below.
    const bank::Statement st = statement({row(20260405, "BY CLEARING", 50000), row(20260405, "BY CLEARING", 50000),
                                          row(20260520, "OUTSIDE", 100)});
    const bank::MatchResult r =
        bank::match_statement_rows(f.co.books(), st, f.bank, 20260401, 20260430, f.suspense, f.suspense);
    // The May row is dropped altogether, not just left out, so two matches remain.
    ASSERT_EQ(r.matches.size(), 2u);
    // The first row uses up the one booked entry. The second has none left to answer it and stays
    // included, so two true deposits of the same day and amount are not taken for one.
    EXPECT_FALSE(r.matches[0].include);
    EXPECT_EQ(r.matches[0].status, "already in the books");
    EXPECT_TRUE(r.matches[1].include);
    EXPECT_EQ(r.matches[1].status, "");
    // A row that is left out still gets its fallback ledger and voucher type.
    EXPECT_EQ(r.matches[0].ledger, f.suspense);
    EXPECT_EQ(r.matches[0].vtype, "Receipt");
    // This is the balance before the period begins, so the voucher of 5 April is not in it.
    EXPECT_EQ(r.books_balance, 0);

    bank::Statement later = st;
    later.opening = 7000;
    const bank::MatchResult after =
        bank::match_statement_rows(f.co.books(), later, f.bank, 20260410, 20260430, f.suspense, f.suspense);
    // The period now starts on 10 April, after the voucher, so its 50000 counts. The statement's
    // side is its opening of 7000 and both rows of 5 April: 7000 + 2 * 50000 = 107000.
    EXPECT_EQ(after.books_balance, 50000);
    EXPECT_EQ(after.statement_balance, 7000 + 100000);
}

TEST(BankMatching, StepsAndReasons)
{
    Fixture f;
    Books& b = f.co.books();
    // Rama stands as a word in the first narration, yet that row is expected at the fallback with
    // no reason, while Green Valley Farms is found by its name.
    const int64_t rama = f.co.ledger("Rama", "Sundry Creditors");
    const int64_t green = f.co.ledger("Green Valley Farms", "Sundry Creditors");
    Ledger upi = *b.ledger_by_id(f.co.ledger("Kiran Stores", "Sundry Debtors"));
    // Stored with its handle; the reason expected below shows the id alone, kiran.k.
    upi.upi = "kiran.k@okaxis";
    b.save_ledger(upi);
    Ledger acct = *b.ledger_by_id(f.co.ledger("Mohan Supplies", "Sundry Creditors"));
    // The same number is to be found both in full and by its last four digits, 9012, in a masked
    // account.
    acct.bank_acno = "123456789012";
    acct.phone = "9876543210";
    b.save_ledger(acct);
    const bank::Statement st = statement({
        row(20260402, "PAID RAMA FOR GOODS", -10000),
        row(20260403, "NEFT TO GREEN VALLEY FARMS", -20000),
        row(20260404, "UPI/CR/9/KIRAN/HDFC/kiran.k@okaxis/x", 30000),
        row(20260405, "TRF TO 123456789012", -40000),
        row(20260406, "TRF TO A/C XXXX9012", -50000),
        row(20260407, "CALL 9876543210", -60000),
        row(20260408, "ATM WDL MG ROAD", -70000),
        row(20260409, "PAYMENT TO CITY FINANCE", -100001),
    });
    bank::MatchOptions o;
    // The last row is 100001, one over this limit, so it gets no ledger of its own and no proposal
    // either.
    o.big = 100000;
    const bank::MatchResult r =
        bank::match_statement_rows(b, st, f.bank, 20260401, 20260430, f.suspense, f.suspense, o);
    ASSERT_EQ(r.matches.size(), 8u);
    // Listed in the order of the rows. Each reason that isn't empty tells what the match rests on,
    // and for ids, accounts and phones it quotes the value found; an empty reason marks a row left
    // at the fallback.
    struct Want {
        int64_t ledger;
        const char* reason;
    } want[] = {{f.suspense, ""},          {green, "name"},
                {upi.id, "UPI kiran.k"},    {acct.id, "A/c 123456789012"},
                {acct.id, "A/c ...9012"},   {acct.id, "phone 9876543210"},
                {f.cash, "cash"},           {f.suspense, ""}};
    for (size_t i = 0; i < r.matches.size(); ++i) {
        EXPECT_EQ(r.matches[i].ledger, want[i].ledger) << i;
        EXPECT_EQ(r.matches[i].reason, want[i].reason) << i;
    }
    EXPECT_NE(r.matches[0].ledger, rama);
    // An ATM withdrawal moves money between the bank and cash, both the company's own, so it is
    // neither a Payment nor a Receipt.
    EXPECT_EQ(r.matches[6].vtype, "Contra");
    EXPECT_TRUE(r.matches[7].proposed.name.empty());
}

TEST(BankMatching, ProposalsWriteNothingUntilTheSave)
{
    Fixture f;
    Books& b = f.co.books();
    const int64_t before = f.ledgers();
    // Joins every key and value of meta into one text, so a changed setting would show too, not
    // just a new ledger.
    const std::string meta_before = f.co.text("SELECT group_concat(k||v) FROM meta");
    const bank::Statement st = statement({
        row(20260402, blue_hill, -150000),
        row(20260403, "UPI/DR/418/BLUE HILL STORES/XYZB/bluehill.st@okaxis/pay", -25000),
        row(20260404, "SMS ALERT CHG", -1500),
        row(20260405, "ACH D- CITY FINANCE LTD", -500000),
        row(20260406, "SB INT CREDITED", 1234),
    });
    // Passing options, even default ones, is what brings proposals: the same UPI narration matched
    // without them in AssignNewPartyAndUpiParties stays at the fallback with an empty reason.
    bank::MatchResult r =
        bank::match_statement_rows(b, st, f.bank, 20260401, 20260430, f.suspense, f.suspense, bank::MatchOptions{});
    EXPECT_EQ(f.ledgers(), before);
    EXPECT_EQ(f.co.text("SELECT group_concat(k||v) FROM meta"), meta_before);
    // The (new) marks a ledger that is still only a proposal inside the match; the counts above
    // show that nothing is stored yet.
    const char* shown[] = {"Blue Hill Stores (new)", "Blue Hill Stores (new)", "Bank Charges (new)",
                           "Loan Account (new)", "Bank Interest (new)"};
    const char* reasons[] = {"new ledger", "new ledger", "bank charges", "EMI", "interest"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(bank::match_ledger_text(b, r.matches[i]), shown[i]) << i;
        EXPECT_EQ(r.matches[i].reason, reasons[i]) << i;
    }
    // The id is kept on the proposal without its handle. The row is money out, so the party is put
    // among the creditors.
    EXPECT_EQ(r.matches[0].proposed.upi, "bluehill.st");
    EXPECT_EQ(r.matches[0].proposed.group, "Sundry Creditors");

    {
        Tx tx(b.db);
        // Five rows need four ledgers, because both Blue Hill rows share one id and so one
        // proposal. The call has to come before statement_vouchers, which refuses an included row
        // that has no ledger.
        EXPECT_EQ(bank::make_proposed_ledgers(b, r), 4);
        for (Voucher& v : bank::statement_vouchers(b, r)) save_voucher(b, v);
        tx.commit();
    }
    EXPECT_EQ(f.ledgers(), before + 4);
    // Both rows now hold the id of the one ledger made for them.
    EXPECT_EQ(r.matches[0].ledger, r.matches[1].ledger);
    EXPECT_EQ(f.co.text("SELECT g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Loan Account'"),
              "Loans (Liability)");
    EXPECT_EQ(f.co.scalar("SELECT COUNT(*) FROM vouchers"), 5);
    // The debits and credits of the five vouchers cancel out. The bank's lines alone carry the
    // movement of the statement, -675266.
    EXPECT_EQ(f.co.scalar("SELECT SUM(amount) FROM entries"), 0);
    EXPECT_EQ(f.co.scalar("SELECT SUM(amount) FROM entries WHERE ledger=" + std::to_string(f.bank)),
              -150000 - 25000 - 1500 - 500000 + 1234);
}

TEST(BankMatching, BigRowsGoStraightToTheFallback)
{
    Fixture f;
    // The two ledgers at the end of the call are the fallbacks, money in first and money out last.
    // A ledger of its own for money out shows that these rows take the last one.
    const int64_t out = f.co.ledger("Unmatched Out", "Suspense A/c");
    const int64_t before = f.ledgers();
    // The limit itself still counts as small: 100000 is matched as EMI, 100001 is not looked at
    // for EMI or UPI.
    const bank::Statement st = statement({row(20260402, "ACH D- CITY FINANCE LTD", -100001),
                                          row(20260403, blue_hill, -100001),
                                          row(20260404, "ACH D- CITY FINANCE LTD", -100000)});
    bank::MatchOptions o;
    o.big = 100000;
    // The limit goes before the UPI handling, so the outcome must be the same in both modes.
    for (const char* mode : {"each", "common"}) {
        o.upi_mode = mode;
        const bank::MatchResult r =
            bank::match_statement_rows(f.co.books(), st, f.bank, 20260401, 20260430, f.suspense, out, o);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(r.matches[i].ledger, out) << mode << i;
            EXPECT_EQ(r.matches[i].reason, "") << mode << i;
            EXPECT_TRUE(r.matches[i].proposed.name.empty()) << mode << i;
        }
        EXPECT_EQ(r.matches[2].reason, "EMI");
    }
    EXPECT_EQ(f.ledgers(), before);
}

TEST(BankVouchers, LinesTypesAndMissingLedger)
{
    Fixture f;
    Books& b = f.co.books();
    const int64_t party = f.co.ledger("Asha Traders", "Sundry Debtors");
    bank::MatchResult r;
    // The result is put together by hand, so this test depends on the vouchers alone and not on
    // the matcher.
    r.bank_ledger = f.bank;
    bank::Match in;
    in.row = row(20260405, "BY ASHA", 50000);
    in.row.reference = "CHQ 11";
    in.ledger = party;
    in.vtype = "Receipt";
    bank::Match wd;
    wd.row = row(20260406, "ATM", -50000);
    wd.ledger = f.cash;
    wd.vtype = "Contra";
    // It has neither a ledger nor a date. Being left out, it is passed over before that matters;
    // an included row without a ledger throws, as at the end of this test.
    bank::Match left;
    left.include = false;
    r.matches = {in, wd, left};
    const std::vector<Voucher> v = bank::statement_vouchers(b, r);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(b.vtype_by_id(v[0].vtype)->name, "Receipt");
    EXPECT_EQ(v[0].ref_no, "CHQ 11");
    EXPECT_EQ(v[0].party, party);
    // The debit line comes first. Money in debits the bank, so the bank leads; for the withdrawal
    // below cash is debited and leads, with the bank after it.
    EXPECT_EQ(v[0].entries[0].ledger, f.bank);
    EXPECT_EQ(v[0].entries[0].amount, 50000);
    EXPECT_EQ(v[0].entries[1].amount, -50000);
    EXPECT_EQ(b.vtype_by_id(v[1].vtype)->name, "Contra");
    EXPECT_EQ(v[1].entries[0].ledger, f.cash);
    EXPECT_EQ(v[1].entries[0].amount, 50000);

    // Included by default and without a ledger, so the whole call throws, although the rows before
    // it are complete.
    bank::Match none;
    none.row = row(20240405, "X", -123400);
    r.matches.push_back(none);
    try {
        bank::statement_vouchers(b, r);
        // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message gives the date in words and the amount without its sign, so the user can
        // find the row: -123400 reads 1,234.00.
        EXPECT_STREQ(e.what(), "Row of 5-Apr-24 (1,234.00) has no ledger");
    }
}

TEST(BankChoices, AssignNewPartyAndUpiParties)
{
    Fixture f;
    Books& b = f.co.books();
    const bank::Statement st = statement({
        row(20260402, blue_hill, -150000),
        row(20260403, "CASH", -100),
        row(20260404, "UPI/DR/418/BLUE HILL STORES/XYZB/bluehill.st@okaxis/pay", -25000),
        row(20260405, "UPI/CR/9/ASHA K/HDFC/asha.k@okhdfc/x 9000000001", 700),
    });
    bank::MatchResult r = bank::match_statement_rows(b, st, f.bank, 20260401, 20260430, f.suspense, f.suspense);
    // Row 0 belongs to another party, so choosing a ledger for row 1 must leave its reason empty.
    bank::assign_match_ledger(b, r, 1, f.cash, true);
    EXPECT_EQ(r.matches[1].reason, "chosen");
    EXPECT_EQ(r.matches[1].vtype, "Contra");
    EXPECT_EQ(r.matches[0].reason, "");

    const int64_t before = f.ledgers();
    // The result counts ledgers made, not rows: three UPI rows make two, as rows 0 and 2 share an
    // id. Unlike proposals they are written at once, as the next line shows.
    EXPECT_EQ(bank::upi_parties_for_all(b, r), 2);
    EXPECT_EQ(f.ledgers(), before + 2);
    EXPECT_EQ(r.matches[0].ledger, r.matches[2].ledger);
    EXPECT_EQ(r.matches[0].reason, "new ledger");
    EXPECT_EQ(r.matches[2].reason, "new ledger");
    const Ledger* asha = b.ledger_by_id(r.matches[3].ledger);
    // The pointer is used below, so a missing ledger must end the test here.
    ASSERT_TRUE(asha);
    EXPECT_EQ(asha->name, "Asha K");
    EXPECT_EQ(asha->upi, "asha.k");
    // The number comes from the remark at the end of the narration.
    EXPECT_EQ(asha->phone, "9000000001");
    EXPECT_EQ(asha->reg_type, "Consumer");
    // The first row of a party decides its group: money in makes a debtor, money out a creditor.
    EXPECT_TRUE(b.ledger_is_under(asha->id, "Sundry Debtors"));
    EXPECT_TRUE(b.ledger_is_under(r.matches[0].ledger, "Sundry Creditors"));

    try {
        // The narration of row 1 is just CASH and the typed name is empty, so there is nothing to
        // name a ledger by.
        bank::new_party_for_row(b, r, 1, "");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No name found in this row: type one (Alt+C)");
    }
}

TEST(BankRules, RememberedRulesAreCleanWholeLines)
{
    Fixture f;
    Books& b = f.co.books();
    const int64_t odd = f.co.ledger("Odd Name", "Sundry Creditors");
    // Rules are stored as key, TAB, ledger name, line feed. A TAB or line feed inside an id would
    // split its line, so each has to become a blank in the key.
    const bank::Statement st = statement({row(20260402, "UPI/DR/1/Z/XYZB/ab\tcd\nef@x/p", -100),
                                          row(20260403, "PAID TO RENT MASTER", -100)});
    bank::MatchResult r = bank::match_statement_rows(b, st, f.bank, 20260401, 20260430, f.suspense, f.suspense);
    bank::assign_match_ledger(b, r, 0, odd, false);
    bank::assign_match_ledger(b, r, 1, odd, false);
    // A name holding a TAB and line feed, as a damaged store could give.
    b.meta_set("bank_rules", "zzzz\tOdd\tName\n");
    bank::remember_bank_rules(b, r);
    const std::string text = b.meta_get("bank_rules", "");
    // The new rules stand before the old ones. In the old line the first TAB ends the key, and the
    // second, inside the name, turns into a blank.
    EXPECT_EQ(text, "ab cd ef\tOdd Name\nrent master\tOdd Name\nzzzz\tOdd Name\n");

    // Next time the rule finds the ledger.
    bank::MatchResult again =
        bank::match_statement_rows(b, st, f.bank, 20260401, 20260430, f.suspense, f.suspense);
    // The name Odd Name occurs nowhere in the narration, so the rule alone can have led here.
    EXPECT_EQ(again.matches[1].ledger, odd);
    EXPECT_EQ(again.matches[1].reason, "remembered");
    // A rule whose ledger is gone is passed over for the next of its key.
    b.meta_set("bank_rules", "rent master\tNo Such Ledger\nrent master\tOdd Name\n");
    again = bank::match_statement_rows(b, st, f.bank, 20260401, 20260430, f.suspense, f.suspense);
    EXPECT_EQ(again.matches[1].ledger, odd);
    EXPECT_EQ(again.matches[1].reason, "remembered");

    // Past the limit whole lines go, rules of deleted ledgers first.
    std::string big;
    for (int i = 0; i < 8000; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "key%06d", i);
        big += std::string(key) + "\t" + (i % 2 ? "Gone Ledger Name Padding" : "Odd Name") + "\n";
    }
    ASSERT_GT(big.size(), 200000u);
    b.meta_set("bank_rules", big);
    // The two new rules add 39 bytes, which makes 216039, so at least 459 of the 35-byte Gone
    // lines have to go to get within the limit.
    bank::remember_bank_rules(b, r);
    const std::string kept = b.meta_get("bank_rules", "");
    EXPECT_LE(kept.size(), 200000u);
    EXPECT_EQ(kept.back(), '\n');
    // Of the rules whose ledger is gone the first in the text is dropped and the last one stays,
    // so the cut stops once the text fits.
    EXPECT_EQ(kept.find("key000001\t"), std::string::npos);
    EXPECT_NE(kept.find("key007999\tGone Ledger Name Padding\n"), std::string::npos);
    size_t odd_kept = 0, lines = 0;
    // Each step jumps to just behind the next line feed. The closing one, checked above, brings at
    // to the size and ends the loop.
    for (size_t at = 0; at < kept.size(); at = kept.find('\n', at) + 1) ++lines;
    for (const auto& [key, name] : bank::load_bank_rules(b)) odd_kept += name == "Odd Name";
    // All 4000 rules of the living ledger survive, and the two just remembered with them.
    EXPECT_EQ(odd_kept, 4000u + 2u);
    // Each line that was kept must load as a rule, so none was cut in the middle.
    EXPECT_EQ(bank::load_bank_rules(b).size(), lines);
}

TEST(BankAnalysis, SumsAndRepeatingPayments)
{
    bank::MatchResult r;
    // No ledger or voucher type is set: the analysis is given nothing but the row, its reason and
    // whether it is included.
    auto add = [&](int date, const char* narration, int64_t amount, const char* reason, bool include = true) {
        bank::Match m;
        m.row = row(date, narration, amount);
        m.reason = reason;
        m.include = include;
        r.matches.push_back(m);
    };
    add(20260405, "RENT TO SHARMA ESTATES", -1500000, "name");
    add(20260505, "RENT TO SHARMA ESTATES", -1500000, "name");
    add(20260605, "RENT TO SHARMA ESTATES", -1500000, "name");
    // A second payment in June, 0.50 higher. It must neither count as a fourth month nor change
    // the amount reported.
    add(20260606, "RENT TO SHARMA ESTATES", -1500050, "name");
    add(20260410, "SMS ALERT CHG", -1500, "bank charges");
    add(20260411, "ATM WDL", -100000, "cash");
    // Cash drawn in two months is summed in cash_out but not listed as a repeating payment.
    add(20260511, "ATM WDL", -100000, "cash");
    add(20260412, blue_hill.c_str(), -5000, "");
    add(20260413, "SB INT", 2000, "interest");
    // Left out, so the charges stay at 1500 and one row, not 3000 and two.
    add(20260414, "SMS ALERT CHG", -1500, "bank charges", false);
    const bank::Analysis a = bank::analyse_matches(r);
    EXPECT_EQ(a.charges, 1500);
    EXPECT_EQ(a.charges_count, 1);
    EXPECT_EQ(a.interest, 2000);
    EXPECT_EQ(a.cash_out, 200000);
    EXPECT_EQ(a.upi_out, 5000);
    EXPECT_EQ(a.upi_count, 1);
    // An empty reason marks a row as unmatched. The UPI row is counted here as well as in upi_out,
    // so the sums overlap and do not add up to the statement.
    EXPECT_EQ(a.unmatched, 5000);
    EXPECT_EQ(a.unmatched_count, 1);
    EXPECT_EQ(a.recurring, (std::vector<std::string>{"rent sharma estates: 15,000.00 in 3 months"}));
}

// A row whose money in or out the statement does not tell is shown, left out,
// until the user chooses; the vouchers refuse it while it is undecided.
TEST(BankMatching, UndecidedRowsWaitForTheUser)
{
    Fixture f;
    bank::Statement st = statement({row(20260402, "CHQ DEPOSIT", 10000), row(20260403, "RENT", -5000)});
    // The amount stays a plain positive 10000 meanwhile; its sign means nothing until a direction
    // is set.
    st.rows[0].undecided = true;
    st.rows[0].note = "money in or out could not be read - check it";
    bank::MatchResult r = bank::match_statement_rows(f.co.books(), st, f.bank, 20260401, 20260430, f.suspense, f.suspense);
    ASSERT_EQ(r.matches.size(), 2u);
    EXPECT_FALSE(r.matches[0].include);
    EXPECT_EQ(r.matches[0].status, bank::undecided_status);
    EXPECT_TRUE(r.matches[1].include);
    EXPECT_EQ(bank::statement_vouchers(f.co.books(), r).size(), 1u);

    // Including the row is not enough: its sign is still open, and a voucher made now could book
    // it on the wrong side.
    r.matches[0].include = true;
    EXPECT_THROW(bank::statement_vouchers(f.co.books(), r), std::runtime_error);
    // One call settles the whole row: -1 turns the amount negative, undecided and the note are
    // cleared, and the voucher type follows the new sign.
    bank::set_row_direction(f.co.books(), r, 0, -1);
    EXPECT_TRUE(r.matches[0].include);
    EXPECT_FALSE(r.matches[0].row.undecided);
    EXPECT_EQ(r.matches[0].row.amount, -10000);
    EXPECT_EQ(r.matches[0].row.note, "");
    EXPECT_EQ(r.matches[0].vtype, "Payment");
    const std::vector<Voucher> v = bank::statement_vouchers(f.co.books(), r);
    ASSERT_EQ(v.size(), 2u);
    // Now money out, so the bank is credited and stands on the second line.
    EXPECT_EQ(v[0].entries[1].ledger, f.bank);
    EXPECT_EQ(v[0].entries[1].amount, -10000);
}

// A blank the reader guessed where a line broke ("NARESH PAT" | "IL") never
// names a party ledger: the row goes to the common UPI ledger, in the proposals
// and in "Ledgers for all UPI ids"; a guess outside the name changes nothing.
TEST(BankMatching, NoPartyNamedByAGuessedBlank)
{
    Fixture f;
    Books& b = f.co.books();
    bank::Row guessed = row(20260402, "UPI/CR/5732/NARESH PAT IL/PUNB/nareshpatil30@paytm/Sent", 671100);
    // The guess lies inside the name field, where the true name may be one word.
    guessed.guessed_blanks = {"PAT IL"};
    bank::Row remark = row(20260403, "UPI/CR/5733/ASHA K/HDFC/asha.k@okhdfc/Sent using Pay tm", 700);
    // This guess lies in the remark after the id, so the name ASHA K can still be used.
    remark.guessed_blanks = {"Pay tm"};
    const bank::Statement st = statement({guessed, remark});
    EXPECT_TRUE(bank::party_name_guessed(guessed));
    EXPECT_FALSE(bank::party_name_guessed(remark));
    bank::MatchOptions o;
    o.upi_mode = "each";
    const bank::MatchResult each = bank::match_statement_rows(b, st, f.bank, 20260401, 20260430, f.suspense, f.suspense, o);
    // Even in the mode that gives each UPI party a ledger, the guessed name falls back to the
    // common one.
    EXPECT_EQ(each.matches[0].reason, "UPI (common)");
    EXPECT_NE(bank::match_ledger_text(b, each.matches[0]), "Naresh Pat Il (new)");
    EXPECT_EQ(bank::match_ledger_text(b, each.matches[1]), "Asha K (new)");

    bank::MatchResult none = bank::match_statement_rows(b, st, f.bank, 20260401, 20260430, f.suspense, f.suspense);
    // Of two UPI rows one gets a ledger; the row with the guessed name keeps its empty reason.
    EXPECT_EQ(bank::upi_parties_for_all(b, none), 1);
    EXPECT_EQ(none.matches[0].reason, "");
    EXPECT_FALSE(b.ledger_by_name("Naresh Pat Il"));
    EXPECT_TRUE(b.ledger_by_name("Asha K"));
}
