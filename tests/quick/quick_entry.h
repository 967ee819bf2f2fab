// The Modern test company with short makers of documents and readers of what was saved.
#pragma once
#include "core/voucher_io.h"
#include "quick/documents.h"
#include "tests/kit/modern_company.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QuickEntry : public ::testing::Test {
protected:
    kit::ModernCompany m;
    Books& b = m.books();

    // A document of one row dated 10-Apr-26.
    quick::Doc doc(quick::Kind kind, int64_t party, int64_t item, double qty, double rate,
                   std::vector<quick::PayLine> pays = {})
    {
        quick::Doc d;
        d.kind = kind;
        d.party = party;
        d.date = 20260410;
        d.rows = {{.item = item, .qty = qty, .rate = rate}};
        d.payments = std::move(pays);
        return d;
    }
    quick::Doc sale(int64_t party, double rupees, std::vector<quick::PayLine> pays = {})
    {
        return doc(quick::Kind::Sale, party, m.plain, 1, rupees, std::move(pays));
    }

    // Each line of the voucher as (ledger, amount).
    static std::vector<std::pair<int64_t, int64_t>> lines(const Voucher& v)
    {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const Entry& e : v.entries) out.emplace_back(e.ledger, e.amount);
        return out;
    }
    std::vector<std::pair<int64_t, int64_t>> lines(int64_t id) { return lines(load_voucher(b, id)); }
    std::string base_of(int64_t id)
    {
        return m.co.text("SELECT t.base FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=" + std::to_string(id));
    }
    std::string number_of(int64_t id)
    {
        return m.co.text("SELECT number FROM vouchers WHERE id=" + std::to_string(id));
    }
    // The role refuses the named rights from now on.
    void refuse(std::vector<std::string> rights)
    {
        b.perm_check = [rights](const std::string& p) {
            for (const std::string& r : rights)
                if (p == r) throw std::runtime_error("Your role cannot do this (" + p + ")");
        };
    }
    // The books are byte-identical after the call raised the message.
    void refused_unchanged(const std::function<void()>& call, const std::string& message)
    {
        const std::string before = m.dump();
        try {
            call();
            ADD_FAILURE() << "no error; expected " << message;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        EXPECT_EQ(m.dump(), before);
    }
};
