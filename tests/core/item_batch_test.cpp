// Saving stock items as a batch: every refusal in the words save_item uses on the same
// books, clashes with items saved earlier in the same batch, and the masters read again
// afterwards matching a fresh load of the file.
#include "core/books.h"
#include "core/db.h"
#include "core/item_batch.h"
#include "core/save_masters.h"
#include "tests/kit/company.h"
#include "tests/kit/same_masters.h"

#include <gtest/gtest.h>

namespace {

Item item(const std::string& name, const std::string& alias, int64_t unit)
{
    Item it;
    it.name = name;
    it.alias = alias;
    it.unit = unit;
    return it;
}

// Runs one save and gives back the words of its exception, or an empty string when the save goes
// through. The item is taken by value, so whatever the save writes into it stays in the copy and
// the caller's item can be used again.
template <class Save>
std::string error_of(Save&& save, Item it)
{
    try {
        save(it);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}

TEST(ItemBatch, RefusesAsTheItemSaveDoes)
{
    kit::Company co;
    Books& b = co.books();
    co.item("Rice Bag");
    const int64_t nos = b.unit_by_symbol("Nos")->id;
    Item sugar = item("Sugar 1 Kg", "SG", nos);
    // Saved before the batch is made, so the cases below clash with items already in the books:
    // Rice Bag by name, Sugar 1 Kg by its alias SG.
    save_item(b, sugar);
    ItemOpening rich;
    rich.qty = 1;
    rich.amount = INT64_MAX / 2;
    const std::vector<ItemOpening> too_much{rich};
    struct Case {
        const char* what;
        Item it;
        // Points at a vector declared before the cases, which has to outlive them; null means the
        // save is given no openings.
        const std::vector<ItemOpening>* openings = nullptr;
    };
    const std::vector<Case> cases = {
        {"a blank name", item("   ", "", nos)},
        {"a name in other letters", item(" rice BAG ", "", nos)},
        {"an alias that is a name", item("Rice Two", "RICE BAG", nos)},
        {"an alias that is an alias", item("Rice Two", "sg", nos)},
        {"a name that is an alias", item("Sg", "", nos)},
        {"a unit that is not there", item("Nowhere", "", 987654)},
        {"an opening past the limit", item("Rich", "", nos), &too_much},
    };
    const std::string before = co.text("SELECT group_concat(name || '/' || alias, ',') FROM items");
    // One batch takes all the cases, so a refused item must leave no trace in it. Rice Two comes
    // twice: were its name remembered from the first refusal, the second would complain of the
    // name and not of the alias sg.
    ItemBatch batch(b);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string want = error_of([&](Item& it) { save_item(b, it, c.openings); }, c.it);
        // Without this check, a case that save_item accepts could pass unnoticed, with two empty
        // strings comparing equal.
        EXPECT_NE(want, "");
        EXPECT_EQ(error_of([&](Item& it) { batch.save(it, c.openings); }, c.it), want);
    }
    EXPECT_EQ(co.text("SELECT group_concat(name || '/' || alias, ',') FROM items"), before);
    // An alteration keeps its own name and alias.
    EXPECT_EQ(error_of([&](Item& it) { batch.save(it); }, sugar), "");
}

TEST(ItemBatch, SeesItsOwnItemsAndLoadsOnce)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t nos = b.unit_by_symbol("Nos")->id;
    const size_t held = b.items.size();
    {
        Tx tx(b.db);
        ItemBatch batch(b);
        Item one = item("Pen Blue", "PB", nos);
        EXPECT_GT(batch.save(one), 0);
        EXPECT_EQ(error_of([&](Item& it) { batch.save(it); }, item("PEN BLUE", "", nos)),
                  "Stock item 'PEN BLUE' already exists");
        EXPECT_EQ(error_of([&](Item& it) { batch.save(it); }, item("Pen Red", "pb", nos)),
                  "Alias 'pb' is already used by stock item 'Pen Blue'");
        EXPECT_EQ(error_of([&](Item& it) { batch.save(it); }, item("PB", "", nos)),
                  "Name 'PB' is already the alias of stock item 'Pen Blue'");
        Item two = item("Pen Red", "PR", nos);
        batch.save(two);
        // A renamed item frees its old name within the batch.
        one.name = "Pen Navy";
        // The same object is saved again, so this alters the first item instead of adding one. Its
        // alias PB is unchanged, only the name Pen Blue becomes free.
        batch.save(one);
        Item three = item("Pen Blue", "", nos);
        EXPECT_EQ(error_of([&](Item& it) { batch.save(it); }, three), "");
        // The masters in memory wait for the end of the batch.
        EXPECT_EQ(b.items.size(), held);
        tx.commit();
    }
    // Run after the commit, so both this reading and the second Books see the batch's rows in the
    // file.
    b.load_masters();
    Books fresh;
    fresh.open(co.db_path());
    kit::expect_same_masters(b, fresh, {"Pen Navy", "PB", "Pen Red", "PR", "Pen Blue"}, "after the batch");
    // Five saves are accepted or refused by name above, but only Pen Navy, Pen Red and the new Pen
    // Blue add a row; the rename adds none.
    EXPECT_EQ(b.items.size(), held + 3);
}

// An item there before the batch gets exactly the openings the batch gives it; one given
// none keeps its own.
TEST(ItemBatch, ReplacesTheOpeningsOfItemsThereBefore)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t nos = b.unit_by_symbol("Nos")->id;
    const int64_t godown = b.godowns.front().id;
    auto opening = [godown](double qty, int64_t amount) {
        ItemOpening o;
        o.godown = godown;
        o.qty = qty;
        o.amount = amount;
        return o;
    };
    Item kept = item("Kept Item", "", nos), changed = item("Changed Item", "", nos);
    const std::vector<ItemOpening> two{opening(1, 100), opening(2, 200)};
    save_item(b, kept, &two);
    save_item(b, changed, &two);
    {
        Tx tx(b.db);
        ItemBatch batch(b);
        const std::vector<ItemOpening> one{opening(7, 700)};
        batch.save(changed, &one);
        // No openings pointer is passed here, which is different from passing a list: the two rows
        // of 100 and 200 must stay.
        batch.save(kept);
        Item fresh = item("Fresh Item", "", nos);
        batch.save(fresh, &one);
        tx.commit();
    }
    b.load_masters();
    // The inner query puts the rows in id order before they are joined into one string. Kept
    // Item's rows were written first and stay untouched, so they lead; Changed Item's single new
    // row replaces its old two and comes before Fresh Item's. Quantities are stored as reals, so 7
    // reads 7.0.
    EXPECT_EQ(co.text("SELECT group_concat(i.name || ':' || o.qty || ':' || o.amount, ',') FROM (SELECT * FROM "
                      "item_openings ORDER BY id) o JOIN items i ON i.id=o.item"),
              "Kept Item:1.0:100,Kept Item:2.0:200,Changed Item:7.0:700,Fresh Item:7.0:700");
}
