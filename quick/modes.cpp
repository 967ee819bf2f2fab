/*
 * Holds the fixed choices and small calculations behind the entry forms. The choice lists are
 * built on first use and handed out by reference, so they stay valid while the program runs. Tax
 * and labels are worked out afresh from the books at each call and store nothing.
 */
#include "quick/modes.h"

#include "core/books.h"
#include "quick/extras.h"
#include "core/db.h"
#include "core/gst.h"
#include "util/money.h"
#include "util/text.h"

#include <cmath>

namespace quick {

namespace {

struct BillVoucher {
    std::string base, type_name, number, ref;
};

// What a bill's label names of its voucher; raises "Voucher not found".
BillVoucher bill_voucher(Books& books, int64_t id)
{
    // The left join keeps a voucher whose type is gone; its base and type name then come back
    // empty and bill_label falls back to "Bill".
    Stmt st(books.db, "SELECT COALESCE(t.base,''), COALESCE(t.name,''), COALESCE(v.number,''), COALESCE(v.ref_no,'') "
                      "FROM vouchers v LEFT JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
    st.bind_int(id);
    require(st.step(), "Voucher not found");
    return {st.column_text(0), st.column_text(1), st.column_text(2), st.column_text(3)};
}

}

const std::vector<std::string>& pay_modes(bool with_finance)
{
    static const std::vector<std::string> plain = {"Cash", "UPI / Merchant QR", "Bank Transfer", "Cheque", "Card"};
    static const std::vector<std::string> finance = [] {
        std::vector<std::string> v = plain;
        v.push_back("Finance");
        return v;
    }();
    return with_finance ? finance : plain;
}

// Accepts the short "UPI" too, which pay_modes does not offer; "Cash" and "Finance" are not bank
// modes.
bool is_bank_mode(const std::string& mode)
{
    return mode == "UPI" || mode == "UPI / Merchant QR" || mode == "Bank Transfer" || mode == "Cheque" ||
           mode == "Card";
}

const std::vector<std::string>& job_statuses()
{
    static const std::vector<std::string> statuses = {"Open",      "In Progress", "Waiting for Parts",
                                                      "Done",      "Delivered",   "Cancelled"};
    return statuses;
}

ExpenseTax expense_tax(Books& books, const Expense& e)
{
    require(within_amount_limit(e.amount), amount_limit_message("The amount"));
    require(e.gst_rate <= 100, "GST rate is not right");
    ExpenseTax t;
    t.taxable = e.amount;
    const std::string place = trim(e.place);
    // A typed place of supply decides alone, compared with the books' state regardless of case.
    // Without one the supplier decides, and with neither the expense counts as within the state.
    if (!place.empty()) t.interstate = lower(trim(books.info.state)) != lower(place);
    else t.interstate = e.supplier != 0 && books.ledger_by_id(e.supplier) && is_interstate(books, e.supplier, e.date);
    const double amount = static_cast<double>(e.amount);
    // A composition dealer's bill carries no tax.
    const bool composition = e.supplier != 0 && party_reg_type(books, e.supplier, e.date) == "Composition";
    // A zero or negative rate ends here too, so the total equals the amount and the tax fields
    // stay 0.
    if (!(e.gst_rate > 0) || composition) {
        t.total = t.taxable;
        return t;
    }
    // Rounded to the paisa, halves away from zero.
    if (t.interstate) {
        t.igst = std::llround(amount * e.gst_rate / 100.0);
        t.total = t.taxable + t.igst;
    } else {
        // One half is rounded and doubled, so the total can differ from the interstate one: 1010
        // paise at 5 per cent gives halves of 25 and a total of 1060, where IGST of 50.5 rounds to
        // 51 and gives 1061.
        t.cgst = t.sgst = std::llround(amount * e.gst_rate / 200.0);
        t.total = t.taxable + 2 * t.cgst;
    }
    return t;
}

std::string bill_label(Books& books, const OpenBill& bill)
{
    // Returns before the lookup, since bill_voucher raises on a voucher it cannot find.
    if (bill.voucher == 0 || bill.name == "Opening Balance") return bill.name;
    const BillVoucher v = bill_voucher(books, bill.voucher);
    std::string label;
    if (v.base == "Sales") label = "Sale";
    else if (v.base == "Purchase") label = is_expense(books, bill.voucher) ? "Expense bill" : "Purchase";
    else if (v.base == "Credit Note") label = "Sale Return";
    else if (v.base == "Debit Note") label = "Purchase Return";
    else label = v.type_name.empty() ? "Bill" : v.type_name;
    label += " " + v.number;
    if (!v.ref.empty()) label += " (" + v.ref + ")";
    return label;
}

std::vector<std::string> split_list(const std::string& text)
{
    std::vector<std::string> out;
    std::string piece;
    // The added comma ends the last piece as well, so the loop needs no step after it: "a;;b"
    // gives "a" and "b".
    const std::string all = text + ",";
    for (char c : all) {
        if (c == '\n' || c == ',' || c == ';') {
            std::string t = trim(piece);
            if (!t.empty()) out.push_back(std::move(t));
            piece.clear();
        } else {
            piece += c;
        }
    }
    return out;
}

}
