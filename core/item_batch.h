// Saving many stock items in a row, as an import does: each goes through the checks and
// the writing of save_item, but the name and alias clashes are looked up in hash indexes
// the batch keeps, and the masters in memory are not read again after every item. Once
// the batch's rows are kept or rolled back, the caller reads the masters again with
// Books::load_masters; until then the items in memory are those before the batch.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/masters.h"
#include "core/name_clash.h"
#include "core/stock.h"

class Books;

class ItemBatch {
public:
    explicit ItemBatch(Books& books);
    ItemBatch(const ItemBatch&) = delete;
    ItemBatch& operator=(const ItemBatch&) = delete;

    // Saves an item as save_item does (same checks and messages); each item at most once
    // in a batch, and a new item's opening rows only by the batch. Returns its id.
    int64_t save(Item& item, const std::vector<ItemOpening>* openings = nullptr);

private:
    Books& m_books;
    NameAliasIndex m_keys;
    // The opening rows of the items there before the batch, by item: read at the first
    // alteration that replaces them, each item's taken as the batch replaces them.
    std::unordered_map<int64_t, std::vector<int64_t>> m_openings;
    bool m_openings_read = false;
};
