#include "core/master_batch.h"

#include "core/books.h"

void save_masters_together(Books& b, const std::function<void()>& work)
{
    try {
        Tx tx(b.db);
        work();
        tx.commit();
    } catch (...) {
        // The rows are back as they were; the lists must follow them.
        try {
            b.load_masters();
        } catch (...) {
        }
        throw;
    }
}
