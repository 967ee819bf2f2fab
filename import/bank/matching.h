// Matching the rows of a bank statement to ledgers, the review choices over the
// result, its analysis and the vouchers it becomes. Matching writes nothing: a
// ledger it would make (bank charges, interest, loan, UPI parties) is a proposal
// on the row, made by `make_proposed_ledgers` when the entries are saved.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/voucher.h"
#include "import/bank/statement.h"

class Books;

namespace bank {

// A reference read out of a narration.
struct Ref {
    std::string name;   // the counterparty as the bank wrote it
    std::string bank;   // the bank code of the reference
    std::string id;     // UPI id before "@", or "xx" and the masked account digits
};

struct MatchOptions {
    std::string upi_mode = "each";   // "each", "common" or "none"
    bool analyse = true;
    int64_t big = 0;                 // paise; above it an unmatched row goes to the fallback
};

// A ledger to be made on save.
struct NewLedger {
    std::string name;    // empty: no proposal
    std::string group;
    std::string reg_type;
    std::string upi;
    std::string phone;
};

// The status of a row whose money in or out the statement does not tell: it is
// left out until the user chooses.
inline constexpr const char* undecided_status = "in or out? (Enter)";

struct Match {
    Row row;
    bool include = true;
    std::string status;
    int64_t ledger = 0;
    std::string reason;
    std::string vtype;
    NewLedger proposed;  // set while ledger is 0 and a ledger is to be made
};

struct MatchResult {
    int64_t bank_ledger = 0;
    int from = 0;
    int to = 0;
    std::vector<Match> matches;
    int64_t books_balance = 0;
    int64_t statement_balance = 0;
};

struct Analysis {
    int64_t charges = 0, interest = 0, emi = 0, loan = 0, cash_in = 0, cash_out = 0,
            upi_in = 0, upi_out = 0, unmatched = 0;
    int32_t charges_count = 0, interest_count = 0, emi_count = 0, upi_count = 0,
            unmatched_count = 0;
    std::vector<std::string> recurring;
};

// Narrations.
std::string classify_narration(const Row& row);   // "emi", "charges", "loan", "interest", "cash", "upi" or ""
bool is_upi_narration(const std::string& narration);
std::vector<std::string> mobile_numbers(const std::string& text);
bool parse_upi_ref(const std::string& narration, Ref& ref);
bool parse_imps_ref(const std::string& narration, Ref& ref);
std::string narration_party_name(const std::string& narration);
// Whether the party name a row's narration gives holds a blank the reader
// guessed where a line broke: no party ledger is made of such a name.
bool party_name_guessed(const Row& row);
std::string counterparty_key(const std::string& narration);
std::string narration_upi_id(const std::string& narration);

// Ledgers of statement rows.
std::string voucher_type_for(const Books& books, int64_t ledger, int64_t amount);
int64_t find_ledger_by_keys(const Books& books, const std::vector<std::string>& names);
int64_t ledger_under_group(const Books& books, const std::string& group);
// Finds the first of names, else makes a ledger of the first name; 0 on any failure.
int64_t find_or_make_party(Books& books, const std::vector<std::string>& names,
                           const std::string& group, const std::string& reg_type);
int64_t upi_party_ledger(Books& books);
// The names of the ledgers under Sundry Debtors and Sundry Creditors.
std::vector<std::string> party_ledger_names(const Books& books);
std::vector<std::pair<std::string, std::string>> load_bank_rules(Books& books);
int64_t balance_before(const Statement& st, int date);
int64_t find_bank_ledger(const Books& books, const Statement& st);

// Matching. The form without options runs with upi_mode "none", analyse false, big 0.
MatchResult match_statement_rows(Books& books, const Statement& st, int64_t bank_ledger, int from,
                                 int to, int64_t in_ledger, int64_t out_ledger,
                                 const MatchOptions& options);
MatchResult match_statement_rows(Books& books, const Statement& st, int64_t bank_ledger, int from,
                                 int to, int64_t in_ledger, int64_t out_ledger);
// The row's ledger as shown: its name, "<name> (new)" for a proposal, empty for none.
std::string match_ledger_text(const Books& books, const Match& m);
// Makes (or finds by name) every proposed ledger of the included rows and points the
// rows to them; returns the number made. The caller holds the save's savepoint.
int make_proposed_ledgers(Books& books, MatchResult& result);

// Choices while reviewing. These make their ledgers at once.
void assign_match_ledger(Books& books, MatchResult& result, size_t index, int64_t ledger,
                         bool same_party);
int64_t new_party_for_row(Books& books, MatchResult& result, size_t index, const std::string& name);
int64_t upi_party_for_row(Books& books, MatchResult& result, size_t index, const std::string& name);
int upi_parties_for_all(Books& books, MatchResult& result);
void remember_bank_rules(Books& books, const MatchResult& result);

Analysis analyse_matches(const MatchResult& result);

// Gives an undecided row its direction (+1 money in, -1 out) and the voucher type
// that follows; the row is then entered.
void set_row_direction(Books& books, MatchResult& result, size_t index, int direction);

// One two-line voucher per included row, in row order; raises for an included row
// without a ledger or whose money in or out is not chosen.
std::vector<Voucher> statement_vouchers(Books& books, const MatchResult& result);

}
