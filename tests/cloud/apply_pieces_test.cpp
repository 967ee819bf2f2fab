// Pulled documents applied in pieces, each its own short write transaction: the records,
// problems and stored revision are those of one apply in one savepoint; a change another
// copy saves between two pieces still wins over the pulled one; and another copy's save
// waits at most about one piece, never up to its busy limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cloud/sync.h"
#include "core/capture.h"
#include "core/db.h"
#include "tests/kit/company.h"

namespace {

docsync::Doc doc(const std::string& kind, const std::string& uid, const std::string& data, int64_t rev)
{
    return {kind, uid, false, json_read(data), rev};
}

std::string ledger_data(const std::string& name, const std::string& group = "sys-g-sundry debtors")
{
    return R"({"name":")" + name + R"(","grp":")" + group + R"("})";
}

// Groups whose parent comes later, ledgers, vouchers using them, a bad document, and a
// ledger pulled twice.
std::vector<docsync::Doc> pulled()
{
    std::vector<docsync::Doc> docs;
    int64_t rev = 0;
    docs.push_back(doc("group", "g-child", R"({"name":"Child Group","parent":"g-top","nature":"A"})", ++rev));
    docs.push_back(doc("group", "g-top", R"({"name":"Top Group","parent":"sys-g-current assets","nature":"A"})", ++rev));
    for (int i = 0; i < 12; ++i)
        docs.push_back(doc("ledger", "l-" + std::to_string(i), ledger_data("Party " + std::to_string(i)), ++rev));
    docs.push_back(doc("ledger", "l-mine", ledger_data("Pulled Name"), ++rev));
    docs.push_back(doc("ledger", "l-later", ledger_data("Pulled Later"), ++rev));
    docs.push_back(doc("ledger", "l-bad", R"({"name":"Lost","grp":"g-gone"})", ++rev));
    for (int i = 0; i < 12; ++i)
        docs.push_back(doc("voucher", "v-" + std::to_string(i),
                           R"({"vtype":"sys-v-sales","number":")" + std::to_string(i) +
                               R"(","date":20260402,"entries":[{"seq":0,"ledger":"l-)" + std::to_string(i) +
                               R"(","amount":-100},{"seq":1,"ledger":"l-)" + std::to_string((i + 1) % 12) +
                               R"(","amount":100}],"inv":[]})",
                           ++rev));
    docs.push_back(doc("ledger", "l-3", ledger_data("Party Three Renamed"), ++rev));
    return docs;
}

// A local ledger with this uid, changed here and waiting in the outbox.
void local_change(Db& db, const std::string& uid, const std::string& name)
{
    sql_exec(db, "INSERT INTO ledgers(name,grp,uid) SELECT '" + name + "',id,'" + uid +
                     "' FROM groups WHERE name='Sundry Debtors'");
}

std::string records(Db& db, const std::vector<docsync::Doc>& docs)
{
    std::string out;
    for (const auto& d : docs) {
        Json j;
        std::string text = docsync::record_json(db, d.kind, d.uid, j) ? json_dump(j) : "-";
        // When the row was made is this copy's own.
        const size_t at = text.find("\"created\":\"");
        if (at != std::string::npos) text.erase(at, text.find('"', at + 11) + 2 - at);
        out += d.kind + " " + d.uid + ": " + text + "\n";
    }
    return out;
}

}

TEST(ApplyPieces, InPiecesAsInOne)
{
    const std::vector<docsync::Doc> docs = pulled();
    kit::Company one, pieces;
    for (kit::Company* co : {&one, &pieces}) {
        Db& db = co->books().db;
        docsync::clear_outbox(db);
        local_change(db, "l-mine", "My Own Name");
        meta_set(db, "sync_rev", "3");
    }
    // In the one apply, the other copy's change was there from the start.
    local_change(one.books().db, "l-later", "Saved Meanwhile");
    const docsync::ApplyResult whole = docsync::apply_docs(one.books().db, docs, 99);

    // One document a piece. Between two pieces another copy of the program renames a ledger
    // whose pulled document comes later, as the first copy did before its apply.
    Db& db = pieces.books().db;
    Db other;
    other.open(pieces.db_path());
    int told = 0;
    docsync::Pieces cut;
    cut.piece_ms = 0;
    cut.gap_ms = 0;
    cut.after_piece = [&](const docsync::ApplyResult&) {
        if (++told == 3) local_change(other, "l-later", "Saved Meanwhile");
    };
    const docsync::ApplyResult cut_up = docsync::apply_docs_in_pieces(db, docs, 99, cut);
    EXPECT_GT(told, int(docs.size()) / 2);

    EXPECT_EQ(cut_up.applied, whole.applied);
    EXPECT_EQ(cut_up.deleted, whole.deleted);
    EXPECT_EQ(cut_up.problems, whole.problems);
    ASSERT_EQ(cut_up.problems.size(), 1u);
    EXPECT_EQ(records(db, docs), records(one.books().db, docs));
    EXPECT_EQ(meta_get(db, "sync_rev"), meta_get(one.books().db, "sync_rev"));
    // The local changes won and wait to be sent; nothing pulled was queued.
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM ledgers WHERE name IN ('My Own Name','Saved Meanwhile')"), 2);
    EXPECT_EQ(docsync::pending_count(db), 2);
    EXPECT_EQ(db.scalar_int("SELECT applying FROM sync_ctl"), 0);
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM vouchers"), 12);
    EXPECT_EQ(db.scalar_int("SELECT name='Party Three Renamed' FROM ledgers WHERE uid='l-3'"), 1);
}

// An apply that ends part-way (the program closed, or killed) keeps the pieces before;
// the revision is not stored, and the same documents applied again end as one apply does.
TEST(ApplyPieces, AFailedPieceIsTakenAgainWhole)
{
    const std::vector<docsync::Doc> docs = pulled();
    kit::Company co;
    Db& db = co.books().db;
    docsync::clear_outbox(db);
    docsync::Pieces cut;
    cut.piece_ms = 0;
    cut.gap_ms = 0;
    int pieces = 0;
    // Killed between pieces, as a program closed during the apply is.
    cut.after_piece = [&](const docsync::ApplyResult&) {
        if (++pieces == 10) throw std::runtime_error("killed");
    };
    EXPECT_THROW(docsync::apply_docs_in_pieces(db, docs, 99, cut), std::runtime_error);
    EXPECT_EQ(meta_get(db, "sync_rev", "0"), "0");
    EXPECT_EQ(db.scalar_int("SELECT applying FROM sync_ctl"), 0);
    EXPECT_GT(db.scalar_int("SELECT COUNT(*) FROM ledgers WHERE uid LIKE 'l-%'"), 0);
    EXPECT_EQ(docsync::pending_count(db), 0);

    docsync::apply_docs_in_pieces(db, docs, 99);
    kit::Company fresh;
    docsync::clear_outbox(fresh.books().db);
    docsync::apply_docs(fresh.books().db, docs, 99);
    EXPECT_EQ(records(db, docs), records(fresh.books().db, docs));
    EXPECT_EQ(meta_get(db, "sync_rev"), meta_get(fresh.books().db, "sync_rev"));
    EXPECT_EQ(db.scalar_int("SELECT COUNT(*) FROM vouchers"), 12);
}

// While thousands of documents are applied on a worker's connection, another copy saves
// again and again: each save waits about a piece at most, far from its busy limit.
TEST(ApplyPieces, AnotherCopysSaveIsNotHeld)
{
    std::vector<docsync::Doc> docs;
    constexpr int kLedgers = 8000;
    for (int i = 0; i < kLedgers; ++i)
        docs.push_back(doc("ledger", "l-" + std::to_string(i), ledger_data("Party " + std::to_string(i)), i + 1));
    kit::Company co;
    docsync::clear_outbox(co.books().db);
    std::atomic<bool> done{false};
    double apply_ms = 0;
    std::thread worker([&] {
        Db own;
        own.open(co.db_path());
        const auto start = std::chrono::steady_clock::now();
        const auto r = docsync::apply_docs_in_pieces(own, docs, kLedgers);
        apply_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.applied, kLedgers);
        done = true;
    });
    Db other;
    other.open(co.db_path());
    double longest = 0;
    int saves = 0;
    while (!done) {
        const auto start = std::chrono::steady_clock::now();
        try {
            Tx tx(other);
            sql_exec(other, "INSERT INTO ledgers(name,grp) SELECT 'Saved " + std::to_string(++saves) +
                                "',id FROM groups WHERE name='Sundry Creditors'");
            tx.commit();
        } catch (const DbBusy& e) {
            ADD_FAILURE() << "a save was refused: " << e.what();
        }
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    EXPECT_GT(saves, 5);
    EXPECT_LT(longest, 1000) << "the apply took " << apply_ms << " ms";
    EXPECT_GT(apply_ms, 1000) << "too quick to show the pieces";
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE uid LIKE 'l-%'"), kLedgers);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Saved %'"), saves);
    // The other copy's saves were captured: capture was off only inside the pieces.
    EXPECT_EQ(docsync::pending_count(co.books().db), saves);
}
