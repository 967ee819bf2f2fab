// The GST record of a period: one GstRow per sales, purchase, credit-note or debit-note
// voucher, with its party on the voucher's date, the place of supply, the invoice and
// taxable values, the tax posted under each head, the tax that reverse charge implies and
// its HSN/rate lines. Every GST return is computed from these rows alone.
//
// A company's registration type can change inside a period (Regular to Composition or
// back, by its dated history): a read covers only the dates of the type asked for, and can
// say which dates those were ("1-Apr-26 to 14-May-26").
//
// Row amounts are paise and never negative: a credit note carries the same amounts as an
// invoice and each return applies the sign of the kind itself. Line amounts are rupees
// held as doubles, signed against the voucher's direction.
#pragma once
#include "core/gst.h"
#include "core/voucher.h"
#include "core/voucher_io.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Books;

// One HSN/rate line of a row: an item line, or a ledger line (item 0, qty 0). The taxes
// are the line's share of the tax the voucher posted (on reverse charge, of the tax its
// rates give): each head shared by the tax the lines' rates give under it, cess by the
// lines' own cess rates.
struct GstLine {
    std::string hsn{};
    double rate = 0;     // per cent
    double qty = 0;
    int64_t item = 0;
    double amount = 0;   // rupees, negative against the voucher's direction
    bool service = false; // a service item, or a ledger line with a SAC (99...)
    double igst = 0;     // rupees
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
};

struct GstRow {
    int64_t voucher_id = 0;
    int32_t date = 0;
    std::string number{};
    std::string party{};     // "" without a party ledger
    std::string gstin{};     // the party's GSTIN on the date
    std::string vtype{};     // the type's name; the base when the type is missing
    bool inter_state = false;
    int64_t value = 0;       // invoice value: what was posted to the party
    int64_t taxable = 0;     // the lines' sum
    int64_t igst = 0;        // tax posted under each head
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t cess = 0;
    bool is_note = false;    // read as a Credit Note or Debit Note
    std::vector<GstLine> lines{}; // item lines first, then ledger lines
    bool reverse_charge = false;
    int64_t rcm_igst = 0;    // reverse charge: the tax the voucher's rates give
    int64_t rcm_cgst = 0;
    int64_t rcm_sgst = 0;
    std::string pos{};       // place of supply, a state name (place_of_supply)
    std::string reg_type{};  // the party's registration type on the date
    std::string etin{};      // the e-commerce operator's GSTIN
    // A note whose goods or charges lie under Purchase Accounts: a Debit Note returning
    // goods to a supplier, or a supplier's Credit Note. It adjusts the input tax and is
    // no outward supply.
    bool inward_note = false;
    std::string ref_no{};    // a note's original invoice, as typed
    int32_t ref_date = 0;
};

struct GstTotals {
    int64_t taxable = 0;
    int64_t igst = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t cess = 0;
};

// The GST vouchers of a period read once: the given bases, optional and cancelled
// vouchers left out, post-dated ones kept. Every computation over the period (the rows of
// each return, the checks) works from one such read.
struct GstVouchers {
    int32_t from = 0;
    int32_t to = 0;
    std::vector<Voucher> vouchers{};                   // in date then id order
    std::map<std::string, std::vector<size_t>> by_base{}; // positions in vouchers, per base read
};

// "Sales", "Credit Note", "Purchase", "Debit Note".
const std::vector<std::string>& gst_bases();

GstVouchers load_gst_vouchers(Books& books, int32_t from, int32_t to,
                              const std::vector<std::string>& bases = gst_bases());

// The same vouchers read a few days at a time, in date order, each piece (a GstVouchers of
// its own days) handed to `piece`: a long period is never held at once. Stops when `piece`
// returns false. `load` reads each piece (load_gst_vouchers, or another read of the kind).
using GstLoad = GstVouchers (*)(Books&, int32_t, int32_t, const std::vector<std::string>&);
void each_gst_piece(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                    const std::function<bool(const GstVouchers&)>& piece, GstLoad load = load_gst_vouchers);

// The same vouchers one at a time in date then id order, each with its base, only the one in
// hand held (optional and cancelled ones too with Unposted::Keep, listed in no base when read
// in pieces). Stops when `each` returns false.
using GstEach = std::function<bool(const Voucher&, const std::string& base)>;
// A voucher of a base handed on by a computation that reads it (to count its issues too).
using GstAlso = std::function<void(const Voucher&, const std::string& base)>;
void each_gst_voucher(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                      Unposted unposted, const GstEach& each);

// The rows of the vouchers of from..to (inside the read) dated on the company's reg_type
// dates, range by range and within a range base by base in the order given. With ranges,
// the text of those dates is appended to it ("1-Apr-26 to 14-May-26, ..."), also when
// bases is empty; when the company never had reg_type in the period it is left alone.
std::vector<GstRow> gst_rows(Books& books, const GstVouchers& read, int32_t from, int32_t to,
                             const std::vector<std::string>& bases, const std::string& reg_type,
                             std::string* ranges = nullptr);
// The same, reading the bases' vouchers of the period itself.
std::vector<GstRow> gst_rows(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                             const std::string& reg_type, std::string* ranges = nullptr);

// The GST row of one voucher read under the base.
GstRow gst_row(Books& books, const Voucher& v, const std::string& base);


// Adds into `into` a row's amounts, times sign. A reverse-charge row adds the tax its
// rates give and never cess; any other row adds the tax posted under each head.
void sum_gst_row(const GstRow& r, int sign, GstTotals& into);
// The same for each of the rows with that reverse-charge flag.
void sum_gst_rows(const std::vector<GstRow>& rows, int sign, GstTotals& into, bool reverse_charge);

// The paise of a row's lines at a rate of exactly 0 (nil-rated and exempt).
int64_t zero_rate_amount(const GstRow& row);
