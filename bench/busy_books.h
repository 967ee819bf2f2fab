// The busy year the report benchmarks share: sales and purchases with two stock lines
// each, receipts, payments, expenses and contras among many stock items (valued by every
// method, each with an opening) and about 650 ledgers, written straight into a company's
// tables with a fixed seed, so every run lays down the same books. The ledgers' openings
// and, when asked, every voucher's postings come back for checking against another tool.
#pragma once
#include "bench/bench_kit.h"
#include "core/books.h"
#include "tests/kit/company.h"
#include "util/dates.h"
#include "util/money.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchkit {

// Fills a company's tables by direct inserts while keeping the same openings and postings in
// memory, then writes those out as a journal, so both sides can be compared figure by figure.
// Amounts are whole paise with debit positive, and each voucher's postings add up to nil.
// make_busy_books has to run first: write_ledger_journal finds the ledgers by the names made there
// and takes its openings and vouchers. kept_busy_company runs the two in that order and copies the
// result to disk, reusing it on later calls.
struct BusyPosting {
    int64_t ledger;
    int64_t amount; // paise, debit positive
};

// The date is a yyyymmdd integer, and the postings stand in the order of the entries' seq.
struct BusyVoucher {
    int32_t date;
    std::vector<BusyPosting> postings;
};

struct BusyBooks {
    // Ledger ids, not balances.
    int64_t cash = 0, bank = 0;
    int64_t inv_lines = 0;
    std::map<int64_t, int64_t> openings; // ledger -> its opening in paise, where not nil
};

// Each random draw depends on the ones before it, so adding, dropping or reordering a call to rng
// changes all the books that follow. Vouchers need item_count to be at least 1, because stock
// lines index into items and rates.
inline BusyBooks make_busy_books(kit::Company& co, int voucher_count, int item_count,
                                 std::vector<BusyVoucher>* journal = nullptr)
{
    constexpr int32_t kFrom = 20260401;
    constexpr int32_t kTo = 20270331;
    Books& b = co.books();
    Lcg rng;

    BusyBooks out;
    auto add_ledger = [&](const std::string& name, const char* group, int64_t opening) {
        const int64_t id = co.ledger(name, group, opening);
        if (opening != 0) out.openings[id] = opening;
        return id;
    };
    std::vector<int64_t> customers, suppliers, expenses;
    int64_t opening_sum = 0;
    for (int i = 0; i < 500; ++i) {
        // From 1,000.00 to 50,999.99 rupees, in paise; suppliers get the same range as credits.
        const int64_t o = 100000 + rng.below(5000000);
        opening_sum += o;
        customers.push_back(add_ledger("Customer " + std::to_string(i), "Sundry Debtors", o));
    }
    for (int i = 0; i < 100; ++i) {
        const int64_t o = -(100000 + rng.below(5000000));
        opening_sum += o;
        suppliers.push_back(add_ledger("Supplier " + std::to_string(i), "Sundry Creditors", o));
    }
    for (int i = 0; i < 40; ++i)
        expenses.push_back(add_ledger("Expense " + std::to_string(i), i < 30 ? "Indirect Expenses" : "Direct Expenses", 0));
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t bank = add_ledger("City Bank", "Bank Accounts", 50000000);
    opening_sum += 50000000;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t purchase = b.ledger_by_name("Purchase")->id;
    // The owner's capital takes the opposite of all other openings, so the opening balances add up
    // to nil.
    add_ledger("Owner", "Capital Account", -opening_sum);

    std::vector<int64_t> items;
    std::vector<double> rates;
    const int64_t godown = b.godowns.front().id;
    {
        Tx tx(b.db);
        Stmt item(b.db, "INSERT INTO items(name,unit,valuation,kind,gst_app) VALUES(?,0,?,'Goods',1)");
        Stmt open(b.db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,'',?,?,?)");
        // Avg. Cost stands twice, so half the items use it and a quarter each use the other two.
        const char* methods[] = {"Avg. Cost", "FIFO", "Avg. Cost", "Last Purchase Cost"};
        for (int i = 0; i < item_count; ++i) {
            item.bind_text("Item " + std::to_string(i)).bind_text(methods[i % 4]);
            item.run();
            const int64_t id = b.db.last_insert_id();
            const double rate = 10 + rng.below(990);
            open.bind_int(id).bind_int(godown).bind_double(200).bind_double(rate).bind_int(to_paise(200 * rate));
            open.run();
            // items and rates run in parallel: the same index gives an item's id and its opening
            // rate.
            items.push_back(id);
            rates.push_back(rate);
        }
        tx.commit();
    }
    // The items went in by SQL, so the masters are loaded again before the vouchers are written.
    b.load_masters();

    // Vouchers are appended, and write_ledger_journal numbers them by position, so the vector
    // should come in empty for V1 to match voucher number 1.
    if (journal) journal->reserve(static_cast<size_t>(voucher_count));
    int64_t inv_lines = 0;
    {
        Tx tx(b.db);
        Stmt vch(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting) VALUES(?,?,?,?,1)");
        Stmt ent(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
        Stmt inv(b.db, "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,amount,tracking_no) "
                       "VALUES(?,?,?,?,?,'',?,?,?,'')");
        auto type_id = [&](const char* name) { return b.vtype_by_name(name)->id; };
        const int64_t t_sales = type_id("Sales"), t_purchase = type_id("Purchase"), t_receipt = type_id("Receipt"),
                      t_payment = type_id("Payment"), t_contra = type_id("Contra");
        struct Line {
            int64_t item;
            double qty;
            double rate;
            int64_t amount;
        };
        for (int i = 0; i < voucher_count; ++i) {
            // Spreads the vouchers evenly in date order over day offsets 0 to 364: with 730
            // vouchers, i = 729 gives 729 * 365 / 730 = 364, the last day. The product is 64-bit
            // because i * 365 would overflow 32 bits beyond about 5.8 million vouchers.
            const int32_t date = add_days(kFrom, static_cast<int>(int64_t(i) * 365 / voucher_count));
            // Out of 100: 35 sales, 25 purchases, 15 receipts, 10 supplier payments, 10 expense
            // payments and 5 contras.
            const int kind = rng.below(100);
            std::vector<std::pair<int64_t, int64_t>> postings;
            // The defaults serve the branches that don't set them: both payment kinds keep
            // t_payment, and expenses and contras keep party 0.
            int64_t vtype = t_payment, party = 0;
            std::vector<Line> lines;
            if (kind < 60) {
                const bool sale = kind < 35;
                for (int l = 0; l < 2; ++l) {
                    const int k = rng.below(item_count);
                    // Sales take 1 to 6 units and purchases 5 to 24, so 100 vouchers bring in
                    // about 725 units and send out about 245, and stock grows on the whole. Both
                    // lines may pick the same item.
                    const double qty = sale ? 1 + rng.below(6) : 5 + rng.below(20);
                    // Sales are marked up by a quarter: an item at 250 sells at 312.50, and 3 of
                    // them make 937.50 rupees.
                    const double rate = rates[static_cast<size_t>(k)] * (sale ? 1.25 : 1.0);
                    lines.push_back({items[static_cast<size_t>(k)], qty, rate, to_paise(qty * rate)});
                }
                int64_t amount = 0;
                // Adding the lines after each is turned into paise makes the ledger entry equal
                // its stock lines exactly.
                for (const Line& l : lines) amount += l.amount;
                if (sale) {
                    vtype = t_sales;
                    party = customers[static_cast<size_t>(rng.below(500))];
                    postings = {{party, amount}, {sales, -amount}};
                } else {
                    vtype = t_purchase;
                    party = suppliers[static_cast<size_t>(rng.below(100))];
                    postings = {{purchase, amount}, {party, -amount}};
                }
            } else {
                const int64_t amount = 10000 + rng.below(2000000);
                if (kind < 75) {
                    vtype = t_receipt;
                    party = customers[static_cast<size_t>(rng.below(500))];
                    postings = {{bank, amount}, {party, -amount}};
                } else if (kind < 85) {
                    party = suppliers[static_cast<size_t>(rng.below(100))];
                    postings = {{party, amount}, {bank, -amount}};
                } else if (kind < 95) {
                    // Integer division drops the odd paise alike on both sides: 10007 gives 1000
                    // and -1000, so the voucher still balances.
                    postings = {{expenses[static_cast<size_t>(rng.below(40))], amount / 10}, {cash, -amount / 10}};
                } else {
                    vtype = t_contra;
                    // Contras only move money from bank to cash, on average about five times what
                    // the expenses take out of it.
                    postings = {{cash, amount}, {bank, -amount}};
                }
            }
            vch.bind_int(vtype).bind_text(std::to_string(i + 1)).bind_int(date).bind_int(party);
            vch.run();
            // Read before the entries go in, since their inserts change the last id.
            const int64_t id = b.db.last_insert_id();
            int seq = 0;
            for (const auto& [ledger, amount] : postings) {
                ent.bind_int(id).bind_int(seq++).bind_int(ledger).bind_int(amount);
                ent.run();
                // Stock lines hang on the sales or purchase entry alone; the party's entry and the
                // other voucher kinds have none.
                if (ledger != sales && ledger != purchase) continue;
                const int64_t entry = b.db.last_insert_id();
                int line_seq = 0;
                for (const Line& l : lines) {
                    inv.bind_int(id).bind_int(entry).bind_int(line_seq++).bind_int(l.item).bind_int(godown);
                    inv.bind_double(l.qty).bind_double(l.rate).bind_int(l.amount);
                    inv.run();
                    ++inv_lines;
                }
            }
            if (journal) {
                BusyVoucher v{date, {}};
                for (const auto& [ledger, amount] : postings) v.postings.push_back({ledger, amount});
                journal->push_back(std::move(v));
            }
        }
        tx.commit();
    }
    // Run once the tables are full, so the query planner's statistics reflect the real row counts.
    sql_exec(b.db, "ANALYZE");
    b.today = kTo;

    out.cash = cash;
    out.bank = bank;
    out.inv_lines = inv_lines;
    return out;
}

// Writes the books' postings (the ledgers' openings, then every voucher of `journal`) as a
// ledger-cli journal at `path`, each ledger under an account of ledger-cli's kind.
inline void write_ledger_journal(Books& b, const BusyBooks& busy, const std::vector<BusyVoucher>& journal,
                                 const std::string& path)
{
    auto rupees = [](int64_t paise) {
        char buf[32];
        // The sign is written apart from the digits, because -50 / 100 is 0 and would lose it: -50
        // paise becomes "-0.50".
        const int64_t a = paise < 0 ? -paise : paise;
        std::snprintf(buf, sizeof buf, "%s%lld.%02lld", paise < 0 ? "-" : "", static_cast<long long>(a / 100),
                      static_cast<long long>(a % 100));
        return std::string(buf);
    };
    // Maps ledger ids to account names. The names and counts below must match make_busy_books, as
    // a ledger left out would be written with an empty account.
    std::map<int64_t, std::string> account;
    auto name_account = [&](const std::string& name, const std::string& full) {
        account[b.ledger_by_name(name)->id] = full;
    };
    for (int i = 0; i < 500; ++i)
        name_account("Customer " + std::to_string(i), "Assets:Debtors:Customer " + std::to_string(i));
    for (int i = 0; i < 100; ++i)
        name_account("Supplier " + std::to_string(i), "Liabilities:Creditors:Supplier " + std::to_string(i));
    for (int i = 0; i < 40; ++i) name_account("Expense " + std::to_string(i), "Expenses:Expense " + std::to_string(i));
    name_account("Cash", "Assets:Cash");
    name_account("City Bank", "Assets:Bank");
    name_account("Sales", "Income:Sales");
    name_account("Purchase", "Expenses:Purchase");
    name_account("Owner", "Equity:Owner");
    std::ofstream out(path);
    out << "2026/04/01 Opening balances\n";
    int64_t sum = 0;
    for (auto [id, o] : busy.openings) {
        // Two spaces must part the account from the amount, since ledger-cli allows single spaces
        // inside account names such as "Customer 7".
        out << "    " << account[id] << "  " << rupees(o) << "\n";
        sum += o;
    }
    // ledger-cli refuses a transaction that doesn't balance, so any remainder gets a line of its
    // own; openings from make_busy_books leave none.
    if (sum != 0) out << "    Equity:Difference  " << rupees(-sum) << "\n";
    for (size_t i = 0; i < journal.size(); ++i) {
        const BusyVoucher& t = journal[i];
        // Splits the yyyymmdd integer without zero padding: 20260401 is written as 2026/4/1.
        out << t.date / 10000 << "/" << (t.date / 100 % 100) << "/" << (t.date % 100) << " V" << (i + 1) << "\n";
        for (const BusyPosting& p : t.postings) out << "    " << account[p.ledger] << "  " << rupees(p.amount) << "\n";
    }
}

// A busy company written once and kept under $TAMSO_BENCH_DATA (./bench-data by default),
// in a folder named by `kind` and its size, so later runs start at once: the folder holds
// the data folder ("data", the company in it) and the postings for ledger-cli
// ("postings.ledger"). Gives the folder and sets *db to the company's books.db.
inline std::string kept_busy_company(int vouchers, int items, std::string* db, const std::string& kind = "busy")
{
    namespace fs = std::filesystem;
    const char* root = std::getenv("TAMSO_BENCH_DATA");
    const fs::path dir = fs::absolute(fs::path(root ? root : "bench-data") /
                                      (kind + "_" + std::to_string(vouchers) + "_" + std::to_string(items)));
    // The marker is written last, so its presence means the folder is complete. Only its presence
    // is checked: after a change to the generator, an existing folder is still used until it is
    // deleted or another `kind` is given.
    const fs::path marker = dir / "db.txt";
    if (!fs::exists(marker)) {
        std::printf("writing a company of %d vouchers into %s ...\n", vouchers, dir.c_str());
        std::fflush(stdout);
        // Clears what an interrupted run left behind, since the copy below would fail on files
        // already there.
        fs::remove_all(dir);
        fs::create_directories(dir);
        kit::Company co;
        std::vector<BusyVoucher> journal;
        const BusyBooks busy = make_busy_books(co, vouchers, items, &journal);
        write_ledger_journal(co.books(), busy, journal, (dir / "postings.ledger").string());
        // Brings the write-ahead log into the database file before the company is closed and
        // copied.
        co.books().db.checkpoint();
        const fs::path from = co.data();
        // Kept relative to the data folder, so the same path finds the database inside the copy.
        const fs::path rel = fs::relative(co.db_path(), from);
        co.close();
        fs::copy(from, dir / "data", fs::copy_options::recursive);
        // The temporary stream closes at the end of this statement, so the marker is on disk when
        // it is read back below.
        std::ofstream(marker) << rel.string() << "\n";
    }
    std::string rel;
    std::ifstream(marker) >> rel;
    *db = (dir / "data" / rel).string();
    return dir.string();
}

}
