// GSTR-1 of a period, arranged by the tables of the GST portal: B2B, B2C (large), credit
// and debit notes to registered and unregistered parties, B2C (others) summed by place of
// supply and rate, nil-rated and exempted supplies, the HSN-wise summaries, documents
// issued and supplies through e-commerce operators.
//
// Taxes are those the vouchers posted, each line with its share (GstLine); a credit note
// against a B2C (large) invoice is a B2C (large) note; a Debit Note returning goods to a
// supplier is no outward supply and stays out of every table. Amounts are rupees held as doubles with all their
// decimals, rounded only where they are shown or written. A party is registered when it
// has a GSTIN on the voucher's date.
#pragma once
#include "gst/gst_rows.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class Books;
struct VoucherType;

struct Gstr1Item {
    double rate = 0;
    double taxable = 0;
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
};

struct Gstr1Invoice {
    int64_t voucher_id = 0;
    std::string gstin{};      // empty for an unregistered party
    std::string party{};
    std::string number{};
    std::string pos{};        // "08-Rajasthan"; the name alone when the state has no code
    std::string note_type{};  // "D" for a Debit Note, else "C"
    std::string etin{};
    int32_t date = 0;
    double value = 0;         // never negative
    bool reverse_charge = false;
    bool inter_state = false;
    std::vector<Gstr1Item> items{}; // one per rate, ascending, 0% included; unsigned
};

struct Gstr1B2csRow {
    std::string type{};        // "E" with an operator, else "OE"
    std::string pos{};
    std::string supply_type{}; // "INTER" or "INTRA"
    std::string etin{};
    double rate = 0;
    double taxable = 0;        // net of notes
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
    // The first voucher summed into the row, to name it in messages.
    std::string first_number{};
    int32_t first_date = 0;
};

struct Gstr1HsnRow {
    std::string hsn{};
    std::string description{};
    std::string uqc{};
    double qty = 0;            // signed: credit notes subtract
    double value = 0;          // taxable value plus every tax
    double rate = 0;
    double taxable = 0;
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
};

// How a row counts: a credit note subtracts (-1), an invoice or a debit note adds; "D" for
// a Debit Note, else "C".
struct Gstr1Kind {
    int sign = 1;
    std::string note_type = "C";
};
Gstr1Kind gstr1_kind(const Books& books, const GstRow& row);

// A row's rate table: one entry per rate, ascending, with its lines' amounts unsigned and
// their shares of the taxes.
std::vector<Gstr1Item> gstr1_items(const GstRow& row);

// "08-Rajasthan"; the name alone when the state has no code.
std::string gstr1_pos(const std::string& pos);

// The table a row of outward supply lands in (None: an invoice without a rated line, whose
// sums count only in the nil, HSN and e-commerce tables). against_large says whether a note's
// original invoice was B2C (large); it is asked only where that decides.
enum class Gstr1Table { None, B2b, B2cl, Cdnr, Cdnur, B2cs };
Gstr1Table gstr1_table(const GstRow& row, const std::vector<Gstr1Item>& items,
                       const std::function<bool(const GstRow&)>& against_large);
// Whether the row's table depends on its original invoice (a note to an unregistered party
// with a reference, not itself inter-State above the B2C (large) limit).
bool gstr1_asks_original(const GstRow& row);
// Whether the note's original invoice was B2C (large): the first sale of the dates (by date
// and id, optional and cancelled ones left out) with its reference and party, else the one of
// its reference date.
bool gstr1_against_large(Books& books, const GstRow& note, const std::vector<std::pair<int32_t, int32_t>>& dates);

// The voucher's type when it counts among the documents issued: a Sales, Credit Note or Debit
// Note type, cancelled vouchers too, optional ones not, a supplier's note not; else null.
const VoucherType* gstr1_document_type(const Books& books, const Voucher& v);

// The vouchers GSTR-1 reads, a voucher at a time, optional and cancelled ones among them:
// stretch by stretch of the period's Regular dates, base by base (Sales, Credit Note, Debit
// Note); each with its base and the test of whether a note's original invoice was B2C (large).
using Gstr1Each = std::function<void(const Voucher&, const std::string& base,
                                     const std::function<bool(const GstRow&)>& against_large)>;
void each_gstr1_voucher(Books& books, int32_t from, int32_t to, const Gstr1Each& each);

// The rows' sums of value, taxable value and every tax (texts and rate empty).
Gstr1HsnRow gstr1_hsn_total(const std::vector<Gstr1HsnRow>& rows);

struct Gstr1DocRow {
    std::string nature{};      // "Invoices for outward supply", "Credit Note", "Debit Note"
    std::string from_no{};     // first non-empty number of the series
    std::string to_no{};       // last non-empty number
    int32_t total = 0;         // cancelled ones included
    int32_t cancelled = 0;
};

struct Gstr1EcoRow {
    std::string etin{};
    std::string name{};        // the operator's ledger; empty when no ledger has the GSTIN
    double net_value = 0;      // signed
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
};

struct Gstr1Data {
    int32_t from = 0;
    int32_t to = 0;
    std::vector<Gstr1Invoice> b2b{};
    std::vector<Gstr1Invoice> b2cl{};
    std::vector<Gstr1Invoice> cdnr{};
    std::vector<Gstr1Invoice> cdnur{};
    std::vector<Gstr1B2csRow> b2cs{};
    std::vector<Gstr1HsnRow> hsn_b2b{};
    std::vector<Gstr1HsnRow> hsn_b2c{};
    std::vector<Gstr1DocRow> docs{};
    std::vector<Gstr1EcoRow> eco{};
    // Inter-State and intra-State to registered persons, then the same to unregistered.
    std::array<double, 4> nil{};    // filled when the setting "gst_zero_as" is "nil"
    std::array<double, 4> exempt{}; // filled otherwise
    // (number, date) of each invoice or note whose number the portal refuses, as read.
    std::vector<std::pair<std::string, int32_t>> bad_numbers{};
    // (type and number, date) of each supply within the State with IGST posted on it
    // (saved before the place of supply followed the party).
    std::vector<std::pair<std::string, int32_t>> igst_within_state{};
    // Each other refusal of a voucher (gstr1_refusals), in the words of the corrections list.
    struct Refusal {
        std::string number{};
        int32_t date = 0;
        std::string problem{};
    };
    std::vector<Refusal> other_refusals{};
};

// The vouchers GSTR-1 and its checks read, in one go: the four GST bases of the period,
// listed per base without optional and cancelled vouchers, which stay in `vouchers`
// for the documents issued.
GstVouchers load_gstr1_vouchers(Books& books, int32_t from, int32_t to,
                                const std::vector<std::string>& bases = gst_bases());

// The return period holding day: its calendar month, or its quarter (April, July, October
// or January and the two months after) for a quarterly filer.
std::pair<int32_t, int32_t> gst_return_period(const Books& books, int32_t day);

// The period's vouchers read one at a time, never held at once: stretch by stretch of
// Regular dates, a base at a time (Sales, Credit Note, Debit Note, optional and cancelled
// vouchers among them); each voucher that is neither is handed to `also` as well, when given.
Gstr1Data gstr1_compute(Books& books, int32_t from, int32_t to, const GstAlso& also = nullptr);
// The same over vouchers read once (load_gstr1_vouchers; a read without optional and
// cancelled vouchers counts none of them in the documents issued).
Gstr1Data gstr1_compute(Books& books, const GstVouchers& read);
