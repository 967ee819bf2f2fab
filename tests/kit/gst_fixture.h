// A GST company for the tests of the GST returns, checks and reports: a Regular company
// in Rajasthan with a valid GSTIN; tax ledgers for each duty head; the Sales and Purchase
// ledgers and an unrated Freight ledger under Sales Accounts; items with HSN/SAC codes and
// rates (one with a dated rate change); parties in and out of the state, registered,
// composition, unregistered and consumer; and invoices built and posted in one call, with
// the tax the books work out for them unless a test gives its own:
//
//     kit::GstCompany g;
//     int64_t id = g.post({.party = g.mumbai, .items = {{g.fan, 100000}}});  // 18% IGST
//     g.set_reg_history("20260401|Regular;20260515|Composition");
#pragma once
#include "core/books.h"
#include "tests/kit/company.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// A GSTIN of the state code and PAN, entity "1", "Z", with its check character.
std::string make_gstin(const std::string& state_code, const std::string& pan);

// The company: "GST Traders", Rajasthan, GSTIN 08AABCG1234F1Z?, Regular, FY from 1-Apr-26.
CompanyInfo gst_company_info();

struct GstItemLine {
    int64_t item = 0;
    int64_t amount = 0; // paise
    double qty = 1;
};

// One invoice or note. Goods and charges sit on the side of the base (credited on Sales and
// Debit Notes, debited on Purchases and Credit Notes); the party takes the balance.
struct GstInvoice {
    std::string type = "Sales";  // a voucher type name
    int32_t date = 20260410;
    int64_t party = 0;
    std::vector<GstItemLine> items{};                     // under the trading ledger
    std::vector<std::pair<int64_t, int64_t>> charges{};  // (ledger, amount): freight and the like
    bool auto_tax = true;                                 // the books' own tax on the duty ledgers
    std::vector<std::pair<int64_t, int64_t>> taxes{};    // (duty ledger, amount) posted as well
    std::string number{};                                 // empty: the next automatic number
    std::string ship_state{};
    bool rcm = false;
    bool optional = false;
    bool cancelled = false;
    bool postdated = false;
    std::string eco{};
    int64_t trading = 0;  // 0: Sales or Purchase by the base (Sales for a Debit Note to a debtor)
};

class GstCompany {
public:
    // A new company of its own in a temporary folder.
    explicit GstCompany(CompanyInfo info = gst_company_info());
    // The same masters and particulars (gst_company_info's state, GSTIN and registration)
    // set up in books opened elsewhere, such as a test program's company.
    explicit GstCompany(Books& books);
    ~GstCompany();
    GstCompany(const GstCompany&) = delete;
    GstCompany& operator=(const GstCompany&) = delete;

    Books& books() { return *m_books; }
    // Runs statements that return nothing, then reloads the masters.
    void exec(const std::string& sql);
    // The first column of the first row, 0 when there is none.
    int64_t scalar(const std::string& sql);

    // Duty ledgers, trading ledgers and an unrated charge under Sales Accounts.
    int64_t igst = 0, cgst = 0, sgst = 0, cess = 0;
    int64_t sales = 0, purchase = 0, freight = 0;
    // Items: rice 1006 at 5%, fan 8414 at 18%, phone 8517 at 18% from 1-May-26 and 12%
    // before, book 4901 at 0%, repair (a service, SAC 998719) at 18%.
    int64_t rice = 0, fan = 0, phone = 0, book = 0, repair = 0;
    // Parties. Debtors: jaipur (Regular, own state), mumbai (Regular, Maharashtra), walkin
    // (Consumer, own state), delhi_consumer (Unregistered, Delhi, no GSTIN). Creditors:
    // supplier (Regular, own state), pune_supplier (Regular, Maharashtra), small_supplier
    // (Composition, own state), unreg_supplier (Unregistered, own state). Debtor
    // kota_converted registered on 1-May-26: Unregistered without GSTIN before, by its history.
    int64_t jaipur = 0, mumbai = 0, walkin = 0, delhi_consumer = 0;
    int64_t supplier = 0, pune_supplier = 0, small_supplier = 0, unreg_supplier = 0;
    int64_t kota_converted = 0;

    // A party ledger under the group; the GSTIN is taken as given (empty for none).
    int64_t party(const std::string& name, const std::string& state, const std::string& gstin,
                  const std::string& reg_type, const std::string& group = "Sundry Debtors",
                  const std::string& gst_hist = "");
    int64_t item(const std::string& name, const std::string& hsn, double rate, const std::string& kind = "Goods",
                 const std::string& gst_hist = "");
    // A ledger under the group with the GST switch and rate.
    int64_t ledger(const std::string& name, const std::string& group, bool gst_applicable = false, double rate = 0);

    // The voucher of an invoice, not saved.
    Voucher build(const GstInvoice& inv);
    // Builds and saves; returns the id.
    int64_t post(const GstInvoice& inv);

    // The company's registration history, stored and in force. Its earliest entry also
    // covers the dates before it: "20260401|Regular;20260515|Composition".
    void set_reg_history(const std::string& hist);
    // The company's particulars changed through the books' own saver.
    void alter(const std::function<void(CompanyInfo&)>& change);

private:
    void set_up();

    std::unique_ptr<Company> m_own;
    Books* m_books = nullptr;
};

}
