// A GST company with stock for the Generate Sales tests: rice (5%), fans (18%) and books
// (0%) bought on 1-Apr-26, a working date of 31-May-26, a bank ledger, and settings for
// April that sell to the walk-in customer through the Sales ledger and the duty ledgers.
#pragma once
#include "core/books.h"
#include "gensales/planner.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

namespace gentest {

// April's settings over a GST company: the Sales type to the walk-in customer through the
// Sales ledger and the duty ledgers, with the round-off ledger when rounding.
inline gensales::GenSettings april(kit::GstCompany& g, bool round)
{
    Books& b = g.books();
    gensales::GenSettings s;
    s.from = 20260401;
    s.to = 20260430;
    s.vtype = b.vtype_by_name("Sales")->id;
    s.party = g.walkin;
    s.sales = g.sales;
    s.cgst = g.cgst;
    s.sgst = g.sgst;
    s.igst = g.igst;
    s.round = round;
    s.roundl = round ? b.ledger_by_name("Round Off")->id : 0;
    return s;
}

struct GenFixture : ::testing::Test {
    kit::GstCompany g;
    Books& b = g.books();
    int64_t sales_type = 0, round_off = 0, cash = 0, bank = 0;

    void SetUp() override
    {
        sales_type = b.vtype_by_name("Sales")->id;
        round_off = b.ledger_by_name("Round Off")->id;
        cash = b.ledger_by_name("Cash")->id;
        bank = g.ledger("HDFC Bank", "Bank Accounts");
        buy(g.rice, 200, 5000);
        buy(g.fan, 50, 100000);
        buy(g.book, 300, 10000);
        b.today = 20260531;
    }

    // A purchase on 1-Apr-26 of qty at the rate (paise per unit).
    void buy(int64_t item, double qty, int64_t rate, int32_t date = 20260401)
    {
        g.post({.type = "Purchase", .date = date, .party = g.supplier,
                .items = {{item, static_cast<int64_t>(qty * static_cast<double>(rate)), qty}}});
    }

    gensales::GenSettings settings()
    {
        gensales::GenSettings s = april(g, true);
        s.total = 5000000;
        s.seed = 7;
        return s;
    }

    // A receipt into the ledger from the party.
    int64_t receipt(int32_t date, int64_t amount, int64_t into, int64_t from)
    {
        Voucher v;
        v.vtype = b.vtype_by_name("Receipt")->id;
        v.date = date;
        v.entries.push_back(Entry{.ledger = into, .amount = amount});
        v.entries.push_back(Entry{.ledger = from, .amount = -amount});
        return save_voucher(b, v);
    }
};

}
