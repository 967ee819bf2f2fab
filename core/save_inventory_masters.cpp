// Saving units, stock categories, stock groups, godowns and stock items with their
// opening stock. Every check runs before the first write. An item keeps its category
// by name, so renaming a category rewrites the items in the same savepoint; no stock
// group, category or godown may end up under itself at any depth.
#include "core/save_masters.h"

#include "core/books.h"
#include "core/item_batch.h"
#include "core/master_batch.h"
#include "core/tax_ledgers.h"
#include "core/name_clash.h"
#include "util/money.h"
#include "util/text.h"

#include <stdexcept>

namespace {

// Checks stock-side master records and writes them with their dependent rows. The plain masters go
// through one INSERT or UPDATE chosen by whether the id is 0, followed by a reload. Items have two
// ways in, a single save and a batch, which differ in how they look for name clashes and find old
// opening rows, and meet in `check_and_write_item` for the remaining checks and the writing. The
// single save reloads the item each time; the batch instead keeps its own keys current, so `Books`
// does not show its items until they are reloaded. A failed check throws std::runtime_error.
[[noreturn]] void refuse(const std::string& message) { throw std::runtime_error(message); }

// An opening's value: the amount given, else quantity times rate.
int64_t opening_value(const ItemOpening& o) { return o.amount != 0 ? o.amount : to_paise(o.qty * o.rate); }

}

int64_t save_unit(Books& b, Unit& u)
{
    b.check_perm("manage_masters");
    u.symbol = trim(u.symbol);
    if (u.symbol.empty()) refuse("Symbol cannot be blank");
    // Symbols are compared in lower case, in keeping with the NOCASE unique column, so "Kg" and
    // "kg" clash. The unit's own row is passed over by id, which lets a change of case through.
    const std::string key = lower(u.symbol);
    for (const Unit& other : b.units)
        if (other.id != u.id && lower(other.symbol) == key) refuse("Unit '" + u.symbol + "' already exists");
    if (u.decimals < 0 || u.decimals > 4) refuse("Decimal places must be 0 to 4");
    // The choice "Not Applicable" is stored as an empty code, in the caller's record as well as in
    // the row.
    if (u.uqc == "Not Applicable") u.uqc.clear();

    const bool existed = u.id != 0;
    Stmt st(b.db, existed ? "UPDATE units SET symbol=?,formal=?,decimals=?,uqc=? WHERE id=?"
                          : "INSERT INTO units(symbol,formal,decimals,uqc) VALUES(?,?,?,?)");
    st.bind_text(u.symbol).bind_text(u.formal).bind_int(u.decimals).bind_text(u.uqc);
    if (existed) st.bind_int(u.id);
    st.run();
    if (!existed) u.id = b.db.last_insert_id();
    b.reload_unit(u.id);
    return u.id;
}

int64_t save_category(Books& b, StockCategory& c)
{
    b.check_perm("manage_masters");
    c.name = trim(c.name);
    if (c.name.empty()) refuse("Name cannot be blank");
    if (name_used_elsewhere(b.categories, c.name, c.id)) refuse("Stock category '" + c.name + "' already exists");
    if (parent_chain_reaches(b.categories, c.parent, c.id)) refuse("A category cannot be under itself");

    const StockCategory* stored = c.id ? b.category_by_id(c.id) : nullptr;
    // Kept as a copy for use after the row has changed: it finds the items to rewrite and, when
    // empty, marks the history row as "Created".
    const std::string old_name = stored ? stored->name : std::string();

    Tx tx(b.db);
    if (c.id != 0) {
        Stmt st(b.db, "UPDATE stock_cats SET name=?,parent=? WHERE id=?");
        st.bind_text(c.name).bind_int(c.parent).bind_int(c.id);
        st.run();
    } else {
        Stmt st(b.db, "INSERT INTO stock_cats(name,parent) VALUES(?,?)");
        st.bind_text(c.name).bind_int(c.parent);
        st.run();
        // Taken straight after the INSERT, before the history row can put another id in its place.
        c.id = b.db.last_insert_id();
    }
    // Items hold their category by name: they follow a rename, a change of case included.
    if (!old_name.empty() && old_name != c.name) {
        // NOCASE also catches items whose text differs in case from the category: when "Tools"
        // becomes "Hardware", an item holding "tools" follows.
        Stmt st(b.db, "UPDATE items SET category=? WHERE category=? COLLATE NOCASE");
        st.bind_text(c.name).bind_text(old_name);
        st.run();
    }
    b.log_history("Stock Category", old_name.empty() ? "Created" : "Altered", c.name, "");
    tx.commit();
    b.load_masters();
    return c.id;
}

int64_t save_stock_group(Books& b, StockGroup& g)
{
    b.check_perm("manage_masters");
    g.name = trim(g.name);
    if (g.name.empty()) refuse("Name cannot be blank");
    if (name_used_elsewhere(b.stock_groups, g.name, g.id)) refuse("Stock group '" + g.name + "' already exists");
    // For a new group the id is 0 and the walk returns at once. For a stored one it climbs from
    // the chosen parent, and meeting the group's own id means the parent lies beneath it.
    if (parent_chain_reaches(b.stock_groups, g.parent, g.id)) refuse("A group cannot be under itself");

    const bool existed = g.id != 0;
    Stmt st(b.db, existed ? "UPDATE stock_groups SET name=?,parent=?,addable=? WHERE id=?"
                          : "INSERT INTO stock_groups(name,parent,addable) VALUES(?,?,?)");
    st.bind_text(g.name).bind_int(g.parent).bind_int(g.addable);
    if (existed) st.bind_int(g.id);
    st.run();
    if (!existed) g.id = b.db.last_insert_id();
    b.reload_stock_group(g.id);
    return g.id;
}

int64_t save_godown(Books& b, Godown& g)
{
    b.check_perm("manage_masters");
    g.name = trim(g.name);
    if (g.name.empty()) refuse("Name cannot be blank");
    if (name_used_elsewhere(b.godowns, g.name, g.id)) refuse("Godown '" + g.name + "' already exists");
    // A godown chosen as its own parent is caught as well, at the first step of the walk.
    if (parent_chain_reaches(b.godowns, g.parent, g.id)) refuse("A godown cannot be under itself");

    const bool existed = g.id != 0;
    Stmt st(b.db, existed ? "UPDATE godowns SET name=?,parent=?,address=? WHERE id=?"
                          : "INSERT INTO godowns(name,parent,address) VALUES(?,?,?)");
    st.bind_text(g.name).bind_int(g.parent).bind_text(g.address);
    if (existed) st.bind_int(g.id);
    st.run();
    if (!existed) g.id = b.db.last_insert_id();
    b.reload_godown(g.id);
    return g.id;
}

namespace {

// The checks that need no other item's name, then the row, its history row and its
// opening rows in one savepoint. The item's stored opening rows are those of `stored_ids`
// when given (a batch knows them), else found by the item.
void check_and_write_item(Books& b, Item& item, const std::vector<ItemOpening>* openings,
                          const std::vector<int64_t>* stored_ids = nullptr)
{
    // Unit 0 means that no unit is chosen and is let through; another id must be among the units
    // in memory.
    if (item.unit != 0 && !b.unit_by_id(item.unit)) refuse("Unit not found");
    // Lines of zero quantity are not tested, matching the insert loop below, which leaves them
    // out.
    if (openings)
        for (const ItemOpening& o : *openings)
            if (o.qty != 0 && !within_amount_limit(opening_value(o)))
                refuse(amount_limit_message("Opening value of " + item.name));

    const bool existed = item.id != 0;
    Tx tx(b.db);
    {
        Stmt st(b.db, existed ? "UPDATE items SET name=?,alias=?,grp=?,unit=?,hsn=?,valuation=?,part_no=?,gst_rate=?,"
                                "std_rate=?,reorder=?,batches=?,expiry=?,gst_hist=?,kind=?,category=?,cess_rate=?,"
                                "cess_qty=?,gst_app=? WHERE id=?"
                              : "INSERT INTO items(name,alias,grp,unit,hsn,valuation,part_no,gst_rate,std_rate,"
                                "reorder,batches,expiry,gst_hist,kind,category,cess_rate,cess_qty,gst_app) "
                                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        st.bind_text(item.name).bind_text(item.alias).bind_int(item.grp).bind_int(item.unit);
        st.bind_text(item.hsn).bind_text(item.valuation).bind_text(item.part_no).bind_double(item.gst_rate);
        st.bind_double(item.std_rate).bind_double(item.reorder).bind_int(item.batches).bind_int(item.expiry);
        // An empty kind is written as "Goods", but the caller's record keeps its empty text until
        // it is reloaded.
        st.bind_text(item.gst_hist).bind_text(item.kind.empty() ? std::string("Goods") : item.kind);
        st.bind_text(trim(item.category)).bind_double(item.cess_rate).bind_double(item.cess_qty);
        st.bind_int(item.gst_app);
        if (existed) st.bind_int(item.id);
        st.run();
        if (!existed) item.id = b.db.last_insert_id();
    }
    b.log_history("Stock Item", existed ? "Altered" : "Created", item.name, "");

    // An empty `stored_ids` still takes this branch and deletes nothing, as suits a new item.
    // Without an opening list neither delete runs and the stored rows stay.
    if (openings && stored_ids) {
        Stmt del(b.db, "DELETE FROM item_openings WHERE id=?");
        for (const int64_t id : *stored_ids) {
            del.bind_int(id);
            del.run();
        }
    } else if (openings) {
        Stmt del(b.db, "DELETE FROM item_openings WHERE item=?");
        del.bind_int(item.id);
        del.run();
    }
    if (openings) {
        Stmt ins(b.db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,?,?,?,?)");
        for (const ItemOpening& o : *openings) {
            if (o.qty == 0) continue;
            ins.bind_int(item.id).bind_int(o.godown).bind_text(o.batch).bind_double(o.qty);
            // The worked-out value is stored in the amount column, so a row of 10 at 12.5 with no
            // amount does not keep a 0 there.
            ins.bind_double(o.rate).bind_int(opening_value(o));
            ins.run();
        }
    }
    tx.commit();
}

void tidy_item_name(Item& item)
{
    item.name = trim(item.name);
    if (item.name.empty()) refuse("Name cannot be blank");
}

// Clashes are looked for by walking `b.items`, so the reload at the end is what lets the next save
// see this name and alias.
int64_t save_item_alone(Books& b, Item& item, const std::vector<ItemOpening>* openings)
{
    b.check_perm("manage_masters");
    tidy_item_name(item);
    if (name_used_elsewhere(b.items, item.name, item.id)) refuse("Stock item '" + item.name + "' already exists");
    item.alias = trim(item.alias);
    check_name_alias_clash(b.items, item, "stock item");
    check_and_write_item(b, item, openings);
    b.reload_item(item.id);
    return item.id;
}

}

int64_t save_item(Books& b, Item& item, const std::vector<ItemOpening>* openings)
{
    // An item that bears a tax is saved with the tax ledgers its sales need, on every road.
    if (!item_needs_tax_ledgers(item)) return save_item_alone(b, item, openings);
    int64_t id = 0;
    // The item goes first: if it is refused, the exception leaves before any tax ledger is made.
    // The id comes out through the captured variable, as the lambda returns nothing.
    save_masters_together(b, [&] {
        id = save_item_alone(b, item, openings);
        b.ensure_tax_ledgers();
    });
    return id;
}

// The clash keys start from the items in memory; after that, `remember` adds what the batch itself
// saves.
ItemBatch::ItemBatch(Books& books) : m_books(books), m_keys(books.items) {}

// Makes the same checks as a single save, against the batch's keys. It neither reloads the item
// nor makes tax ledgers, so both remain for the code that runs the batch.
int64_t ItemBatch::save(Item& item, const std::vector<ItemOpening>* openings)
{
    m_books.check_perm("manage_masters");
    tidy_item_name(item);
    if (m_keys.named(lower(item.name), item.id)) refuse("Stock item '" + item.name + "' already exists");
    item.alias = trim(item.alias);
    m_keys.check_clash(item.name, item.alias, item.id, "stock item");
    // The opening rows are found without a walk of the whole table for each item: a new
    // item has none, and those of the items there before are read once.
    std::vector<int64_t> stored;
    if (openings && item.id != 0) {
        if (!m_openings_read) {
            // Groups row ids by item: rows 7 and 9 of item 3 become the list 7, 9 under key 3.
            Stmt st(m_books.db, "SELECT id,item FROM item_openings");
            while (st.step()) m_openings[st.column_int(1)].push_back(st.column_int(0));
            m_openings_read = true;
        }
        const auto held = m_openings.find(item.id);
        if (held != m_openings.end()) {
            stored = std::move(held->second);
            m_openings.erase(held);
        }
    }
    // With an opening list the ids are passed even when there are none, which avoids the delete
    // that searches by item.
    check_and_write_item(m_books, item, openings, openings ? &stored : nullptr);
    // Done after the write, when a new item has its id, so that a later item of the batch with the
    // same name is refused.
    m_keys.remember(item.id, item.name, item.alias);
    return item.id;
}
