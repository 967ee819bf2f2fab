// Stock vouchers written straight into a test company's tables, bypassing the voucher
// saver, so that stock tests and benchmarks can lay down movements of any base (and
// many of them) without building whole invoices:
//
//     kit::stock_voucher(b, "Purchase", 20260410, {{.item = soap, .qty = 10, .amount = 5000}});
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace kit {

struct StockLine {
    int64_t item = 0;
    double qty = 0;
    int64_t amount = 0; // paise
    int64_t godown = 0;
    std::string batch = {};
    int role = 0;       // stock journals: 1 source, 2 destination
    std::string tracking_no = {};
};

struct StockVoucherFlags {
    bool optional = false;
    bool cancelled = false;
};

// Writes a voucher of the named voucher type with the lines as its own; returns its id.
int64_t stock_voucher(Books& b, const std::string& type, int date, const std::vector<StockLine>& lines,
                      StockVoucherFlags flags = {});

}
