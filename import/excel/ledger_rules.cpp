// The ledger columns of the Excel import: which headings name which ledger field, the
// loose group lookup (with the group words people use, "Debtors" or "Suppliers"), and
// the reading of every column into the row's ledger with its checks and messages.
#include "import/excel/plan.h"
#include "import/excel/heading_words.h"

#include "core/bills.h"
#include "core/books.h"
#include "core/gstin.h"
#include "gst/states.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <climits>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace import_xl {

namespace {

// The words a sheet uses for a group, as name keys, and the group each stands for.
struct GroupWord {
    // Compared whole with the key of the cell's text, so an entry must be written the way name_key
    // writes it: lower case and joined.
    std::string_view word;
    std::string_view group;
};
// Reached only after the company's own names have been tried in GroupKeys::find, so a group the
// company itself calls "Suppliers" is not replaced by Sundry Creditors.
constexpr GroupWord kGroupSynonyms[] = {
    {"debtor", "Sundry Debtors"},       {"debtors", "Sundry Debtors"},     {"customer", "Sundry Debtors"},
    {"customers", "Sundry Debtors"},    {"creditor", "Sundry Creditors"},  {"creditors", "Sundry Creditors"},
    {"supplier", "Sundry Creditors"},   {"suppliers", "Sundry Creditors"}, {"vendor", "Sundry Creditors"},
    {"bank", "Bank Accounts"},          {"banks", "Bank Accounts"},        {"cash", "Cash-in-Hand"},
    {"cashinhand", "Cash-in-Hand"},     {"sale", "Sales Accounts"},        {"sales", "Sales Accounts"},
    {"purchase", "Purchase Accounts"},  {"purchases", "Purchase Accounts"}, {"expense", "Indirect Expenses"},
    {"expenses", "Indirect Expenses"},  {"income", "Indirect Incomes"},    {"tax", "Duties & Taxes"},
    {"taxes", "Duties & Taxes"},        {"dutiestaxes", "Duties & Taxes"}, {"dutiesandtaxes", "Duties & Taxes"},
    {"gst", "Duties & Taxes"},          {"capital", "Capital Account"},    {"loan", "Loans (Liability)"},
    {"loans", "Loans (Liability)"},     {"fixedasset", "Fixed Assets"},    {"od", "Bank OD A/c"},
    {"bankod", "Bank OD A/c"},          {"provision", "Provisions"},
};

// The name keys of the company's groups, made once for a whole sheet.
struct GroupKeys {
    // keys[i] belongs to books.groups[i]. Adding, removing or reordering groups while this object
    // is in use would make by_key return the wrong group.
    const Books& books;
    std::vector<std::pair<std::string, std::string>> keys{}; // name key, alias key ("" none)

    explicit GroupKeys(const Books& b) : books(b)
    {
        for (const Group& g : b.groups) keys.emplace_back(name_key(g.name), g.alias.empty() ? "" : name_key(g.alias));
    }
    // Whole-key match on name or alias; the first group in the books' order wins. The empty alias
    // key means no alias and is never compared.
    const Group* by_key(const std::string& key) const
    {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i].first == key || (!keys[i].second.empty() && keys[i].second == key)) return &books.groups[i];
        return nullptr;
    }
    // Goes from the strictest test to the loosest and stops at the first hit: the key itself, with
    // an s added, with its s removed, with "accounts" added, the synonyms, then the start of a
    // name. "Debtor" fails the first four and reaches Sundry Debtors through the synonyms; "Sales"
    // already finds "Sales Accounts" at the fourth.
    const Group* find(const std::string& key) const
    {
        if (key.empty()) return nullptr;
        if (const Group* g = by_key(key)) return g;
        if (const Group* g = by_key(key + "s")) return g;
        if (key.size() > 3 && key.back() == 's')
            if (const Group* g = by_key(key.substr(0, key.size() - 1))) return g;
        if (const Group* g = by_key(key + "accounts")) return g;
        for (const GroupWord& w : kGroupSynonyms)
            if (key == w.word) {
                if (const Group* g = books.group_by_name(std::string(w.group))) return g;
                // A synonym whose group the company lacks falls through to the test on the start
                // of names.
                break;
            }
        // Keys of three letters or fewer are not tried as a beginning, since they would fit too
        // many groups. "sundrycred" finds Sundry Creditors; where several groups begin alike, the
        // first in the books is taken.
        if (key.size() > 3)
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i].first.rfind(key, 0) == 0) return &books.groups[i];
        return nullptr;
    }
};

// Changes only a to z, so the bytes of other scripts in UTF-8 pass through whole.
std::string upper_ascii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Lets a number typed in groups, such as "ABCDE 1234 F", pass the length checks in read_gst. Only
// the space character is dropped.
std::string without_blanks(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// Expects capitals without spaces, as read_gst prepares them. Positions 0 to 4 and 9 must be
// letters, 5 to 8 digits.
bool valid_pan(const std::string& p)
{
    if (p.size() != 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool letter = p[i] >= 'A' && p[i] <= 'Z';
        const bool digit = p[i] >= '0' && p[i] <= '9';
        if ((i < 5 || i == 9) ? !letter : !digit) return false;
    }
    return true;
}

// The leading whole number of a text, as atoi reads it, kept inside an int.
int32_t leading_int(const std::string& s)
{
    // "30 days" gives 30 and "days 30" gives 0, as no digit leads the text. The cap is applied
    // after each digit, so a long run of digits cannot overflow the 64-bit value either.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(neg ? -v : v);
}

// Converting a double beyond the range of int is undefined in C++, so both ends are cut off before
// the cast. 45.9 becomes 45.
int32_t clamp_days(double v)
{
    if (v >= INT32_MAX) return INT32_MAX;
    if (v <= INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v); // toward zero
}

// Takes a name key and returns an empty string when nothing fits. The order matters:
// "unregistered" contains "reg", so it must be tested before Regular, and so must
// "registeredcomposition" through "compo".
std::string registration_type(const std::string& k)
{
    if (has(k, "unreg") || k == "urd" || k == "ur") return "Unregistered";
    if (has(k, "consum")) return "Consumer";
    if (has(k, "compo")) return "Composition";
    if (has(k, "unknown")) return "Unknown";
    if (has(k, "reg") || k == "normal" || k == "b2b") return "Regular";
    return {};
}

// The nature is that of the primary group above grp. A ledger with no group, or one that cannot be
// found, counts as 'A', so read_opening takes its unmarked positive opening as a debit.
char nature_of(const Books& books, int64_t grp)
{
    if (grp == 0) return 'A';
    const Group* g = books.group_by_id(books.primary_group(grp));
    return g ? g->nature : 'A';
}

// A blank cell is an error only for a new ledger; an existing one keeps its group. Must run before
// read_opening, which takes the sign of an unmarked balance from the group.
void read_group(Books& books, const GroupKeys& groups, RowContext& ctx, bool existed)
{
    Ledger& l = ctx.row.ledger;
    const std::string text = ctx.text("group");
    if (text.empty()) {
        if (!existed) add_error(ctx.row, "Group is blank");
        return;
    }
    if (const Group* g = groups.find(name_key(text)))
        l.grp = g->id;
    else
        add_error(ctx.row, "Group '" + text + "' not found");
    // The text is looked up even for a reserved ledger, so an unknown group is still reported
    // before the stored one is put back.
    if (existed && l.reserved)
        if (const Ledger* stored = books.ledger_by_id(l.id)) l.grp = stored->grp; // a reserved ledger never moves
}

void read_contact(RowContext& ctx)
{
    Ledger& l = ctx.row.ledger;
    std::string address = ctx.text("address");
    const std::string pin = ctx.text("pin");
    // There is no separate field for the pincode: "MG Road" and "560001" are stored as "MG Road -
    // 560001", and a pincode alone becomes the whole address. With both blank the ledger's address
    // stays.
    if (!pin.empty()) address += (address.empty() ? "" : " - ") + pin;
    if (!address.empty()) l.address = address;

    const std::string state = ctx.text("state");
    if (!state.empty()) {
        // The official spelling is stored where there is one, which lets read_gst compare the
        // state with the GSTIN's by plain equality. An unknown state only warns and is kept in
        // title case.
        const std::string official = normalise_state_name(state);
        if (!official.empty()) {
            l.state = official;
        } else {
            ctx.warn("state '" + state + "' is not an Indian state");
            l.state = title_case(state);
        }
    }
    if (const std::string phone = ctx.text("phone"); !phone.empty()) {
        // clean_phones refuses a text by throwing. Caught here, it becomes an error on this row
        // and the remaining columns are still read.
        try {
            l.phone = clean_phones(phone);
        } catch (const std::exception& e) {
            add_error(ctx.row, e.what());
        }
    }
    if (const std::string mail = ctx.text("email"); !mail.empty()) {
        try {
            l.email = clean_emails(mail);
        } catch (const std::exception& e) {
            add_error(ctx.row, e.what());
        }
    }
}

// Reads PAN, then registration type, then GSTIN, as each step relies on the one before: the type
// decides whether a GSTIN is kept, and a GSTIN fills in a PAN or state that is still blank.
void read_gst(RowContext& ctx)
{
    Ledger& l = ctx.row.ledger;
    if (const std::string pan = ctx.text("pan"); !pan.empty()) {
        const std::string p = without_blanks(upper_ascii(pan));
        if (valid_pan(p))
            l.pan = p;
        else
            add_error(ctx.row, "PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
    }
    const std::string g = without_blanks(upper_ascii(ctx.text("gstin")));
    const std::string reg = ctx.text("regtype");
    // With no type in the sheet, a GSTIN implies Regular, and no GSTIN leaves the ledger's type
    // alone. A type that is not understood also leaves it alone, with a warning.
    std::string type = reg.empty() ? (g.empty() ? "" : "Regular") : registration_type(name_key(reg));
    if (!reg.empty() && type.empty()) ctx.warn("registration type '" + reg + "' not understood");
    if (!type.empty()) l.reg_type = type;
    if (g.empty()) return;
    // Tests the ledger's type and not the sheet's, so a stored type counts when the cell was not
    // understood.
    if (l.reg_type == "Consumer" || l.reg_type == "Unregistered") {
        ctx.warn("GSTIN left out (" + l.reg_type + ")");
        return;
    }
    // The length is settled first, so the substr calls below stay within the text.
    if (g.size() != 15) {
        add_error(ctx.row, "GSTIN '" + g + "' should have 15 characters");
        return;
    }
    if (!gstin_check_ok(g)) {
        add_error(ctx.row, "GSTIN '" + g + "' is wrong (check digit does not match)");
        return;
    }
    l.gstin = g;
    // A GSTIN opens with the two-digit state code followed by the holder's ten-character PAN:
    // "27ABCDE1234F..." gives code 27 and PAN ABCDE1234F. A state already set is kept, and a
    // difference only warns.
    const std::string st = normalise_state_name(g.substr(0, 2));
    if (l.state.empty())
        l.state = st;
    else if (!st.empty() && st != l.state)
        ctx.warn("GSTIN is of " + st + ", state is " + l.state);
    if (l.pan.empty()) l.pan = g.substr(2, 10);
}

// A Dr or Cr mark at either end of an opening ("5,000 Cr", "Dr 300", "1200 credit"):
// 'c' or 'd', taken off the text; 0 when there is none.
char take_side(std::string& text)
{
    // Positions found in the lower-case copy are used to cut the original text.
    std::string low = lower(text);
    // Longer forms come first, so "cr." is taken off together with its full stop. A text that is
    // nothing but a mark is left whole, as each test needs something beside the word.
    for (const char* word : {"credit", "debit", "cr.", "dr.", "cr", "dr"}) {
        const std::string w = word;
        if (low.size() > w.size() && low.compare(low.size() - w.size(), w.size(), w) == 0) {
            // The neighbour must be a space, a bracket or a digit, so letters that merely end
            // another word are not taken for a mark: "300dr" and "(300) dr" count, "abcdr" does
            // not.
            const char before = low[low.size() - w.size() - 1];
            if (before != ' ' && before != ')' && !(before >= '0' && before <= '9')) continue;
            text = trim(text.substr(0, text.size() - w.size()));
            return w[0];
        }
        if (low.size() > w.size() && low.compare(0, w.size(), w) == 0) {
            const char after = low[w.size()];
            if (after != ' ' && after != '.' && after != '(' && after != '-' && !(after >= '0' && after <= '9')) continue;
            text = trim(text.substr(w.size()));
            return w[0];
        }
    }
    return 0;
}

// Openings are held in paise with debit positive and credit negative. When a cell is blank or
// refused, the ledger's opening stays as it was.
void read_opening(Books& books, RowContext& ctx, int64_t stored_opening)
{
    Ledger& l = ctx.row.ledger;
    std::string side = lower(ctx.text("drcr"));
    const std::string ob = ctx.text("opening");
    // A typed "01/04/2026" that the spreadsheet turned into a date is refused as the
    // typed text is.
    if (ctx.refuse_unread("opening", "Opening balance") || ob.empty()) return;
    std::string figure = ob;
    // A mark in the balance cell overrides the separate Dr/Cr column, being closer to the figure.
    if (const char mark = take_side(figure)) side = std::string(1, mark);
    double v = 0;
    const std::string low = lower(figure);
    // These marks stand for zero and would not read as a number; v stays 0, so the opening is set
    // to zero rather than left unchanged.
    const bool nil = low == "nil" || low == "-" || low == "--";
    if (!nil && !read_figure(figure, v)) {
        add_error(ctx.row, "Opening balance '" + ob + "' is not a number");
        return;
    }
    // Only the size is taken here; the sign is decided below from the side, the typed minus or the
    // group.
    const int64_t amount = to_paise(std::fabs(v));
    if (!within_amount_limit(amount)) {
        add_error(ctx.row, amount_limit_message("Opening balance '" + ob + "'"));
        return;
    }
    // With a side given, a typed minus has no effect: "5,000 Cr" becomes -500000 paise. A text in
    // the Dr/Cr column that does not begin with c counts as debit.
    if (!side.empty()) {
        l.opening = side[0] == 'c' ? -amount : amount;
    } else {
        const char nature = nature_of(books, l.grp);
        if (v < 0)
            l.opening = -amount;
        else if (v > 0)
            l.opening = (nature == 'L' || nature == 'I') ? -amount : amount;
        else
            l.opening = 0;
    }
    // A bill-wise ledger's bills must carry a changed opening; one split over bills
    // cannot be rewritten from a single figure.
    if (l.billwise && l.opening != stored_opening && l.id != 0 && !opening_bills_for(books, l.id, l.opening))
        add_error(ctx.row, "The opening is split into bills - change it in the ledger");
}

// A blank cell leaves its field as it was. The group and the bill-wise flag are read before the
// opening, because read_opening uses both.
void fill_ledger(Books& books, const GroupKeys& groups, RowContext& ctx, bool existed)
{
    Ledger& l = ctx.row.ledger;
    // Must be taken before read_opening overwrites it; the bill check compares the new opening
    // with this one.
    const int64_t stored_opening = l.opening;
    if (const std::string alias = ctx.text("alias"); !alias.empty()) l.alias = alias;
    read_group(books, groups, ctx, existed);
    if (const std::string bw = ctx.text("billwise"); !bw.empty())
        l.billwise = is_one_of(name_key(bw), {"yes", "y", "true", "1", "applicable"});
    if (const std::string days = ctx.text("credit_days"); !ctx.refuse_unread("credit_days", "Credit period") && !days.empty()) {
        bool ok = false;
        // A plain number is rounded toward zero; a text such as "30 days" that does not parse goes
        // to leading_int instead.
        const double v = parse_number(days, ok);
        l.credit_days = ok ? clamp_days(v) : leading_int(lower(days));
    }
    read_contact(ctx);
    read_gst(ctx);
    read_opening(books, ctx, stored_opening);
    if (const std::string acno = ctx.text("acno"); !acno.empty()) l.bank_acno = acno;
    if (const std::string ifsc = ctx.text("ifsc"); !ifsc.empty()) l.ifsc = upper_ascii(ifsc);
}

}

// Matches whole names and aliases only, without the looser steps of find. The keys are built anew
// for each call, so a loop should hold its own GroupKeys. The pointer leads into books.groups and
// outlives the temporary.
const Group* group_by_key(const Books& books, const std::string& key) { return GroupKeys(books).by_key(key); }

// Several keys meet more than one test, so the order counts: "openingtype" is a Dr/Cr column and
// stands before opening. PAN is matched whole or at the start, because "company" contains "pan",
// and the name rule shuts out bank and mailing names.
std::vector<ColumnRule> ledger_column_rules()
{
    using K = const std::string&;
    return {
        {"drcr", [](K k) { return is_one_of(k, {"drcr", "crdr", "creditdebit", "debitcredit", "drorcr", "crordr",
                                                "openingtype", "type"}) || has(k, "balancetype"); }},
        {"credit_days", [](K k) { return has(k, "credit") && (has(k, "period") || has(k, "days")); }},
        {"billwise", [](K k) { return has(k, "bill"); }},
        {"opening", [](K k) { return has(k, "opening") || is_one_of(k, {"balance", "openingbal", "obal"}); }},
        {"regtype", [](K k) { return has_any(k, {"registration", "regtype", "dealertype"}) ||
                                     is_one_of(k, {"gsttype", "regntype"}); }},
        {"gstin", [](K k) { return has_any(k, {"gstin", "gstno", "gstnumber"}) || is_one_of(k, {"gst", "uin"}); }},
        {"pan", [](K k) { return is_one_of(k, {"pan", "itpan", "incometaxpan"}) || k.rfind("panno", 0) == 0 ||
                                 k.rfind("pannumber", 0) == 0; }},
        {"alias", [](K k) { return has(k, "alias"); }},
        {"group", [](K k) { return has(k, "group") || is_one_of(k, {"under", "parent"}); }},
        {"pin", [](K k) { return has_any(k, {"pincode", "postal", "zip"}) || k == "pin"; }},
        {"state", [](K k) { return has(k, "state"); }},
        {"address", [](K k) { return has_any(k, {"address", "addr"}) || is_one_of(k, {"city", "district", "town"}); }},
        {"phone", [](K k) { return has_any(k, {"phone", "mobile", "contactno", "whatsapp"}) || k == "contact"; }},
        {"email", [](K k) { return has(k, "email") || is_one_of(k, {"mail", "emailid"}); }},
        {"acno", [](K k) { return has_any(k, {"accountno", "acno", "accountnumber", "bankaccount"}); }},
        {"ifsc", [](K k) { return has(k, "ifsc"); }},
        {"name", [](K k) { return (has(k, "name") && !has(k, "mailing") && !has(k, "bank")) ||
                                  is_one_of(k, {"particulars", "ledger", "party", "account"}); }},
    };
}

Plan ledger_rules(Books& books, const SheetRows& rows, const CellMarks& marks)
{
    // Built once here so that rows do not each rebuild the keys. The lambda holds it by reference,
    // which is valid only until this function returns.
    const GroupKeys groups(books);
    return build_plan(
        books, rows, "ledgers", ledger_column_rules(),
        [&books, &groups](RowContext& ctx, bool existed) { fill_ledger(books, groups, ctx, existed); }, marks);
}

// Each wording must keep the words its rule in ledger_column_rules looks for, such as "credit"
// with "period". Bank account number and IFSC are read when a sheet has them but have no heading
// here.
std::vector<std::string> ledger_headings()
{
    return {"Name",  "Alias", "Group", "Maintain Bill by Bill (Yes/No)", "Default Credit Period (days)",
            "Address", "State", "Pincode", "Phone", "Email", "Registration Type", "GSTIN", "PAN",
            "Opening Balance", "Dr/Cr"};
}

}
