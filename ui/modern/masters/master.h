// The parties and items list of the Modern mode: a list card with the search
// box, the add and Excel buttons and the rows; beside it the pane of the
// selected record (its figures, buttons and transactions). The search box
// keeps the focus, so typing filters at once; Up, Down, Enter, PgUp, PgDn and
// the wheel move the selection and the pane's table.
//
// The list is read at the first paint after it was marked not loaded (the
// reload, the add and edit callbacks, the import). The pane reads the party
// record and its transactions once per selection.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "quick/lists.h"
#include "quick/masters.h"
#include "quick/open_bills.h"
#include "ui/modern/framework/mscreen.h"

namespace mui {

class Master : public MScreen {
public:
    explicit Master(bool items_view) : items(items_view) {}

    bool items = false;
    std::vector<quick::PartyRow> party_rows;
    std::vector<quick::ItemRow> item_rows;
    bool loaded = false;
    int64_t selected = 0;
    int top_row = 0;
    std::vector<quick::Txn> txns;
    int64_t txns_owner = -1;
    // Voucher id to {the party's amount on it, running balance}, paise.
    std::map<int64_t, std::pair<int64_t, int64_t>> balances;
    int txn_scroll = 0;
    // The selected party's record, read with its transactions.
    quick::Party party{};

    bool key(const Key& k) override;
    void reload() override
    {
        loaded = false;
        txns_owner = -1;
    }
    bool wheel(int delta) override;
    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;

    // Positions in the party or item rows matching the search, in list order.
    std::vector<int> filtered();
    // What the empty filtered list says: "No match", "No parties yet" or "No items yet".
    std::string empty_text() const;
    // Reads the list again (the first paint does it when not loaded).
    void load();
    // The number of list rows shown in an area this high.
    static int rows_shown(int height);
    // Makes the selection and the top row valid for the filtered list.
    void settle(const std::vector<int>& rows, int shown);

    void draw_party(Painter& p, int x, int y, int w, int h);
    void draw_item(Painter& p, int x, int y, int w, int h);
    void draw_txns(Painter& p, int x, int y, int w, int h, const std::vector<quick::Txn>& rows, bool running);
    // Reads the selected party's record, transactions and running balances.
    void load_party_txns();
    // Reads the 60 latest vouchers that moved the selected item.
    void load_item_txns();

    void add();
    void import_excel();
    void excel_template();
    // Opens the form of the selected record; the callback marks the list stale.
    void edit(int64_t id);

private:
    std::vector<std::string> m_keys; // each row's lower-cased search text
    std::vector<int> m_match;
    std::string m_match_q;
    bool m_match_valid = false;
    int m_left = 0;  // the area's left edge at the last paint
    int m_shown = 1; // list rows shown at the last paint
    int m_txn_rows = 10;
};

}
