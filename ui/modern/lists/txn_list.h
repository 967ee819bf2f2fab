// The Modern list of one voucher section: Sale Invoices, Payment-In, Sale
// Return / Credit Note, Purchase Bills, Payment-Out, Purchase Return / Debit
// Note and Expenses. It shows the period's vouchers of the section with
// summary tiles, a searchable table whose rows open the voucher, and adds a new
// entry of the section (button, Alt+N, Insert).
//
// The list is read on the first draw and again after a period change, Ctrl+R,
// Alt+F5 or a reload (a form opened from it closing). The document lists (sales,
// purchases and their returns) hold only the rows around those shown, read by
// their position, and their tiles' totals; scrolling reads the rows it reaches
// and a new search text looks the period's documents up once (a long list's on a
// worker behind the wait). The other lists
// read the period whole and the search filters the rows read. The money lists
// read their "qmoney." marks, and every list its "qexp." marks, with one scan
// each; a money entry's mode and what it settles are read when its row shows.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "quick/open_bills.h"
#include "quick/txn_pages.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

// The "by" note of a money entry: "  (by " + the ledger named in meta "qby." +
// the voucher id + ")", empty when there is none or the ledger is gone.
std::string txn_by_text(App& app, int64_t voucher);

class TxnList : public MScreen {
public:
    enum class Table { document, money, plain };

    explicit TxnList(std::string key);

    std::string key;
    // The rows read: a document list's rows from position `first` on, another list's all.
    std::vector<quick::Txn> rows;
    size_t first = 0;
    bool loaded = false;
    // Payment-In and Payment-Out: the mode and against texts of the vouchers shown so far.
    std::map<int64_t, std::pair<std::string, std::string>> notes;
    // Those of one voucher, read when its row is first shown.
    const std::pair<std::string, std::string>& money_note(int64_t voucher);

    void reload() override { loaded = false; }
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    // Reads the period's rows of the section.
    void load();
    // The section's add action.
    void add_new();
    Table table() const;
    // The type filter of the section ("Sales", "Receipt" ...; empty for every type).
    std::string type_filter() const;
    // The rows read that match the search, in list order.
    const std::vector<size_t>& matching();
    // How many rows match the search in the whole list.
    size_t total_rows();
    // A document list reads the rows first .. first + n - 1 when it does not hold them.
    void read_rows(size_t from, size_t n);
    // The tiles over the table: label and amount.
    std::vector<std::pair<std::string, int64_t>> tiles();

private:
    bool paged() const { return table() == Table::document; }
    // A new search text of a document list: looked up at once in a short list, on a worker
    // behind the wait (which counts and stops on Esc) in a long one.
    void search(const std::string& q);
    // A list read whole: its rows are in (their search keys made).
    void rows_read();
    // A worker reads the rows of a long period.
    bool m_reading = false;
    // The list's count without a search, as last read.
    int64_t m_all_count = 0;
    // The search text a worker is looking up, while it does.
    std::string m_searching;
    bool m_search_running = false;
    // A document list: where its rows lie, for the search text it was looked up with, and its totals.
    quick::DocIndex m_index;
    quick::DocListTotals m_totals;
    // Rows shown at the last draw: what a new search reads first.
    size_t m_visible = 16;
    // The rows' height at the last draw: taller while a party's name in view needs three or four lines.
    int m_row_h = 38;
    // Each row's lower-cased "party number", searched by the "q" field.
    std::vector<std::string> m_search_keys;
    std::vector<size_t> m_match;
    std::string m_match_q;
    bool m_match_valid = false;
};

}
