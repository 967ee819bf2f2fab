// A company opened on the Classic screens for the voucher screen's tests: a
// few masters made through the books' own savers, and a voucher screen of a
// type pushed on the stack. The PC's date is 15-Apr-26; the period is the
// financial year 1-Apr-26 to 31-Mar-27; the company is in Rajasthan.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tests/ui/classic/menus_host.h"
#include "ui/classic/vouchers/voucher_screen.h"

namespace test {

class VoucherHost : public MenusHost {
public:
    VoucherHost();

    // A ledger under the group, changed by `tweak` before it is saved; returns its id.
    int64_t ledger(const std::string& name, const std::string& group,
                   const std::function<void(Ledger&)>& tweak = {});
    // A bill-wise party under Sundry Debtors in the state.
    int64_t party(const std::string& name, const std::string& state = "Rajasthan");
    // A stock item (unit Nos) with its GST rate; returns its id.
    int64_t item(const std::string& name, double gst_rate = 0);
    // The first column of the first row as text; empty when there is none.
    std::string text(const std::string& sql);
    // Runs the statements and reloads the masters.
    void exec(const std::string& sql);

    // Pushes the voucher screen of the type (new voucher) and returns it; null
    // when the help screen came instead.
    VoucherScreen* open(const std::string& type);
    VoucherScreen* top_voucher() const { return top_as<VoucherScreen>(); }
};

// Row builders: only the fields a test is about.
LedgerLine row(const std::string& ledger, const std::string& amount, const std::string& side = "");
ItemLine item_row(const std::string& item, const std::string& qty, const std::string& rate,
                  const std::string& amount = "", int side = 0);

}
