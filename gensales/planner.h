// The Generate Sales planner: decides which sales invoices to make for a period (from a
// total, a daily average, the receipts of a cash or bank ledger, or an item-wise list),
// fills each with goods from the stock on hand priced at cost plus a profit percentage,
// and keeps them as `PlannedSale` records. Planning writes nothing to the books.
//
// All randomness comes from the planner's own MT19937, seeded from the settings, so a
// seed and the same books give the same plan. Stock is never sold below what an item, and
// the godown and batch each line comes from, holds from the invoice's date on (every later
// voucher counted), unless negative stock is allowed. An invoice made for an amount comes
// to it to the paisa with every line priced between its cost and the cost plus twice the
// profit set, and a receipt's invoices are kept only when they add up to the receipt. The stock movements of a run are read once and shared by the planners of
// its profit estimates.
//
// Sections: the records; the planner; the entry points (set-up, estimate, run).
#pragma once
#include "core/sales_saver.h"
#include "core/stock.h"
#include "gensales/item_limits.h"
#include "gensales/settings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

class Books;

namespace gensales {

// One fixed line of an item-list invoice.
struct SlotLine {
    int64_t item = 0;
    double qty = 0;
    int64_t value = 0; // paise, before tax
};

// One invoice to make.
struct SaleSlot {
    int32_t date = 0;
    int64_t amount = 0; // paise, tax included; 0 for item-list slots
    int64_t party = 0;
    std::vector<SlotLine> lines{};
    int64_t receipt = 0;
};

// One godown's share of an item's moves: the godown, and the lowest running change from
// each of its moves on (low[j]: min(0, q_j + low[j+1]) over the godown's own moves).
struct PlaceMoves {
    int64_t godown = 0;
    std::vector<double> low{0.0};
    // The same for each batch over the godown's moves of that batch.
    std::map<std::string, std::vector<double>> batch_low{};
};

// Every item's stock movements of a run, read once, sorted by date, with the lowest
// running change from each move on (so the least stock from any date on is known), for
// the item and for each godown that holds it.
struct RunMoves {
    std::unordered_map<int64_t, std::vector<StockMove>> moves;
    std::unordered_map<int64_t, std::vector<double>> low; // low[i]: min(0, q_i + low[i+1])
    std::unordered_map<int64_t, std::vector<PlaceMoves>> places;  // by item, in first-move order
    std::unordered_map<int64_t, std::vector<uint32_t>> place_of;  // by item: each move's place
    std::vector<StockMove> none;
    std::vector<double> none_low{0.0};
};
std::shared_ptr<const RunMoves> read_run_moves(Books& b);

struct ItemStock;

// A godown (with its batch, for an item kept in batches) that an item's goods may come
// from on a date, and how much it can give.
struct Source {
    int64_t godown = 0;
    std::string batch{};
    double avail = 0;
};

// One item as a slot may take it: its price, weight and what it has to sell.
struct Candidate {
    int64_t item = 0;
    double avail = 0;
    double weight = 0;
    double rate = 0; // rupees per unit before tax
    double gst = 0;  // per cent
    double cost = 0; // rupees per unit
    std::string batch{};
    int64_t godown = 0;    // the godown the goods come from
    double first = 0;      // what that godown (or batch) gives alone
    int places = 0;        // the godowns that give a step
    ItemStock* stock = nullptr;
    double step = 1;
    double gross_step = 0; // one step with tax, rupees
    size_t order = 0;      // the place in the planner's item order
    // The prices a line may take, rupees per unit: from the cost to the cost plus twice
    // the profit set.
    double lowest = 0;
    double highest = 0;
};

// One godown's stock of an item as planning advances.
struct ItemPlace {
    int64_t godown = 0;
    const std::vector<double>* low = nullptr;
    size_t cursor = 0; // the godown's moves taken so far
    double on_hand = 0;
    std::map<std::string, double> batches{};
    const std::map<std::string, std::vector<double>>* batch_low = nullptr;
    std::map<std::string, size_t> batch_cursor{}; // each batch's moves taken so far

    // What may be taken now without the godown falling below 0 on this or any later date.
    double sellable() const { return on_hand + (low && cursor < low->size() ? (*low)[cursor] : 0.0); }
    // The same for one batch of the godown holding qty now.
    double batch_sellable(const std::string& batch, double qty) const;
};

// One item's moving stock picture.
struct ItemStock {
    const std::vector<StockMove>* moves = nullptr;
    const std::vector<double>* low = nullptr;
    const std::vector<uint32_t>* place_of = nullptr;
    std::vector<ItemPlace> places{}; // by godown, in the order the moves first name them
    size_t cursor = 0;
    double on_hand = 0;
    double bought = 0;
    double opening = 0;
    double bought_value = 0; // rupees
    std::map<std::string, double> batches{};
    double profit = 0;
    double std_rate = 0;
    bool has_batches = false;
    ItemLimits limits{};
    double step = 0;         // the quantity step, once known
    int32_t gst_date = -1;   // the date of the GST rate last asked for
    double gst = 0;
    int32_t order = -1;      // the place in the planner's item order; -1 when none

    // Takes the moves up to the date into the figures; never goes back.
    void advance_to(int32_t date);
    // What may be sold now without the item falling below 0 on this or any later date.
    double sellable() const;
    double cost_rate() const;
    // The godown's stock, added empty when the item has none there yet.
    ItemPlace& place(int64_t godown);
    // Takes the line's goods out of (or, with a negative sign, back into) the picture.
    void take(int64_t godown, const std::string& batch, double qty);
};

class SalesPlanner {
public:
    SalesPlanner(Books& books, const GenSettings& settings, std::shared_ptr<const RunMoves> moves);

    std::vector<PlannedSale> list{};
    std::string notes{};
    double profit_pct = 0;
    Books& books;
    GenSettings settings;
    std::vector<SaleSlot> slots{};
    int64_t next = 0;
    std::map<int64_t, ItemStock> stock{};
    std::mt19937 rng;
    bool margin_on_sale = false;
    // Invoices of the plan that could not be made, and the remark of the first of them.
    int64_t unmade = 0;
    std::string first_unmade{};
    // "6 could not be made: " and the remark of the first (else the first line of the
    // notes); empty when every invoice was made.
    std::string unmade_text() const;
    // The item list's items, in the list's order: the quantity asked, what invoices hold so
    // far, what a slot could not place (carried, with its value, to a later slot holding
    // the item, or to the next slot after the last one that does), and that last slot.
    struct Listed {
        int64_t item = 0;
        double asked = 0;
        double placed = 0;
        double carried = 0;
        int64_t carried_value = 0;
        size_t last_slot = 0;
    };
    std::vector<Listed> listed{};
    // What the item list could not place, item by item ("Fan 17 of 45, Lamp 2 of 70"),
    // once every slot is filled; empty when the list was met.
    std::string unplaced{};
    // The stock pictures in the books' item order (pointers into `stock`).
    std::vector<std::pair<int64_t, ItemStock*>> item_order{};

    // Fills up to n further slots; true while slots remain.
    bool step(int n);

    double qty_step(int64_t item);
    double round_to_step(int64_t item, double qty);
    void plan_item_list(const std::vector<int32_t>& days);
    bool fill_listed_slot(const SaleSlot& slot);
    bool finish_sale(int32_t date, int64_t party, std::vector<InvLine>& lines, int64_t target, double cost,
                     int64_t receipt);

    // Draws from rng.
    uint32_t draw() { return static_cast<uint32_t>(rng()); }
    double uniform(); // [0, 1] from two draws
    int between(int a, int b);

    // The item's GST rate on the date, cached for the run.
    double gst_rate(int64_t item, int32_t date);
    // Every item in the item order as it stands on the date, index for index; an item
    // with nothing to offer has `usable` false. Only items whose stock or rate changed
    // since the last call are worked out again.
    void refresh_candidates(int32_t date);
    // Marks an item of the item order whose stock changed outside the move cursor.
    void stock_changed(const ItemStock& st);
    std::vector<Candidate> candidates{};
    std::vector<char> usable{};
    // The item's stock picture, made empty when missing.
    ItemStock& stock_of(int64_t item);
    // The godowns the item's goods may come from as its picture stands, the fullest first
    // (the first among equals), each with its fullest batch for an item kept in batches;
    // unless negative stock is allowed, only those that give at least a step, never more
    // than the godown keeps from now on.
    // With every_batch, each batch of a godown that gives a step is a source of its own
    // (its godown's limit then holds for them together).
    void sources(const ItemStock& st, double step, std::vector<Source>& out, bool every_batch = false) const;
    // Where qty of the item comes from as its picture stands: the godowns (and batches)
    // fullest first, each giving whole steps and no more than it keeps from now on, none
    // falling below 0 on any later date; returns the quantity they give together (less
    // than qty when they hold less). With negative stock allowed, the fullest alone (or
    // the company's first godown) gives it all.
    double take_from(const ItemStock& st, double step, double qty, std::vector<Source>& out) const;
    // The most of the item that may be sold now, every godown and batch together.
    double can_sell(const ItemStock& st, double step) const;
    int64_t first_godown() const { return m_godown; }
    const RunMoves& moves() const { return *m_moves; }
    std::shared_ptr<const RunMoves> shared_moves() const { return m_moves; }

private:
    std::shared_ptr<const RunMoves> m_moves;
    std::map<int64_t, size_t> m_listed_at{}; // item to its place in `listed`
    int64_t m_carrying = 0;                   // items of `listed` with a quantity carried
    bool m_listed_said = false;
    // The list's lines that no slot could place, said once the last slot is filled.
    void say_unplaced();
    bool make_candidate(size_t i, int32_t date, Candidate& out);
    std::vector<Source> m_sources{};
    // Fills the slots of one receipt from `next` on; its invoices stay only when all are made.
    void fill_receipt(size_t end);
    bool fill_one(const SaleSlot& slot);

    struct GstSteps {
        double before = 0;                            // before the first date of the history
        std::vector<std::pair<int32_t, double>> from{}; // (from date, rate), by date
    };
    std::unordered_map<int64_t, GstSteps> m_rates;
    int64_t m_godown = 0;
    // The candidates' state: the date they stand on, the items to work out again, and
    // (next move date, item order place), least date on top.
    int32_t m_cand_date = -1;
    std::vector<size_t> m_changed{};
    std::vector<char> m_is_changed{};
    std::vector<std::pair<int32_t, size_t>> m_next_moves{};
};

// The most invoices one run makes; settings that would make more are refused at set-up.
inline constexpr int64_t kMostInvoices = 100000;
// The refusal of settings that would make n invoices.
std::string too_many_invoices(int64_t n);

// The planner of a run: checks the settings, plans every slot and, when a total profit is
// asked for, solves the profit percentage; fills no slot. Raises the user's message.
std::shared_ptr<SalesPlanner> plan_generated_sales(Books& books, const GenSettings& settings);
// The same over movements already read (the profit estimates share them).
std::shared_ptr<SalesPlanner> plan_generated_sales(Books& books, const GenSettings& settings,
                                                   std::shared_ptr<const RunMoves> moves);

// The working days of the period: neither holidays nor weekly offs.
std::vector<int32_t> working_days(const GenSettings& s);
// "Sunday" ... "Saturday" for a date.
std::string weekday_name(int32_t date);

// The slot makers of the set-up.
void plan_total_slots(SalesPlanner& p, const std::vector<int32_t>& days);
void collect_receipts(SalesPlanner& p, const std::vector<int32_t>& days);
void solve_profit(SalesPlanner& p);

// Fills one slot without fixed lines with goods; true when an invoice was made.
bool allocate_stock(SalesPlanner& p, const SaleSlot& slot);

// The Sales voucher of one invoice; adjust (paise) goes to the round-off ledger.
Voucher build_sale_voucher(const GenSettings& s, int32_t date, int64_t party, const std::vector<InvLine>& lines,
                           bool interstate, Books& books, int64_t adjust);

// The profit (paise) a run would make with every item at p per cent.
double estimate_profit(const GenSettings& s, Books& books, double p, int64_t* taxable = nullptr,
                       std::shared_ptr<const RunMoves> moves = nullptr);

// Plans and saves a whole run without a screen; the notes go to notes; returns the
// number of invoices saved. Failures are raised and nothing of the run stays.
int32_t run_generate_sales(Books& books, const GenSettings& settings, std::string& notes);

// Rupees to paise as the planner rounds them.
int64_t rupees_to_paise(double rupees);

}
