// What tells figures kept from the books that they may be stale: the connection, its own
// changes and another connection's commits. Equal stamps: nothing changed in between.
#pragma once
#include "core/books.h"

#include <cstdint>

struct BooksStamp {
    int64_t serial = -1, changes = -1, version = -1;
    bool operator==(const BooksStamp&) const = default;
};

// The books' stamp now; the default stamp while the books are closed.
inline BooksStamp books_stamp(Books& b)
{
    if (!b.db.is_open()) return {};
    return {b.db.open_serial(), b.db.total_changes(), b.db.scalar_int("PRAGMA data_version")};
}
