// The GST checks of a period: the mistakes in the sales, purchase and note vouchers that
// would make a return wrong, each with its sentence and a hint saying what Enter on it in
// the corrections list will do. The checks only read the books.
//
// Codes, in the order a voucher is examined:
//   nohsn            an item's HSN/SAC missing or malformed (once per item per run)
//   noparty          no party ledger (nothing else is checked on the voucher)
//   gstin_dates      the party's GSTIN is not in force on the date
//   regular_nogstin  a registered party without GSTIN
//   bad_gstin        a GSTIN failing its check character
//   rcm_nogstin      reverse charge on a sale to a party without GSTIN
//   nopos            a place of supply without a GST state code (gstr1_refusals)
//   nostate          the party's state (the place of supply) missing
//   nono, dupno      voucher number missing, or used twice in one voucher type
//   badno            an invoice or note number the portal refuses
//   igst_local       IGST within the state;  cgst_inter  CGST/SGST across states
//   comp_tax         tax charged while the company is under Composition
//   itc_unreg        input tax claimed from an unregistered supplier
//   comp_bill_tax    tax on the bill of a supplier registered as Composition (composition_bill)
//   notax            no GST charged on a taxable sale
//   taxdiff          the tax posted on a supply differs from the tax its rates give
#pragma once
#include "gst/gst_rows.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class Books;

struct GstIssue {
    int64_t voucher_id = 0;
    int64_t party_id = 0;  // 0 without a party ledger
    int64_t master_id = 0; // the stock item to correct ("nohsn"); else 0
    int32_t date = 0;
    std::string vtype{};   // the type's name; the base when the type is missing
    std::string number{};
    std::string party{};
    std::string problem{};
    std::string hint{};
    std::string code{};
};

// The issues of the period's vouchers in the order found: base by base (Sales, Credit
// Note, Purchase, Debit Note), each by date then id; optional and cancelled vouchers are
// not examined, post-dated ones are.
std::vector<GstIssue> gst_voucher_checks(Books& books, int32_t from, int32_t to);
// The same over the period's vouchers read once (the four GST bases).
std::vector<GstIssue> gst_voucher_checks(Books& books, const GstVouchers& read);
// The same issues in the same order, handed to `found` as they are found, the vouchers read
// a few days at a time; stops when `found` returns false.
void each_gst_issue(Books& books, int32_t from, int32_t to, const std::function<bool(GstIssue&&)>& found);

int gst_problem_count(Books& books, int32_t from, int32_t to);

// The digest label of a code ("dupno" gives "duplicate voucher no."); "" for an unknown code.
std::string gst_issue_label(const std::string& code);
// The digest of a list: "label count" per code in the order of first appearance, joined
// by ",  " ("voucher no. missing 2,  duplicate voucher no. 1"); "" without issues.
std::string gst_issue_digest(const std::vector<GstIssue>& issues);
// The same digest from the codes alone, counted as the issues are found.
struct GstIssueCounts {
    std::vector<std::pair<std::string, int>> counts{}; // by first appearance
    int64_t total = 0;
    void add(const std::string& code);
    std::string digest() const;
};

// The counts each_gst_issue finds over a period, in the same order of first appearance, from
// the period's vouchers read for another purpose: each piece holds every GST base (as
// load_gst_vouchers reads them), the pieces in date order.
class GstIssueTally {
public:
    explicit GstIssueTally(Books& books);
    ~GstIssueTally();
    GstIssueTally(const GstIssueTally&) = delete;
    GstIssueTally& operator=(const GstIssueTally&) = delete;
    void add(const GstVouchers& piece);
    // One voucher of a GST base, not optional nor cancelled.
    void add(const Voucher& v, const std::string& base);
    GstIssueCounts counts() const;

private:
    struct State;
    Books& m_books;
    std::unique_ptr<State> m_state;
};

// The counts of GstIssueTally kept apart by date, so that the counts of a period add up from
// those of its dates. Where an issue stands in each_gst_issue's order: the place of its base
// among the GST bases, the voucher's date and id, then 0 for an item's code or 1 and the
// code's place among the checks of a voucher.
using GstIssuePlace = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t>;
struct GstDayIssues {
    struct Code {
        int64_t count = 0;
        GstIssuePlace first{};
    };
    // Every code but a number used twice; "nohsn" counts nothing here, its place is the
    // first voucher where any item's code fails.
    std::map<std::string, Code> codes{};
    // The items whose code fails, each counted once over a period: by id, a bit each.
    std::vector<bool> failing_items{};
    std::set<int64_t> failing_far{}; // ids out of the bits' reach
    void fail(int64_t item);
    std::vector<int64_t> failing() const;
    // The vouchers whose number is checked for repeats, by type and number: how many, and
    // the first two in date then id order (when: the stored date, a stray's fraction kept).
    struct Numbered {
        double when = 0;
        int64_t date = 0;
        int64_t id = 0;
        int64_t at = 0; // the base's place
        bool operator<(const Numbered& o) const { return std::tie(when, id) < std::tie(o.when, o.id); }
    };
    struct NumberUse {
        int64_t count = 0;
        std::vector<Numbered> first_two{};
    };
    std::map<std::pair<int64_t, std::string>, NumberUse> numbers{};

    // One voucher of a GST base, not optional nor cancelled, dated `when`. Only the numbers
    // `counted` says may repeat (another voucher of the type has it) are kept.
    void add(Books& books, const Voucher& v, const std::string& base, double when,
             const std::function<bool(int64_t vtype, const std::string& number)>& counted);
    void note(const std::string& code, const GstIssuePlace& at, int64_t count);
    void note_number(const std::pair<int64_t, std::string>& key, int64_t count, const std::vector<Numbered>& first);
    void add(const GstDayIssues& other);
    // The counts as GstIssueTally gives them over the same vouchers.
    GstIssueCounts counts() const;
};

// What in a row of outward supply makes the GST portal refuse GSTR-1, in the words of the
// corrections list and in the order the checks run: a place of supply without a GST state
// code ("nopos"), a number the portal does not take ("badno"), IGST posted on a supply
// within the State ("igst_local"). None for an inward note. The return's files refuse on
// these alone, and the checks list each of them on every sale.
struct GstRefusal {
    std::string code{};
    std::string problem{};
    std::string hint{};
};
std::vector<GstRefusal> gstr1_refusals(const GstRow& row);

// Whether the portal takes an invoice or note number: 1 to 16 characters, each a letter,
// a digit, "/" or "-", not all of them zeros.
bool portal_number_ok(const std::string& number);

// The GSTIN check: 15 characters whose 15th is the check character of the first 14,
// letters in either case.
bool gstin_valid(const std::string& gstin);
