// The rights a role needs to make a voucher: "enter_vouchers" for a new one ("alter_vouchers"
// for a saved one), and for most bases the right of its kind. The kind's right is asked in
// one place, where a voucher is saved (`check_kind_right`, called by save_voucher), for
// every road; openers and imports may ask it earlier through `base_right`, in the same words.
#pragma once
#include <string>

class Books;

// The refusal of a voucher whose kind the role may not make.
inline constexpr const char* kEntryRefused = "Your role cannot make this entry";

// "sales", "purchase" or "payments" for a base of that kind; "" for a base no entry asks
// more than "enter_vouchers" of (stock journals, memoranda, payroll) and an unknown name.
std::string base_right(const std::string& base);

// Refuses (kEntryRefused) a voucher of `base` saved through `books` when the role lacks the
// right of its kind: the entry right set by an EntryRight scope, else `base_right(base)`.
void check_kind_right(const Books& books, const std::string& base);

// While it lives, every voucher saved through the books asks `right` as its kind's right
// instead of its base's: the right of the entry the user makes ("expenses" for an expense
// posted as a Journal or Payment, "sales" for a sale's own receipts re-saved). An empty
// right, or a scope inside another, leaves the outer one.
class EntryRight {
public:
    EntryRight(Books& books, const std::string& right);
    ~EntryRight();
    EntryRight(const EntryRight&) = delete;
    EntryRight& operator=(const EntryRight&) = delete;

private:
    Books& m_books;
    bool m_set = false;
};
