// One round of the randomized checks of figures kept in the company file.
#pragma once
#include "core/books.h"
#include "core/db.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kit {

// A statement with its values bound in order.
inline void run(Db& db, const std::string& sql, std::initializer_list<int64_t> values = {})
{
    Stmt st(db, sql);
    for (int64_t v : values) st.bind_int(v);
    st.run();
}

// 1..`most` random changes (`change`), about one in five through a connection of its own;
// then the masters read again and the figures checked (`check`) on this connection and,
// every `fresh_every` rounds, on a fresh one. `pick(n)` draws 0..n-1.
template <class Pick, class Change, class Check>
void change_and_check(Books& b, const std::string& path, int round, int64_t most, int fresh_every, Pick&& pick,
                      Change&& change, Check&& check)
{
    const int count = 1 + int(pick(most));
    for (int k = 0; k < count; ++k) {
        if (pick(5) == 0) {
            Db other;
            other.open(path);
            change(other);
        } else {
            change(b.db);
        }
    }
    b.load_masters();
    check(b, "this connection");
    if (round % fresh_every == 0) {
        Books fresh;
        fresh.open(path);
        fresh.today = b.today;
        check(fresh, "a fresh connection");
    }
}

}
