// A statement imported through the real program (Alt+O) and its books
// compared with what the statement prints, row for row, with SQLite.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/kit/classic_program.h"
#include "tests/ui/classic/bank_statements.h"

namespace banktest {

// Login, Alt+O, the bank statement, the settings as offered, the preview
// accepted and time to save.
inline std::string import_script()
{
    std::string s = "test{ENTER}%oe{UP}{ENTER}{WAIT}^a{WAIT}^a";
    for (int i = 0; i < 100; ++i) s += "{WAIT}";
    return s + "^{F11}";
}

// A row as the statement prints it: date, signed amount, narration, reference,
// and the party ledger the import names for it (empty when none is checked).
struct Printed {
    int date = 0;
    int64_t amount = 0;
    std::string narration, reference, party;
};

// The statement at pdf imported through the program; SQLite then finds every
// printed row as a voucher on the bank's ledger, at most one in fifty with a
// narration or reference of its own, each checked party ledger as printed,
// and no party ledger named other than parties (or the common UPI ledger).
inline void import_and_check(const std::string& pdf, const std::vector<Printed>& printed, const std::set<std::string>& parties)
{
    kit::ClassicProgram p(banktest::import_company);
    setenv("QV_PICK_FILE", pdf.c_str(), 1);
    const kit::ProgramRun run = p.play(import_script(), 120000);
    unsetenv("QV_PICK_FILE");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), std::to_string(printed.size()) + " bank entries saved");

    // Each voucher as date|bank amount|narration|reference, with its other ledger.
    std::string bank = sql(p.db, "SELECT id FROM ledgers WHERE name='State Bank of India'");
    bank = bank.substr(0, bank.find('\n'));
    std::multimap<std::string, std::string> saved;
    std::multimap<std::string, std::string> by_date_amount;   // date|amount: the rest, for the texts that differ
    for (const std::string& line :
         lines_of(sql(p.db, "SELECT v.date, e.amount, v.narration, v.ref_no, l.name FROM vouchers v JOIN entries e "
                            "ON e.voucher=v.id AND e.ledger=" + bank +
                            " JOIN entries o ON o.voucher=v.id AND o.ledger<>e.ledger JOIN ledgers l ON "
                            "l.id=o.ledger ORDER BY v.date, v.id"))) {
        const std::size_t bar = line.rfind('|');
        saved.emplace(line.substr(0, bar), line.substr(bar + 1));
        const std::size_t second = line.find('|', line.find('|') + 1);
        by_date_amount.emplace(line.substr(0, second), line.substr(second + 1));
    }
    ASSERT_EQ(saved.size(), printed.size());
    std::vector<std::string> differing;
    for (const Printed& r : printed) {
        const std::string date_amount = std::to_string(r.date) + "|" + std::to_string(r.amount);
        // No row with a wrong date, amount or direction.
        auto same = by_date_amount.find(date_amount);
        if (same == by_date_amount.end()) {
            ADD_FAILURE() << "no voucher of " << date_amount << " " << r.narration;
            continue;
        }
        by_date_amount.erase(same);
        const std::string key = date_amount + "|" + r.narration + "|" + r.reference;
        auto it = saved.find(key);
        if (it == saved.end()) {
            differing.push_back("not saved as printed: " + key);
            continue;
        }
        if (!r.party.empty()) {
            EXPECT_EQ(it->second, r.party) << key;
        }
        saved.erase(it);
    }
    for (const auto& [key, ledger] : saved) differing.push_back("saved, not as printed: " + key);
    // At most one row in fifty with a narration or reference of its own.
    EXPECT_LE(50 * differing.size(), 2 * printed.size());
    for (const std::string& d : differing) std::printf("%s\n", d.c_str());
    // No control character in a narration, reference or ledger name.
    EXPECT_EQ(sql(p.db, "SELECT count(*) FROM vouchers WHERE narration GLOB '*[' || char(1) || '-' || char(31) || ']*' "
                        "OR ref_no GLOB '*[' || char(1) || '-' || char(31) || ']*'"),
              "0\n");
    EXPECT_EQ(sql(p.db, "SELECT count(*) FROM ledgers WHERE name GLOB '*[' || char(1) || '-' || char(31) || ']*'"), "0\n");
    const std::vector<std::string> made =
        lines_of(sql(p.db, "SELECT l.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE g.name IN "
                           "('Sundry Debtors','Sundry Creditors')"));
    EXPECT_EQ(made.empty(), parties.empty());
    for (const std::string& name : made) EXPECT_TRUE(parties.count(name) || name == "UPI Transaction") << name;
}

}
