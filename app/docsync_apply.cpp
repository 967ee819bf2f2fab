// FIXME: see docsync_apply.h.
#include "app/docsync_apply.h"

#include <exception>
#include <stdexcept>

#include "core/capture.h"
#include "core/db.h"
#include "util/json.h"

namespace docsync {
namespace {

// Throws for any kind but "meta"; apply_docs catches that and lists it as a problem. The keys are
// written one by one, so savepoint "one" is what undoes those stored before a later key fails.
void apply_one(Db& db, const Doc& doc)
{
    if (doc.kind != "meta")
        throw std::runtime_error("unknown document kind " + doc.kind);
    Json data = json_read(doc.data);
    for (const auto& [key, value] : data.members) {
        // rfind(prefix, 0) matches only at the start of the key: "cfg.x" is passed over and keeps
        // its value here, "my.cfg.x" is stored.
        if (key == "today" || key.rfind("sync_", 0) == 0 || key.rfind("cfg.", 0) == 0)
            continue;
        // Other kinds of value become empty text and still replace what was stored.
        std::string text = value.kind == Json::Kind::String || value.kind == Json::Kind::Number ||
                                   value.kind == Json::Kind::Bool
                               ? value.str()
                               : std::string();
        Stmt(db, "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=excluded.v")
            .bind_text(key)
            .bind_text(text)
            .run();
    }
}

}

ApplyResult apply_docs(Db& db, const std::vector<Doc>& docs)
{
    ApplyResult result;
    sql_exec(db, "SAVEPOINT docsync");
    try {
        set_applying(db, true);
        for (const Doc& doc : docs) {
            sql_exec(db, "SAVEPOINT one");
            try {
                apply_one(db, doc);
                sql_exec(db, "RELEASE one");
                ++result.applied;
            } catch (const std::exception& e) {
                // ROLLBACK TO leaves the savepoint open; without the RELEASE the next document's
                // "one" would nest inside it.
                sql_exec(db, "ROLLBACK TO one; RELEASE one");
                result.problems.push_back(doc.kind + " " + doc.uid + ": " + e.what());
            }
        }
        set_applying(db, false);
        sql_exec(db, "RELEASE docsync");
    } catch (...) {
        // A failing clean-up is swallowed so that the caller gets the first exception.
        try {
            sql_exec(db, "ROLLBACK TO docsync; RELEASE docsync");
            set_applying(db, false);
        } catch (...) {
        }
        throw;
    }
    return result;
}

}
