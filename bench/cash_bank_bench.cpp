// The Modern Cash & Bank rows of a busy bank account: 30,000 lines by default,
// receipts and payments against 500 parties over a year, read with each
// voucher's other ledger and type (what a click on the account's card reads).
// Target: the rows of 30,000 lines load in under 100 ms.
// Usage: cash_bank_bench [lines]
#include "app/app.h"
#include "bench/bench_kit.h"
#include "bench/screen_bench.h"
#include "tests/kit/company.h"
#include "ui/modern/cash/cash_bank.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const int lines = benchkit::arg_or(argc, argv, 1, 30000);
    kit::Company co;
    const int64_t bank = co.ledger("City Bank", "Bank Accounts", 5000000);
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const int64_t receipt = b.vtype_by_name("Receipt")->id, payment = b.vtype_by_name("Payment")->id;
    co.exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<500) "
            "INSERT INTO ledgers(name, grp) SELECT 'Party ' || i, " + std::to_string(debtors) + " FROM c");
    co.exec("CREATE TEMP TABLE first_party AS SELECT MIN(id) AS id FROM ledgers WHERE name LIKE 'Party %'");
    co.exec("BEGIN");
    co.exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<" + std::to_string(lines) + ") "
            "INSERT INTO vouchers(id, vtype, number, date) SELECT 100000 + i, CASE i % 2 WHEN 0 THEN " +
            std::to_string(receipt) + " ELSE " + std::to_string(payment) +
            " END, 'V' || i, 20260401 + (i % 12) * 100 + i % 28 FROM c");
    co.exec("INSERT INTO entries(voucher, seq, ledger, amount) SELECT id, 0, " + std::to_string(bank) +
            ", CASE id % 2 WHEN 0 THEN 10000 + id % 977 ELSE -(5000 + id % 613) END FROM vouchers WHERE id > 100000");
    co.exec("INSERT INTO entries(voucher, seq, ledger, amount) SELECT v.id, 1, (SELECT id FROM first_party) + v.id % 500,"
            " -e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id AND e.seq=0 WHERE v.id > 100000");
    co.exec("COMMIT");
    b.load_masters();

    App app;
    const std::string path = hand_over(co, app, true, std::make_unique<ClassicOnly>());
    app.open_company(path);
    app.books.today = 20270331;

    size_t read = 0;
    std::vector<benchkit::Took> runs;
    for (int i = 0; i < 7; ++i)
        runs.push_back(benchkit::timed([&] { read = mui::cash_bank_rows(app, bank).size(); }));
    std::printf("Cash & Bank rows of one bank account (%zu lines)\n", read);
    benchkit::target_line("rows with party and type", benchkit::median(runs), 100);
    return 0;
}
