// The planner's set-up: the checks of the settings, the seeding of its generator, the
// working days, the profit settings and every item's stock picture; then the slot maker of
// the run's basis and, when a total profit is asked for, the profit solve.
#include "gensales/planner.h"

#include "core/books.h"
#include "core/gst.h"
#include "core/profit.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace gensales {

namespace {

// Every later voucher counts: stock is read to the end of the calendar.
constexpr int32_t kLastDate = 29991231;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

}

int64_t rupees_to_paise(double rupees) { return to_paise(rupees); }

std::string too_many_invoices(int64_t n)
{
    return "These settings make " + fmt_int(n) + " invoices: a run makes at most " + fmt_int(kMostInvoices);
}

// Works backwards through each item's date-sorted moves, so one pass gives the lowest later dip
// from every position. The planner's stock pictures hold bare pointers into the result, so it must
// stay unchanged and outlive them; the planner's m_moves keeps it alive.
std::shared_ptr<const RunMoves> read_run_moves(Books& b)
{
    auto run = std::make_shared<RunMoves>();
    run->moves = all_item_movements(b, kLastDate);
    for (auto& [item, moves] : run->moves) {
        // The stable sort keeps moves of one date in the order they were read. It must come before
        // the tables below, which all index moves by their sorted position.
        std::stable_sort(moves.begin(), moves.end(),
                         [](const StockMove& a, const StockMove& c) { return a.date < c.date; });
        std::vector<double>& low = run->low[item];
        low.assign(moves.size() + 1, 0.0);
        // Moves of +10, -4 and +6 give low = 0, -4, 0, 0. After the first move 10 are on hand, and
        // 10 - 4 leaves 6 to sell. The extra 0 at the end serves a cursor that has passed the last
        // move.
        for (size_t i = moves.size(); i-- > 0;) low[i] = std::min(0.0, moves[i].qty + low[i + 1]);

        // The same for each godown over its own moves.
        std::vector<PlaceMoves>& places = run->places[item];
        std::vector<uint32_t>& place_of = run->place_of[item];
        place_of.resize(moves.size());
        std::vector<std::vector<size_t>> members;
        for (size_t i = 0; i < moves.size(); ++i) {
            size_t k = 0;
            while (k < places.size() && places[k].godown != moves[i].godown) ++k;
            if (k == places.size()) {
                places.push_back(PlaceMoves{.godown = moves[i].godown});
                members.emplace_back();
            }
            // The number is an index into places in first-move order. stock_of builds
            // ItemStock::places in that same order, so advance_to can use the index there
            // directly.
            place_of[i] = static_cast<uint32_t>(k);
            members[k].push_back(i);
        }
        for (size_t k = 0; k < places.size(); ++k) {
            std::vector<double>& pl = places[k].low;
            pl.assign(members[k].size() + 1, 0.0);
            for (size_t j = members[k].size(); j-- > 0;) pl[j] = std::min(0.0, moves[members[k][j]].qty + pl[j + 1]);
            // Each batch over its own moves in the godown.
            std::map<std::string, std::vector<size_t>> of_batch;
            // Indices go in rising order, so each batch's moves stay sorted by date, as the
            // backward pass below needs.
            for (size_t i : members[k]) of_batch[moves[i].batch].push_back(i);
            for (const auto& [batch, idx] : of_batch) {
                std::vector<double>& bl = places[k].batch_low[batch];
                bl.assign(idx.size() + 1, 0.0);
                for (size_t j = idx.size(); j-- > 0;) bl[j] = std::min(0.0, moves[idx[j]].qty + bl[j + 1]);
            }
        }
    }
    return run;
}

// A new godown goes at the end, so the indices in place_of stay right. It has no low table, so all
// it holds counts as sellable. The reference holds only until another godown is added, since the
// vector may then move.
ItemPlace& ItemStock::place(int64_t godown)
{
    for (ItemPlace& p : places)
        if (p.godown == godown) return p;
    places.push_back(ItemPlace{.godown = godown});
    return places.back();
}

// Changes the four figures together: the item, its batch, the godown and the godown's batch. The
// cursors and the low tables stay as they are, because a planned sale is not one of the books'
// moves; each unit taken therefore lowers sellable by exactly one.
void ItemStock::take(int64_t godown, const std::string& batch, double qty)
{
    on_hand -= qty;
    batches[batch] -= qty;
    ItemPlace& p = place(godown);
    p.on_hand -= qty;
    p.batches[batch] -= qty;
}

// Moves dated on the day itself are included, so goods received that day can be sold that day. An
// earlier date than before changes nothing.
void ItemStock::advance_to(int32_t date)
{
    if (!moves) return;
    for (; cursor < moves->size() && (*moves)[cursor].date <= date; ++cursor) {
        const StockMove& m = (*moves)[cursor];
        on_hand += m.qty;
        batches[m.batch] += m.qty;
        if (place_of && cursor < place_of->size()) {
            ItemPlace& p = places[(*place_of)[cursor]];
            p.on_hand += m.qty;
            p.batches[m.batch] += m.qty;
            // The godown and batch cursors count only their own moves, because their low tables
            // are indexed that way. They must step together with the item's cursor, or sellable
            // would read the wrong later dip.
            ++p.cursor;
            ++p.batch_cursor[m.batch];
        }
        // Only inward moves of role 0 enter the cost. Moves with date 0 count as opening stock,
        // yet their value joins bought_value too, which is why cost_rate divides by both
        // quantities.
        if (m.qty > 0 && m.role == 0) {
            if (m.date != 0)
                bought += m.qty;
            else
                opening += m.qty;
            bought_value += static_cast<double>(m.amount) / 100.0;
        }
    }
}

// Without a table for the godown or the batch there are no later moves to keep goods for, so the
// whole qty may go. A batch with no cursor entry has had no move taken yet and is read from
// position 0. Holding 5 with a later dip of -3 gives 2.
double ItemPlace::batch_sellable(const std::string& batch, double qty) const
{
    if (!batch_low) return qty;
    const auto low_of = batch_low->find(batch);
    if (low_of == batch_low->end()) return qty;
    const auto at = batch_cursor.find(batch);
    const size_t i = at == batch_cursor.end() ? 0 : at->second;
    return qty + (i < low_of->second.size() ? low_of->second[i] : 0.0);
}

// The result is below 0 when the books' own later vouchers already take more than is held.
double ItemStock::sellable() const
{
    return on_hand + (low && cursor < low->size() ? (*low)[cursor] : 0.0);
}

// The average over the inward moves taken so far, so it can change as the planning date advances.
// An opening 10 worth 1000 rupees and a purchase of 30 for 3600 give 4600 / 40 = 115. With no
// quantity or no value the item's standard rate stands in.
double ItemStock::cost_rate() const
{
    const double held = bought + opening;
    return held > 0 && bought_value > 0 ? bought_value / held : std_rate;
}

SalesPlanner::SalesPlanner(Books& b, const GenSettings& s, std::shared_ptr<const RunMoves> moves)
    : books(b), settings(s), m_moves(std::move(moves))
{
    if (!b.godowns.empty()) m_godown = b.godowns.front().id;
}

// Joins two 32-bit draws, the first as the low half, and scales by 2 to the power -64. Separate
// statements fix the order of the draws, on which a repeatable plan depends. Rounding can give
// exactly 1.0, so a caller that turns the result into an index must allow for it.
double SalesPlanner::uniform()
{
    const uint32_t u1 = draw();
    const uint32_t u2 = draw();
    double r = 0.0;
    r += u1;
    r += u2 * 4294967296.0;
    return r * 5.421010862427522e-20;
}

// Both ends are included: 3 and 5 give a span of 3. b must not be less than a; b = a - 1 would
// make the span 0 and the remainder undefined. One draw is used even when a equals b, so skipping
// the call would shift all later draws.
int SalesPlanner::between(int a, int b)
{
    const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    return static_cast<int>(static_cast<uint32_t>(a) + draw() % span);
}

// References stay valid as items are added, because std::map does not move its nodes; item_order
// and the candidates rely on this. An item without moves gets the shared empty tables, so its
// sellable is simply what is on hand.
ItemStock& SalesPlanner::stock_of(int64_t item)
{
    auto it = stock.find(item);
    if (it != stock.end()) return it->second;
    ItemStock& st = stock[item];
    auto m = m_moves->moves.find(item);
    if (m != m_moves->moves.end()) {
        st.moves = &m->second;
        st.low = &m_moves->low.at(item);
        st.place_of = &m_moves->place_of.at(item);
        for (const PlaceMoves& pm : m_moves->places.at(item))
            st.places.push_back(ItemPlace{.godown = pm.godown, .low = &pm.low, .batch_low = &pm.batch_low});
    } else {
        st.moves = &m_moves->none;
        st.low = &m_moves->none_low;
    }
    if (const Item* rec = books.item_by_id(item)) {
        st.std_rate = rec->std_rate;
        st.has_batches = rec->batches;
    }
    return st;
}

// The last step that has begun by the date wins, so the history must be in date order; a rate
// applies from its own date on. An item missing from the books is cached with rate 0.
double SalesPlanner::gst_rate(int64_t item, int32_t date)
{
    auto it = m_rates.find(item);
    if (it == m_rates.end()) {
        // The item's rate before its history and from each date in it, read once.
        GstSteps steps;
        if (const Item* rec = books.item_by_id(item)) {
            // The smallest date lies before any entry of the history, so this asks for the rate
            // that holds before the first one.
            steps.before = item_gst_rate(*rec, INT32_MIN);
            for (const GstHistEntry& e : parse_gst_hist(rec->gst_hist))
                steps.from.emplace_back(e.date, item_gst_rate(*rec, e.date));
        }
        it = m_rates.emplace(item, std::move(steps)).first;
    }
    const GstSteps& steps = it->second;
    double rate = steps.before;
    for (const auto& [from, r] : steps.from)
        if (from <= date) rate = r;
    return rate;
}

// On false, cand may be half filled or still hold an earlier call's values, so it may be read only
// where usable is set. The order matters: the stock and price checks come first and spare the
// search through the godowns.
bool SalesPlanner::make_candidate(size_t i, int32_t date, Candidate& cand)
{
    const GenSettings& s = settings;
    auto& [id, st] = item_order[i];
    const double step = st->step > 0 ? st->step : qty_step(id);
    if (!s.neg && st->sellable() < step) return false;
    const double c = st->cost_rate();
    const double rate = sale_rate_at(c, st->profit, margin_on_sale);
    if (rate <= 0) return false;
    cand.item = id;
    cand.weight = st->bought > 0 ? st->bought : st->opening > 0 ? st->opening : 1.0;
    cand.rate = rate;
    cand.cost = c;
    cand.lowest = std::min(c, rate);
    // Cost 100 and rate 110 give a range of 100 to 120. With a loss set, rate 90, the range is 90
    // to 100, since the upper end does not drop below the cost.
    cand.highest = std::max(c, c + 2.0 * (rate - c));
    cand.stock = st;
    cand.step = step;
    cand.order = i;
    // The candidate is reused from call to call, so a batch name from an earlier date would
    // otherwise stay on an item that has none now.
    cand.batch.clear();
    sources(*st, step, m_sources);
    if (!m_sources.empty()) {
        // A line may come from several godowns: all they give together.
        cand.first = m_sources.front().avail;
        cand.places = static_cast<int>(m_sources.size());
        cand.avail = 0;
        // Each godown is rounded down by itself, because a step cannot be split between two: 2.5
        // and 2.7 at step 1 give 4, not 5.
        for (const Source& src : m_sources) cand.avail += step * std::floor(src.avail / step + 1e-9);
        // With negative stock allowed, take_from puts the whole quantity on one source, so only
        // the first one's figure counts.
        if (s.neg) cand.avail = cand.first;
        cand.godown = m_sources.front().godown;
        cand.batch = m_sources.front().batch;
    } else {
        // Only negative stock lets an item without a source be sold, from the first godown. An
        // item kept in batches is refused even then, as there is no batch to name on the line.
        if (!s.neg || st->has_batches) return false;
        cand.avail = st->on_hand;
        cand.godown = m_godown;
    }
    // Godowns that are short were left out of the sum, so the item as a whole may have less. If
    // one godown gives 5 and another stands at -3, only 2 can be sold.
    if (!s.neg) cand.avail = std::min(cand.avail, st->sellable());
    if (st->gst_date != date) {
        st->gst = gst_rate(id, date);
        st->gst_date = date;
    }
    cand.gst = st->gst;
    cand.gross_step = (1.0 + cand.gst / 100.0) * cand.rate * cand.step;
    return true;
}

void SalesPlanner::sources(const ItemStock& st, double step, std::vector<Source>& out, bool every_batch) const
{
    const bool neg = settings.neg;
    out.clear();
    for (const ItemPlace& pl : st.places) {
        const double held = neg ? pl.on_hand : pl.sellable();
        if (!st.has_batches) {
            if (!neg && held < step) continue;
            out.push_back(Source{.godown = pl.godown, .avail = held});
            continue;
        }
        // Batches by what each may give from now on; the fullest first, the first in name
        // order among equals.
        const size_t first = out.size();
        double best = 0;
        for (const auto& [name, qty] : pl.batches) {
            if (name.empty() || !(neg ? qty > -1e18 : qty > 0)) continue;
            const double avail = neg ? held : std::min(pl.batch_sellable(name, qty), held);
            if (!neg && avail < step) continue;
            // With negative stock allowed, all batches of a godown carry the same avail, the
            // godown's stock, so they are ranked by their own quantity instead.
            const double rank = neg ? qty : avail;
            // The size still equals first until this godown has its first source. After that a
            // fuller batch replaces it in place, which keeps one source per godown unless
            // every_batch is set.
            if (every_batch || out.size() == first) {
                out.push_back(Source{.godown = pl.godown, .batch = name, .avail = avail});
                best = rank;
            } else if (rank > best) {
                out.back().batch = name;
                out.back().avail = avail;
                best = rank;
            }
        }
    }
    // The fullest first, equals in their order (a few places: an insertion sort).
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j].avail > out[j - 1].avail; --j) std::swap(out[j], out[j - 1]);
}

// Goes through the sources fullest first under three limits: what is still wanted, what the item
// keeps and what each godown keeps. If a godown can give 10 and its batches 8 and 6, asking for 12
// takes 8 and then 2, and returns 10. Nothing is taken from the stock picture itself; that is left
// to ItemStock::take.
double SalesPlanner::take_from(const ItemStock& st, double step, double qty, std::vector<Source>& out) const
{
    sources(st, step, out, true);
    if (settings.neg) {
        if (out.empty()) out.push_back(Source{.godown = first_godown()});
        out.resize(1);
        out.front().avail = qty;
        return qty;
    }
    // The small allowance makes up for binary fractions: 0.3 / 0.1 comes out just under 3 and
    // would otherwise lose a whole step.
    auto down = [step](double x) { return step * std::floor(x / step + 1e-9); };
    double can = 0, want = qty, item_left = std::max(0.0, down(st.sellable()));
    std::vector<std::pair<int64_t, double>> godown_left;
    for (const ItemPlace& pl : st.places) godown_left.emplace_back(pl.godown, std::max(0.0, down(pl.sellable())));
    size_t kept = 0;
    for (Source& src : out) {
        double* in_godown = nullptr;
        for (auto& [g, left] : godown_left)
            if (g == src.godown) in_godown = &left;
        // A source whose godown is not found gets 0 and is skipped by the next line, so the
        // pointer is never followed when null.
        const double a = std::min({down(src.avail), want, item_left, in_godown ? *in_godown : 0.0});
        if (a <= 0) continue;
        can += a;
        want -= a;
        item_left -= a;
        *in_godown -= a;
        // The kept sources are packed to the front of the same vector. kept never runs ahead of
        // the source being read, so no unread one is overwritten.
        out[kept] = src;
        out[kept++].avail = a;
    }
    out.resize(kept);
    return can;
}

// Asks for more than any stock could hold, so the limits alone decide. With negative stock
// allowed, that huge number itself comes back, meaning no limit.
double SalesPlanner::can_sell(const ItemStock& st, double step) const
{
    std::vector<Source> out;
    return take_from(st, step, std::numeric_limits<double>::max(), out);
}

// The flag keeps an item from being listed twice. Before the first refresh the flags are empty and
// the mark is dropped, which loses nothing because that refresh works out every item.
void SalesPlanner::stock_changed(const ItemStock& st)
{
    if (st.order < 0) return;
    const auto i = static_cast<size_t>(st.order);
    if (i < m_is_changed.size() && !m_is_changed[i]) {
        m_is_changed[i] = 1;
        m_changed.push_back(i);
    }
}

// A heap of each item's next move date shows which stock pictures must advance, so the others need
// not be looked at. Within one date only marked items are worked out again; a change of profit
// alone is not noticed until the date changes.
void SalesPlanner::refresh_candidates(int32_t date)
{
    const size_t n = item_order.size();
    // The standard heap keeps the greatest on top, so the reversed comparison puts the earliest
    // date there.
    auto later = [](const std::pair<int32_t, size_t>& a, const std::pair<int32_t, size_t>& b) { return a > b; };
    auto push_next = [&](size_t i) {
        const ItemStock& st = *item_order[i].second;
        if (st.moves && st.cursor < st.moves->size()) {
            m_next_moves.emplace_back((*st.moves)[st.cursor].date, i);
            std::push_heap(m_next_moves.begin(), m_next_moves.end(), later);
        }
    };
    if (candidates.size() != n || date < m_cand_date) {
        // Everything afresh (the first call, or a date before the last).
        candidates.assign(n, Candidate{});
        usable.assign(n, 0);
        m_is_changed.assign(n, 0);
        m_changed.clear();
        m_next_moves.clear();
        for (size_t i = 0; i < n; ++i) {
            item_order[i].second->advance_to(date);
            usable[i] = make_candidate(i, date, candidates[i]) ? 1 : 0;
            push_next(i);
        }
        m_cand_date = date;
        return;
    }
    // Items whose next move has come.
    while (!m_next_moves.empty() && m_next_moves.front().first <= date) {
        std::pop_heap(m_next_moves.begin(), m_next_moves.end(), later);
        const size_t i = m_next_moves.back().second;
        m_next_moves.pop_back();
        // The picture must advance before push_next reads its cursor. The next date pushed is then
        // later than this one, and the loop comes to an end.
        item_order[i].second->advance_to(date);
        stock_changed(*item_order[i].second);
        push_next(i);
    }
    if (date != m_cand_date) {
        // A new date may bring a new tax rate: every item again.
        for (size_t i = 0; i < n; ++i) usable[i] = make_candidate(i, date, candidates[i]) ? 1 : 0;
        m_cand_date = date;
    } else {
        for (size_t i : m_changed) usable[i] = make_candidate(i, date, candidates[i]) ? 1 : 0;
    }
    for (size_t i : m_changed) m_is_changed[i] = 0;
    m_changed.clear();
}

// The item's own decimals limit, when set, overrides the run's setting; the unit then gives the
// places, held to 0 to 3, so 2 decimals make a step of 0.01. The step is kept in the stock picture
// on first use, so the limits must be loaded before anything asks for it.
double SalesPlanner::qty_step(int64_t item)
{
    auto it = stock.find(item);
    if (it != stock.end() && it->second.step > 0) return it->second.step;
    bool decimals = settings.qdec;
    if (it != stock.end() && !it->second.limits.dec.empty()) decimals = it->second.limits.dec == "Yes";
    double step = 1.0;
    if (decimals) {
        const Item* rec = books.item_by_id(item);
        const Unit* unit = rec ? books.unit_by_id(rec->unit) : nullptr;
        if (unit) step = std::pow(10.0, -std::clamp(unit->decimals, 0, 3));
    }
    if (it != stock.end()) it->second.step = step;
    return step;
}

// Rounds down, never to the nearest, so the result does not exceed the quantity given beyond the
// tiny allowance: 2.7 at step 0.5 gives 2.5.
double SalesPlanner::round_to_step(int64_t item, double qty)
{
    const double s = qty_step(item);
    return s * std::floor(qty / s + 1e-9);
}

// The length of the notes beforehand shows whether the filling left a remark, and where it starts.
// Only the first line of the first such remark is kept for unmade_text.
bool SalesPlanner::fill_one(const SaleSlot& slot)
{
    const size_t noted = notes.size();
    const bool made = slot.lines.empty() ? allocate_stock(*this, slot) : fill_listed_slot(slot);
    // A listed slot whose goods all wait for a later one loses nothing.
    if (!made && (slot.lines.empty() || notes.size() > noted)) {
        ++unmade;
        if (first_unmade.empty() && notes.size() > noted) {
            const size_t end = notes.find('\n', noted);
            first_unmade = notes.substr(noted, end == std::string::npos ? std::string::npos : end - noted);
        }
    }
    return made;
}

void SalesPlanner::fill_receipt(size_t end)
{
    const size_t first = static_cast<size_t>(next);
    const size_t listed = list.size();
    int64_t made = 0, amount = 0;
    for (size_t i = first; i < end; ++i) {
        amount += slots[i].amount;
        if (fill_one(slots[i])) ++made;
    }
    // Moved past the whole receipt before the early return, so that no piece is filled again
    // whatever the outcome.
    next = static_cast<int64_t>(end);
    const auto pieces = static_cast<int64_t>(end - first);
    if (made == pieces || made == 0) return;
    // A receipt is sold whole or not at all: its invoices made so far give their goods back.
    for (size_t k = listed; k < list.size(); ++k)
        for (const Entry& e : list[k].voucher.entries)
            for (const InvLine& l : e.inv) {
                ItemStock& st = stock_of(l.item);
                // The negative quantity puts the goods back in the godown and batch they left.
                // Marking the item afterwards lets a later slot on the same date see them again.
                st.take(l.godown, l.batch, -l.qty);
                stock_changed(st);
            }
    list.resize(listed);
    // fill_one has already counted the pieces that failed, so only the made ones are added: with 2
    // of 3 made, 1 + 2 counts all three.
    unmade += made;
    const std::string line = fmt_date(slots[first].date) + ": receipt of " + fmt_amount(amount, true) + ": " +
                             fmt_int(pieces - made) + " of its " + fmt_int(pieces) +
                             " invoices could not be made - not sold";
    if (first_unmade.empty()) first_unmade = line;
    notes += line + "\n";
}

// A receipt counts as one of the n however many invoices it holds, as it cannot be left half done
// between calls.
bool SalesPlanner::step(int n)
{
    const auto size = static_cast<int64_t>(slots.size());
    for (int done = 0; done < n && next < size; ++done) {
        const SaleSlot& slot = slots[static_cast<size_t>(next)];
        if (slot.receipt != 0) {
            // The pieces of one receipt stand together (they share its date).
            size_t end = static_cast<size_t>(next) + 1;
            while (end < slots.size() && slots[end].receipt == slot.receipt) ++end;
            fill_receipt(end);
            continue;
        }
        fill_one(slot);
        ++next;
    }
    if (next >= size) say_unplaced();
    return next < size;
}

std::string SalesPlanner::unmade_text() const
{
    if (unmade == 0) return {};
    const std::string reason = first_unmade.empty() ? notes.substr(0, notes.find('\n')) : first_unmade;
    return fmt_int(unmade) + " could not be made: " + reason;
}

void SalesPlanner::say_unplaced()
{
    if (m_listed_said) return;
    m_listed_said = true;
    for (const Listed& l : listed) {
        // Rounding to three places, the finest quantity step, clears the tiny remainders of
        // repeated additions, which would otherwise be reported as goods not placed.
        const double left = std::round((l.asked - l.placed) * 1000.0) / 1000.0;
        if (left <= 0) continue;
        const Item* rec = books.item_by_id(l.item);
        const std::string what =
            (rec ? rec->name : std::string("?")) + " " + fmt_qty(left) + " of " + fmt_qty(l.asked);
        notes += "Not placed: " + what + " (not in stock on the invoices' dates)\n";
        if (!unplaced.empty()) unplaced += ", ";
        unplaced += what;
    }
}

std::string weekday_name(int32_t date)
{
    static const char* const names[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
    const int d = days_from_date(date);
    // The names start at Thursday because day 0 of the count is one. The second remainder handles
    // days before it: -1 becomes 6, Wednesday. working_days looks these exact names up among the
    // weekly offs.
    return names[((d % 7) + 7) % 7];
}

std::vector<int32_t> working_days(const GenSettings& s)
{
    std::vector<int32_t> days;
    if (s.from == 0 || !is_valid_date(s.from) || !is_valid_date(s.to)) return days;
    for (int32_t d = s.from; d <= s.to; d = add_days(d, 1)) {
        if (!s.hol.count(d) && !s.off.count(weekday_name(d))) days.push_back(d);
        // Stops on the calendar's last day, after that day itself has had its turn.
        if (d >= 29991231) break;
    }
    return days;
}

std::shared_ptr<SalesPlanner> plan_generated_sales(Books& books, const GenSettings& settings)
{
    return plan_generated_sales(books, settings, nullptr);
}

// The cheap checks come before the movements are read. Limits and profits must be in place before
// the slots are planned, and the profit solve comes last because it works on the finished slots.
std::shared_ptr<SalesPlanner> plan_generated_sales(Books& books, const GenSettings& settings,
                                                   std::shared_ptr<const RunMoves> moves)
{
    const GenSettings& s = settings;
    if (s.vtype == 0 || s.sales == 0) fail("Choose the sales voucher type and the sales ledger");
    // Invoices from receipts go to the party that paid only while "rparty" is on.
    if ((s.basis != "receipts" || !s.rparty) && s.party == 0) fail("Choose the party (e.g. Cash) for the invoices");
    if (s.to > books.today) fail("Sales cannot be generated after the current date (F2)");

    if (!moves) moves = read_run_moves(books);
    auto p = std::make_shared<SalesPlanner>(books, settings, moves);
    const uint32_t low = static_cast<uint32_t>(s.seed & 0xffffffffu);
    // Only the low 32 bits seed the generator, and 0 is replaced, so a seed of 4294967296 gives
    // the same plan as 12345.
    p->rng.seed(low ? low : 12345u);
    GenSettings& own = p->settings;
    if (own.lmin < 1) own.lmin = 1;
    if (own.lmax < own.lmin) own.lmax = own.lmin;

    const std::vector<int32_t> days = working_days(own);
    if (days.empty()) fail("No working day in these dates");

    const std::string mode = books.meta_get("profit_mode", "same");
    const std::string basis = books.meta_get("profit_basis", "cost");
    const double common = leading_number(books.meta_get("profit_margin", "10"));
    // A requested total profit of 1 or more turns the margin on sale off, whatever the books say.
    p->margin_on_sale = basis == "sale" && own.pamt < 1;
    // The -1 says that the items carry their own percentages and no single one describes the run.
    p->profit_pct = own.ppct >= 0 ? own.ppct : mode == "item" ? -1.0 : common;

    for (const Item& item : books.items) {
        ItemStock& st = p->stock_of(item.id);
        st.limits = load_item_limits(books, item.id);
        st.profit = common;
        if (mode == "item") {
            const std::string own_pct = trim(books.meta_get("profit_i_" + std::to_string(item.id), ""));
            if (!own_pct.empty()) st.profit = leading_number(own_pct);
        }
        if (own.ppct >= 0) st.profit = own.ppct;
        // Must equal the index the next line gives the item, since stock_changed uses it to find
        // the item's flag and candidate.
        st.order = static_cast<int32_t>(p->item_order.size());
        p->item_order.emplace_back(item.id, &st);
    }

    if (own.basis == "receipts")
        collect_receipts(*p, days);
    else if (own.basis == "items")
        p->plan_item_list(days);
    else
        plan_total_slots(*p, days);

    if (own.pamt > 0 && own.basis != "items") solve_profit(*p);
    return p;
}

}
