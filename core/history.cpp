// The audit log: one `history` row per audited operation. Writing history never
// fails the operation that asks for it, and batches (`quiet`) and Tally imports
// (`importing`) write none of their own per-record rows.
#include "core/books.h"

void Books::log_history(const std::string& kind, const std::string& action, const std::string& name,
                        const std::string& info_text) noexcept
{
    if (importing || quiet) return;
    try {
        Stmt st(db, "INSERT INTO history(kind,action,name,info) VALUES(?,?,?,?)");
        st.bind_text(kind).bind_text(action).bind_text(name).bind_text(info_text);
        st.run();
    } catch (...) {
        // A history row is a courtesy; the change it describes stands.
    }
}
