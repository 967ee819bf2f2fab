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

#include "tests/import/producer_files.h"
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
// printed row as a voucher on the bank's ledger with its date, amount and
// direction, and no control, format or private character in a narration,
// reference or ledger name. With texts_held, at most one row in fifty has a
// narration or reference of its own, each checked party ledger is as printed
// and no party ledger is named other than parties (or the common UPI ledger);
// without, the rows and party ledgers that differ are counted and printed.
inline void import_and_check(const std::string& pdf, const std::vector<Printed>& printed,
                             const std::set<std::string>& parties, bool texts_held = true)
{
    kit::ClassicProgram p(banktest::import_company);
    setenv("QV_PICK_FILE", pdf.c_str(), 1);
    const kit::ProgramRun run = p.play(import_script(), 120000);
    unsetenv("QV_PICK_FILE");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), std::to_string(printed.size()) + " bank entries saved");

    // Each voucher by date|bank amount: its narration, reference and other ledger.
    struct Saved {
        std::string narration, reference, ledger;
    };
    std::string bank = sql(p.db, "SELECT id FROM ledgers WHERE name='State Bank of India'");
    bank = bank.substr(0, bank.find('\n'));
    std::multimap<std::string, Saved> by_date_amount;
    for (const std::string& line :
         lines_of(sql(p.db, "SELECT v.date, e.amount, v.narration, v.ref_no, l.name FROM vouchers v JOIN entries e "
                            "ON e.voucher=v.id AND e.ledger=" + bank +
                            " JOIN entries o ON o.voucher=v.id AND o.ledger<>e.ledger JOIN ledgers l ON "
                            "l.id=o.ledger ORDER BY v.date, v.id"))) {
        const std::size_t second = line.find('|', line.find('|') + 1), third = line.find('|', second + 1),
                          last = line.rfind('|');
        by_date_amount.emplace(line.substr(0, second), Saved{line.substr(second + 1, third - second - 1),
                                                             line.substr(third + 1, last - third - 1),
                                                             line.substr(last + 1)});
    }
    ASSERT_EQ(by_date_amount.size(), printed.size());
    std::vector<std::string> differing;
    std::size_t narrations = 0, references = 0, upi = 0, wrong_parties = 0;
    for (const Printed& r : printed) {
        const std::string date_amount = std::to_string(r.date) + "|" + std::to_string(r.amount);
        // No row with a wrong date, amount or direction.
        auto [first, end] = by_date_amount.equal_range(date_amount);
        if (first == end) {
            ADD_FAILURE() << "no voucher of " << date_amount << " " << r.narration;
            continue;
        }
        auto it = first;
        while (it != end && (it->second.narration != r.narration || it->second.reference != r.reference)) ++it;
        const bool as_printed = it != end;
        if (!as_printed) it = first;
        const Saved& v = it->second;
        narrations += v.narration != r.narration;
        references += v.reference != r.reference;
        if (!as_printed)
            differing.push_back(date_amount + " printed " + r.narration + "|" + r.reference + ", saved " + v.narration +
                                "|" + v.reference);
        if (!r.party.empty()) {
            ++upi;
            if (v.ledger != r.party) {
                ++wrong_parties;
                std::printf("party %s saved as %s\n", r.party.c_str(), v.ledger.c_str());
            }
            if (texts_held && as_printed) {
                EXPECT_EQ(v.ledger, r.party) << date_amount;
            }
        }
        by_date_amount.erase(it);
    }
    for (const std::string& d : differing) std::printf("%s\n", d.c_str());
    std::printf("%zu rows: %zu narrations, %zu references, %zu of %zu UPI party ledgers differ\n", printed.size(),
                narrations, references, wrong_parties, upi);
    // At most one row in fifty with a narration or reference of its own.
    if (texts_held) {
        EXPECT_LE(50 * differing.size(), 2 * printed.size());
    }
    // No control, format or private character in a narration, reference or ledger name.
    EXPECT_EQ(sql(p.db, "SELECT count(*) FROM vouchers WHERE narration GLOB '*[' || char(1) || '-' || char(31) || ']*' "
                        "OR ref_no GLOB '*[' || char(1) || '-' || char(31) || ']*'"),
              "0\n");
    EXPECT_EQ(sql(p.db, "SELECT count(*) FROM ledgers WHERE name GLOB '*[' || char(1) || '-' || char(31) || ']*'"), "0\n");
    for (const std::string& text :
         lines_of(sql(p.db, "SELECT narration FROM vouchers UNION ALL SELECT ref_no FROM vouchers UNION ALL "
                            "SELECT name FROM ledgers")))
        EXPECT_FALSE(producerfiles::has_hidden_character(text)) << text;
    const std::vector<std::string> made =
        lines_of(sql(p.db, "SELECT l.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE g.name IN "
                           "('Sundry Debtors','Sundry Creditors')"));
    EXPECT_EQ(made.empty(), parties.empty());
    for (const std::string& name : made) {
        const bool known = parties.count(name) || name == "UPI Transaction";
        if (texts_held) {
            EXPECT_TRUE(known) << name;
        } else if (!known) {
            std::printf("party ledger not printed: %s\n", name.c_str());
        }
    }
}

// A kept producer statement through the program against its truth (the
// fixture's texts held or only counted).
inline void import_fixture(const producerfiles::Fixture& f)
{
    using namespace producerfiles;
    SCOPED_TRACE(std::string(f.name) + " - " + f.what);
    const std::vector<Fields> csv = read_csv(path_of(f.name, ".csv"));
    ASSERT_GT(csv.size(), 50u);
    std::vector<Printed> printed;
    std::set<std::string> parties;
    for (std::size_t i = 1; i < csv.size(); ++i) {
        const Fields& r = csv[i];
        printed.push_back({date_of(r), amount_of(r), r[c_narration], r[c_ref], upi_party(r[c_narration])});
        if (!printed.back().party.empty()) parties.insert(printed.back().party);
    }
    import_and_check(path_of(f.name, ".pdf"), printed, parties, f.texts_held);
}

}
