// The documents of a shared company: reading a batch of 200 voucher documents from the
// outbox, applying 1,000 pulled vouchers to a fresh copy, and downloading a company of
// many vouchers (pull by pages of 1000 through the client, then the apply) from the stub
// office over HTTP on 127.0.0.1, and from pages made ready in process. Usage: sync_bench [vouchers to download] (100000 by default).
#include "bench/bench_kit.h"
#include "cloud/office.h"
#include "cloud/sync.h"
#include "core/capture.h"
#include "tests/kit/company.h"
#include "tests/kit/online_stub.h"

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

// Pulls the whole company into a fresh one and applies it, timed as one, with its two
// halves shown beside.
void download_and_apply(cloud::Client& client, const char* what)
{
    using namespace benchkit;
    kit::Company b;
    std::vector<docsync::Doc> pulled;
    int64_t top = 0;
    const Took pull = timed([&] { pulled = cloud::pull(client, "c1", 0, top); });
    const Took apply = timed([&] {
        const auto r = docsync::apply_docs(b.books().db, pulled, top);
        if (!r.problems.empty()) std::printf("  %zu problems, first: %s\n", r.problems.size(), r.problems[0].c_str());
    });
    std::printf("    pulled %zu documents in %.1f ms (cpu %.1f), applied in %.1f ms (cpu %.1f)\n", pulled.size(),
                pull.wall, pull.cpu, apply.wall, apply.cpu);
    target_line(what, {pull.wall + apply.wall, pull.cpu + apply.cpu}, 120000);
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
        const std::string what = std::to_string(download) + " vouchers downloaded and applied";

        // Over HTTP on 127.0.0.1: the stub office answers pages of 1000, as a user waits for them.
        kit::OnlineStub stub(3600000);
        stub.add_company("c1", 12, "Demo", "u-boss", "owner");
        {
            std::vector<kit::StubDoc> held;
            held.reserve(docs.size());
            for (const auto& d : docs) held.push_back({d.kind, d.uid, d.deleted, json_dump(d.data), 0});
            stub.load_docs("c1", std::move(held));
        }
        cloud::Client client;
        stub.connect(client, 120000);
        cloud::sign_in(client, "boss@example.com", "secret");
        download_and_apply(client, (what + " (HTTP)").c_str());

        // In process: pages made ready beforehand, so the figure is the client's and the apply's own.
        std::vector<std::string> pages;
        for (size_t since = 0; since <= docs.size(); since += 1000) {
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
            pages.push_back(out + "]");
        }
        cloud::Client local;
        local.base_url = "https://office.test";
        local.office_url = "https://office.test/act";
        local.access_token = "bench";
        local.refresh_token = "bench";
        local.transport = [&](std::string_view, std::string_view, const HttpHeaders&, std::string_view body) {
            const Json req = json_read(body);
            const size_t page = static_cast<size_t>(std::stoll(req.get("since").str())) / 1000;
            return HttpResult{200, page < pages.size() ? pages[page] : "[]", "", {}};
        };
        download_and_apply(local, (what + " (in process)").c_str());
    }
    return 0;
}
