// The rules a voucher must keep before it is written, checked in a fixed order; the first
// broken rule's message is the answer. The wording, the order and the amounts in the
// messages are what the user sees. While a Tally import runs only the checks that keep the
// books sound remain (dates, ledgers and items exist, debits equal credits).
#include "core/books.h"
#include "core/voucher_io.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace {

// Every amount of the voucher within the limit, and its total too (debits of the entries,
// or the values of the stock lines), so that no sum over the books can leave 64 bits.
std::string check_amount_limits(Books& b, const Voucher& v)
{
    auto item_name = [&](int64_t id) {
        const Item* item = b.item_by_id(id);
        return item ? item->name : std::string("the stock item");
    };
    int64_t debits = 0;
    for (const Entry& e : v.entries) {
        const std::string ledger = b.ledger_name(e.ledger);
        if (!within_amount_limit(e.amount)) return amount_limit_message("Amount of " + ledger);
        for (const BillAlloc& bill : e.bills)
            if (!within_amount_limit(bill.amount)) return amount_limit_message("Bill amount of " + ledger);
        for (const CcAlloc& cc : e.cc_allocs)
            if (!within_amount_limit(cc.amount)) return amount_limit_message("Cost centre amount of " + ledger);
        for (const InvLine& line : e.inv)
            if (!within_amount_limit(line.amount)) return amount_limit_message("Amount of " + item_name(line.item));
        // Each step adds at most the limit to a total that is within it.
        if (e.amount > 0 && (debits += e.amount) > amount_limit) return amount_limit_message("The voucher's total");
    }
    // A stock journal's sources and destinations are totalled apart, as the screen shows them.
    int64_t sides[3] = {0, 0, 0};
    for (const InvLine& line : v.inv) {
        if (!within_amount_limit(line.amount)) return amount_limit_message("Amount of " + item_name(line.item));
        int64_t& side = sides[line.role == 1 || line.role == 2 ? line.role : 0];
        if (line.amount > 0 && (side += line.amount) > amount_limit) return amount_limit_message("The voucher's total");
    }
    return "";
}

std::string check_importing(Books& b, const Voucher& v, const std::string& base) {
    if (is_inventory_base(base)) {
        for (const InvLine& line : v.inv)
            if (!b.item_by_id(line.item)) return "Stock item not found";
        return "";
    }
    int64_t total = 0;
    for (const Entry& e : v.entries) {
        if (!b.ledger_by_id(e.ledger)) return "Ledger not found";
        total += e.amount;
    }
    if (total != 0)
        return "Debit and Credit totals do not match (difference " + fmt_amount(total, false) + ")";
    return "";
}

std::string check_inventory(Books& b, const Voucher& v, const std::string& base) {
    if (v.inv.empty()) return "Enter at least one stock item";
    const bool journal = base == "Stock Journal" || base == "Manufacturing Journal";
    const bool order = base == "Sales Order" || base == "Purchase Order";
    bool source = false, destination = false;
    for (const InvLine& line : v.inv) {
        const Item* item = b.item_by_id(line.item);
        if (!item) return "Stock item not found";
        if (line.godown != 0 && !b.godown_by_id(line.godown)) return "Godown not found";
        if (line.qty < 0) {
            if (base == "Physical Stock") return "Counted quantity cannot be negative";
            return "Quantity cannot be negative for " + item->name;
        }
        if (journal && line.role == 0) return "Stock journal lines must be source or destination";
        if (item->batches && line.batch.empty() && !order) return "Batch is required for " + item->name;
        source = source || line.role == 1;
        destination = destination || line.role == 2;
    }
    if (journal && !source && !destination) return "Enter source or destination items";
    if (base == "Manufacturing Journal" && (!source || !destination))
        return "Manufacturing needs both components (source) and product (destination)";
    if (base_takes_items(base) && v.party == 0) return "Party A/c name is required";
    return "";
}

std::string check_entry(Books& b, const Entry& e) {
    const Ledger* ledger = b.ledger_by_id(e.ledger);
    if (!ledger) return "Ledger not found";
    if (!e.inv.empty()) {
        int64_t lines = 0;
        for (const InvLine& line : e.inv) {
            const Item* item = b.item_by_id(line.item);
            if (!item) return "Stock item not found";
            if (line.qty < 0) return "Quantity cannot be negative";
            if (item->batches && line.batch.empty()) return "Batch is required for " + item->name;
            lines += line.amount;
        }
        if ((e.amount < 0 ? -e.amount : e.amount) != (lines < 0 ? -lines : lines))
            return "Item total does not match ledger amount for " + ledger->name;
    }
    if (ledger->billwise && !e.bills.empty()) {
        int64_t sum = 0;
        for (const BillAlloc& bill : e.bills) sum += bill.amount;
        if (sum != e.amount)
            return "Bill-wise allocation of " + ledger->name + " (" + fmt_amount(sum, false) +
                   ") must equal " + fmt_amount(e.amount, false);
        for (const BillAlloc& bill : e.bills)
            if (bill.kind != "On Account" && trim(bill.name).empty())
                return "Bill name is required for " + ledger->name;
    }
    if (!e.cc_allocs.empty()) {
        int64_t sum = 0;
        for (const CcAlloc& cc : e.cc_allocs) {
            if (!b.cost_centre_by_id(cc.cc)) return "Cost centre not found";
            sum += cc.amount;
        }
        if (sum != e.amount)
            return "Cost centre allocation of " + ledger->name + " must equal the ledger amount";
    }
    return "";
}

std::string check_accounting(Books& b, const Voucher& v, const std::string& base) {
    if (v.entries.size() < 2) return "A voucher needs at least two ledger entries";
    int64_t total = 0;
    for (const Entry& e : v.entries) {
        std::string message = check_entry(b, e);
        if (!message.empty()) return message;
        total += e.amount;
    }
    if (total != 0)
        return "Debit and Credit totals do not match (difference " + fmt_amount(total, false) + ")";
    if (base == "Contra") {
        for (const Entry& e : v.entries) {
            if (!b.ledger_is_under(e.ledger, "Cash-in-Hand") &&
                !b.ledger_is_under(e.ledger, "Bank Accounts") &&
                !b.ledger_is_under(e.ledger, "Bank OD A/c"))
                return "Contra can only use Cash/Bank ledgers (" + b.ledger_name(e.ledger) + " is not)";
        }
    }
    return "";
}

} // namespace

std::string validate_voucher(Books& b, const Voucher& v) {
    const VoucherType* type = b.vtype_by_id(v.vtype);
    if (!type) return "Select a voucher type";
    if (!is_valid_date(v.date)) return "Invalid voucher date";
    if (std::string over = check_amount_limits(b, v); !over.empty()) return over;
    // Copies: the lookups above point into lists a later load may replace.
    const std::string base = type->base;
    const std::string type_name = type->name;
    const std::string numbering = type->numbering;
    const bool prevent_dup = type->prevent_dup;

    if (b.importing) return check_importing(b, v, base);

    if (v.date < b.info.books_from)
        return "Date is before books beginning (" + fmt_date(b.info.books_from) + ")";
    if (v.ref_date != 0 && v.ref_date > v.date) return "Reference date cannot be after voucher date";

    // The number is compared as it will be stored: trimmed, so "5 " clashes with "5".
    const std::string number = trim(v.number);
    if (numbering == "Manual" && number.empty() && prevent_dup) return "Voucher number is required";
    if (prevent_dup && !number.empty()) {
        Stmt q(b.db, "SELECT COUNT(*) FROM vouchers WHERE vtype=? AND number=? AND id<>?");
        q.bind_int(v.vtype).bind_text(number).bind_int(v.id);
        if (q.step() && q.column_int(0) > 0)
            return "Duplicate voucher number '" + number + "' for " + type_name;
    }

    if (is_inventory_base(base)) return check_inventory(b, v, base);
    return check_accounting(b, v, base);
}
