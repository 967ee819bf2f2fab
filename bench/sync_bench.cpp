// The documents of a shared company: reading a batch of 200 voucher documents from the
// outbox, applying 1,000 pulled vouchers to a fresh copy, and downloading a company of
// many vouchers (pull by pages of 1000 through the client, then the apply) from an
// in-process office. Usage: sync_bench [vouchers to download] (100000 by default).
#include "bench/bench_kit.h"
#include "cloud/office.h"
#include "cloud/sync.h"
#include "core/capture.h"
#include "tests/kit/company.h"

#include <map>
#include <string>
#include <vector>

namespace {

// n vouchers of two entries each, a bill on the party's entry and an item line on the
// sales entry, laid down in SQL so that the books are made quickly.
void lay_vouchers(kit::Company& co, int n)
{
    for (int i = 0; i < 50; ++i) co.ledger("Party " + std::to_string(i), "Sundry Debtors");
    for (int i = 0; i < 20; ++i) co.item("Item " + std::to_string(i));
    const std::string count = std::to_string(n);
    co.exec("BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + count + ")"
            " INSERT INTO vouchers(vtype,number,date,party,narration) SELECT (SELECT id FROM vtypes WHERE"
            " name='Sales'), i, 20260401 + (i % 28), (SELECT id FROM ledgers WHERE name='Party '||(i%50)),"
            " 'Sale number '||i FROM n;"
            "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id,0,party,-(10000+id%5000) FROM vouchers;"
            "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id,1,(SELECT id FROM ledgers WHERE"
            " name='Sales'),10000+id%5000 FROM vouchers;"
            "INSERT INTO bills(ledger,voucher,entry,kind,name,date,due,amount) SELECT e.ledger,e.voucher,e.id,"
            " 'New Ref','INV-'||e.voucher,20260401,20260501,e.amount FROM entries e WHERE e.seq=0;"
            "INSERT INTO inv(voucher,entry,seq,item,godown,qty,rate,amount) SELECT e.voucher,e.id,0,(SELECT id FROM"
            " items WHERE name='Item '||(e.voucher%20)),0,2,(e.amount/200.0),e.amount FROM entries e WHERE e.seq=1;"
            "COMMIT;");
}

std::vector<docsync::Doc> all_docs(Db& db)
{
    docsync::clear_outbox(db);
    docsync::queue_all(db);
    int64_t max_id = 0;
    auto docs = docsync::read_outbox(db, 1 << 30, max_id);
    int64_t rev = 0;
    for (auto& d : docs) d.rev = ++rev;
    return docs;
}

}

int main(int argc, char** argv)
{
    using namespace benchkit;
    const int download = arg_or(argc, argv, 1, 100000);

    std::printf("Documents of a shared company\n");
    {
        kit::Company a;
        lay_vouchers(a, 1000);
        Db& db = a.books().db;
        docsync::clear_outbox(db);
        sql_exec(db, "INSERT INTO sync_outbox(kind,uid,deleted) SELECT 'voucher',uid,0 FROM vouchers ORDER BY id");
        std::vector<Took> runs;
        for (int i = 0; i < 5; ++i)
            runs.push_back(timed([&] {
                int64_t max_id = 0;
                if (docsync::read_outbox(db, 200, max_id).size() != 200) std::printf("  short batch!\n");
            }));
        target_line("200 outbox vouchers read", median(runs), 30);

        const auto docs = all_docs(db);
        std::vector<docsync::Doc> vouchers, masters;
        for (const auto& d : docs) (d.kind == "voucher" ? vouchers : masters).push_back(d);
        kit::Company b;
        docsync::apply_docs(b.books().db, masters);
        const Took t = timed([&] {
            const auto r = docsync::apply_docs(b.books().db, vouchers, 0);
            if (r.applied != 1000) std::printf("  applied %d of 1000!\n", r.applied);
        });
        target_line("1,000 pulled vouchers applied", t, 1000);
    }
    {
        kit::Company a;
        lay_vouchers(a, download);
        const auto docs = all_docs(a.books().db);
        // The office answers pages of 1000 from revision `since`.
        cloud::Client client;
        client.office_url = "https://office.test/act";
        client.transport = [&](std::string_view, std::string_view, const HttpHeaders&, std::string_view body) {
            Json req = json_read(body);
            const size_t since = static_cast<size_t>(std::stoll(req.get("since").str()));
            std::string out = "[";
            for (size_t i = since; i < docs.size() && i < since + 1000; ++i) {
                if (i > since) out += ',';
                out += "{\"kind\":";
                json_quote(out, docs[i].kind);
                out += ",\"uid\":";
                json_quote(out, docs[i].uid);
                out += ",\"deleted\":false,\"rev\":" + std::to_string(docs[i].rev) + ",\"data\":";
                json_dump(out, docs[i].data);
                out += '}';
            }
            return HttpResult{200, out + "]", "", {}};
        };
        kit::Company b;
        const Took t = timed([&] {
            int64_t top = 0;
            const auto pulled = cloud::pull(client, "c1", 0, top);
            const auto r = docsync::apply_docs(b.books().db, pulled, top);
            if (!r.problems.empty()) std::printf("  %zu problems, first: %s\n", r.problems.size(), r.problems[0].c_str());
        });
        const std::string what = std::to_string(download) + " vouchers downloaded and applied";
        target_line(what.c_str(), t, 120000);
    }
    return 0;
}
