// A fresh company for the Quick mode's tests, its Cash and Sales ledgers at hand.
#pragma once
#include "core/books.h"
#include "quick/foundations.h"
#include "tests/kit/company.h"

#include <gtest/gtest.h>

class QuickBooks : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    int64_t cash = quick::ledger_id(b, "Cash");
    int64_t sales = quick::ledger_id(b, "Sales");
};
