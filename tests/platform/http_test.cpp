// The HTTP transport against a server of the test's own on 127.0.0.1, and the
// per-user protection with its key file. No request leaves the loopback address;
// the one name lookup asks for a name in the reserved ".invalid" domain.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/http.h"
#include "platform/protect.h"
#include "tests/kit/loopback_http.h"
#include "tests/kit/tempdir.h"

// The environment of this process, handed to posix_spawnp so that the started programs inherit it.
extern char** environ;

namespace {

using plat::HttpCall;
using plat::HttpFail;
using plat::HttpReply;

// Builds a call with a receive limit of 5 s and leaves the fields not named here at their
// defaults. Tests change single fields afterwards, such as the headers, the cap or the limit.
HttpCall call_to(std::string url, std::string method = "GET", std::string body = {})
{
    HttpCall c;
    c.method = std::move(method);
    c.url = std::move(url);
    c.body = std::move(body);
    c.receive_ms = 5000;
    return c;
}

// ---------------------------------------------------------------- transport

TEST(HttpTransport, SendsWhatItIsGivenAndReturnsStatusAndBody)
{
    kit::LoopbackHttp server([](const kit::SeenRequest& r) {
        if (r.target == "/missing") return kit::LoopbackAnswer{kit::http_response(404, "no such page")};
        return kit::LoopbackAnswer{kit::http_response(200, "reply to " + r.method)};
    });
    struct Case {
        const char* id;
        HttpCall call;
        int32_t status;
        std::string body;
    };
    // Six bytes: a, zero, b, CR, LF and 0xFF. The length is given because the zero byte would
    // otherwise end the text after its first letter. Content-Length must later show the same 6.
    std::string binary("a\0b\r\n\xff", 6);
    HttpCall with_headers = call_to(server.url("/path?q=1&r=two"));
    with_headers.headers = {{"X-First", "1"}, {"X-Second", "two words"}, {"Content-Type", "application/json"}};
    // The order matters: the checks after the loop find each request by its position here, so a
    // case put in the middle shifts their indexes.
    const Case cases[] = {
        {"1.1 get", with_headers, 200, "reply to GET"},
        {"1.2 post binary", call_to(server.url("/post"), "POST", binary), 200, "reply to POST"},
        {"1.3 empty post", call_to(server.url("/post"), "POST"), 200, "reply to POST"},
        {"1.4 put", call_to(server.url("/put"), "PUT", "x"), 200, "reply to PUT"},
        {"1.5 delete", call_to(server.url("/del"), "DELETE"), 200, "reply to DELETE"},
        {"1.6 not found", call_to(server.url("/missing")), 404, "no such page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HttpReply r = plat::http_perform(c.call);
        EXPECT_EQ(r.fail, HttpFail::None) << r.code;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
    }

    auto seen = server.seen();
    // One request per case, with none repeated. The test stops here otherwise, because the checks
    // below index into the list.
    ASSERT_EQ(seen.size(), std::size(cases));
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/path?q=1&r=two");
    // The call sets no such header, so the transport itself adds it.
    EXPECT_EQ(seen[0].header("User-Agent"), "TamsoERP/1.0");
    EXPECT_EQ(seen[0].header("X-Second"), "two words");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_LT(seen[0].head.find("X-First: 1"), seen[0].head.find("X-Second: two words")) << "headers keep their order";
    EXPECT_EQ(seen[1].body, binary);
    EXPECT_EQ(seen[1].header("Content-Length"), "6");
    EXPECT_EQ(seen[1].header("Expect"), "") << "the body goes at once";
    EXPECT_EQ(seen[1].header("Content-Type"), "") << "no content type of our own";
    // A post without a body still states its length of zero, so the server does not wait for one.
    EXPECT_EQ(seen[2].header("Content-Length"), "0");
    EXPECT_EQ(seen[3].method, "PUT");
    EXPECT_EQ(seen[3].body, "x");
    EXPECT_EQ(seen[4].method, "DELETE");
}

TEST(HttpTransport, RedirectsAreReturnedNotFollowed)
{
    // Held by reference in the handler because the address contains the server's port, which is
    // known only once the server exists. It is filled in before the first request is made.
    std::string target;
    kit::LoopbackHttp server([&](const kit::SeenRequest& r) {
        if (r.target == "/moved")
            return kit::LoopbackAnswer{kit::http_response(302, "gone", "Location: " + target + "\r\n")};
        return kit::LoopbackAnswer{kit::http_response(200, "followed")};
    });
    target = server.url("/elsewhere");
    HttpReply r = plat::http_perform(call_to(server.url("/moved")));
    EXPECT_EQ(r.fail, HttpFail::None);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.body, "gone");
    // A single request shows that the client never went to the new address.
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST(HttpTransport, RepliesPastTheCapAreRefused)
{
    std::string big(5000, 'z');
    kit::LoopbackHttp server([&](const kit::SeenRequest& r) {
        if (r.target == "/declared")  // says 100 MiB are coming
            return kit::LoopbackAnswer{"HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\nzzzz"};
        // No length given: read until the server closes.
        return kit::LoopbackAnswer{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big};
    });
    // This answer gives no length, so its size shows only while it arrives. The 5000 bytes pass
    // the cap of 1000 on the way, and what is kept must not exceed the cap.
    HttpCall streamed = call_to(server.url("/streamed"));
    streamed.max_reply = 1000;
    HttpReply r = plat::http_perform(streamed);
    EXPECT_EQ(r.fail, HttpFail::TooLarge);
    EXPECT_LE(r.body.size(), 1000u);

    streamed.max_reply = 5000;  // exactly at the cap is fine
    r = plat::http_perform(streamed);
    EXPECT_EQ(r.fail, HttpFail::None);
    EXPECT_EQ(r.body, big);

    // With the default cap the declared 100 MiB alone is enough for a refusal; only four bytes of
    // body are ever sent.
    r = plat::http_perform(call_to(server.url("/declared")));
    EXPECT_EQ(r.fail, HttpFail::TooLarge);
}

TEST(HttpTransport, FailuresHaveTheirKinds)
{
    kit::LoopbackHttp server([](const kit::SeenRequest& r) {
        if (r.target == "/slow") return kit::LoopbackAnswer{kit::http_response(200, "late"), 8000};
        if (r.target == "/hangup") return kit::LoopbackAnswer{{}, 0, true};
        return kit::LoopbackAnswer{kit::http_response(200, "ok")};
    });
    int closed = kit::closed_loopback_port();
    // A blank inside the method would split the request line into too many parts.
    HttpCall bad_method = call_to(server.url("/"), "GE T");
    HttpCall bad_header = call_to(server.url("/"));
    // The line end inside the value would start a second header on the wire, here another Host.
    bad_header.headers = {{"X-Injected", "a\r\nHost: elsewhere"}};
    HttpCall slow = call_to(server.url("/slow"));
    // Well below the 8000 ms that the server waits, so the client gives up first.
    slow.receive_ms = 700;
    struct Case {
        const char* id;
        HttpCall call;
        HttpFail fail;
    };
    // The kinds separate failures by stage: an address that cannot be used, a name that is not
    // found, a refused connection, a silent or closing server, and a request that must not be sent
    // at all.
    const Case cases[] = {
        {"2.1 closed port", call_to("http://127.0.0.1:" + std::to_string(closed) + "/"), HttpFail::CannotConnect},
        {"2.2 silent server", slow, HttpFail::TimedOut},
        {"2.3 hang up", call_to(server.url("/hangup")), HttpFail::Dropped},
        {"2.4 no scheme", call_to("127.0.0.1:" + std::to_string(server.port()) + "/"), HttpFail::BadAddress},
        {"2.5 no host", call_to("http://"), HttpFail::BadAddress},
        {"2.6 empty", call_to(""), HttpFail::BadAddress},
        {"2.7 other scheme", call_to("ftp://127.0.0.1/x"), HttpFail::BadAddress},
        {"2.8 file scheme", call_to("file:///etc/passwd"), HttpFail::BadAddress},
        {"2.9 blank inside", call_to("http://127.0.0.1/a b"), HttpFail::BadAddress},
        {"2.10 unknown name", call_to("http://nonexistent.invalid/"), HttpFail::NotResolved},
        {"2.11 bad method", bad_method, HttpFail::BadRequest},
        {"2.12 header with a line end", bad_header, HttpFail::BadRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto start = std::chrono::steady_clock::now();
        HttpReply r = plat::http_perform(c.call);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.fail, c.fail) << "library code " << r.code;
        // Half of the silent server's 8 s, so a client that waited for the late answer would fail
        // here.
        EXPECT_LT(took, std::chrono::seconds(4));
        if (c.fail == HttpFail::TimedOut) {
            EXPECT_EQ(r.status, 0);
            // The lower bound shows that the limit was really waited out; 100 ms below the 700
            // leaves room for timer differences.
            EXPECT_GE(took, std::chrono::milliseconds(600));
        }
    }
    // Only the slow and the hang-up requests reached the server: nothing malformed went out.
    EXPECT_EQ(server.seen().size(), 2u);
}

// Runs a program with its output discarded; its process id, or -1.
pid_t spawn(std::vector<std::string> args)
{
    // The pointers refer to the strings in args, which is this function's own copy and lives until
    // the program has been started. The list must end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Input, output and errors all go to /dev/null, so a tool can neither wait for the terminal
    // nor write into the test's output.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp looks the program up in PATH and returns an error number on failure. The id is
    // then set to -1 again, because its value is not defined in that case.
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for the child to end and gives its exit code, 128 if a signal ended it or -1 if waiting
// failed, so zero always means a normal, successful end.
int wait_exit(pid_t pid)
{
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

TEST(HttpTransport, UntrustedCertificateIsRefused)
{
    // A TLS server with a self-signed certificate for 127.0.0.1, made by the
    // openssl tool; the client must refuse it.
    kit::TempDir dir;
    std::string key = dir.file("key.pem"), cert = dir.file("cert.pem");
    pid_t gen = spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    // The id is tested first: waiting for -1 would mean waiting for any child. Without the tool
    // the test is skipped, not failed.
    if (gen < 0 || wait_exit(gen) != 0) GTEST_SKIP() << "the openssl tool is not available";
    int port = kit::closed_loopback_port();
    pid_t server = spawn({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert", cert, "-key",
                          key, "-www", "-quiet"});
    ASSERT_GT(server, 0);
    // Ends the TLS server however the test is left, then collects it so that no zombie process
    // remains. It is declared after the temporary folder and so runs before the folder with the
    // key and certificate is removed.
    struct Stop {
        pid_t pid;
        ~Stop()
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stop{server};

    HttpReply r;
    // A refused connection means that the server is not listening yet, so only that result is
    // retried, up to 50 times with 100 ms between. Any other result ends the loop and is judged
    // below.
    for (int i = 0; i < 50; ++i) {  // until the server listens, at most 5 s
        r = plat::http_perform(call_to("https://127.0.0.1:" + std::to_string(port) + "/"));
        if (r.fail != HttpFail::CannotConnect) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(r.fail, HttpFail::Secure) << "library code " << r.code;
    EXPECT_EQ(r.code, 60) << "refused for its certificate, not for another reason";
    EXPECT_EQ(r.status, 0);
}

// ---------------------------------------------------------------- protection

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    // A path that cannot be examined gives 07777, which equals none of the modes expected below,
    // so a missing file fails its check. Otherwise the mask drops the file type and keeps the
    // permission bits.
    if (stat(path.c_str(), &st) != 0) return 07777;
    return st.st_mode & 07777;
}

TEST(Protect, RoundTripsAnyBytes)
{
    kit::TempDir dir;
    // The keys folder does not exist yet, so the first call has to make it together with the key.
    std::string key = dir.file("keys/protect.key");
    std::string big(1 << 20, '\0');
    // Steps of 7 modulo 256 pass through all 256 byte values before repeating, since 7 is odd: 3,
    // 10, 17 and so on.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
    const std::pair<const char*, std::string> cases[] = {
        {"3.1 empty", ""},
        {"3.2 text", "{\"refresh\":\"secret-token\"}"},
        {"3.3 binary", std::string("\0\1\2\xff", 4)},
        {"3.4 a megabyte", big},
    };
    for (const auto& [id, plain] : cases) {
        SCOPED_TRACE(id);
        std::string blob = plat::protect(plain, key);
        ASSERT_FALSE(blob.empty());
        // The blob is always 44 bytes longer than its content, so even empty text gives a blob
        // that is not empty. That lets an empty result stand for failure.
        EXPECT_EQ(blob.size(), plain.size() + 44);
        // Looks for the first eight bytes of the text. Shorter texts are left out, as a byte or
        // two could turn up in a blob by chance.
        if (plain.size() > 8) {
            EXPECT_EQ(blob.find(plain.substr(0, 8)), std::string::npos) << "no clear text";
        }
        auto back = plat::unprotect(blob, key);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, plain);
    }
    EXPECT_NE(plat::protect("same", key), plat::protect("same", key)) << "a fresh nonce each time";
}

TEST(Protect, KeyIsPrivateToTheUser)
{
    kit::TempDir dir;
    // Two folder levels are missing, and both must be made with access for the owner alone, not
    // just the inner one.
    std::string key = dir.file("made/deeper/protect.key");
    ASSERT_FALSE(plat::protect("x", key).empty());
    EXPECT_EQ(mode_of(key), 0600u);
    EXPECT_EQ(mode_of(dir.file("made/deeper")), 0700u);
    EXPECT_EQ(mode_of(dir.file("made")), 0700u);
    EXPECT_EQ(kit::read_file(key).size(), 32u);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.file("made/deeper"))->path().filename(), "protect.key")
        << "no temporary file left";

    // An existing folder open to others is closed, and a key file open to others narrowed.
    std::string open_dir = dir.file("open");
    // The mode given to mkdir is narrowed by the process's umask, so the chmod after it is what
    // really opens the folder to everyone.
    ASSERT_EQ(mkdir(open_dir.c_str(), 0777), 0);
    chmod(open_dir.c_str(), 0777);
    std::string key2 = open_dir + "/protect.key";
    std::string blob = plat::protect("y", key2);
    ASSERT_FALSE(blob.empty());
    EXPECT_EQ(mode_of(open_dir), 0700u);
    // Opens the key to other readers again. Narrowing it must happen on unprotect too, not only
    // when a key is made.
    chmod(key2.c_str(), 0644);
    EXPECT_EQ(plat::unprotect(blob, key2).value_or("?"), "y");
    EXPECT_EQ(mode_of(key2), 0600u);
}

TEST(Protect, ForeignDamagedOrKeylessBlobsDoNotOpen)
{
    kit::TempDir dir;
    std::string mine = dir.file("mine.key"), theirs = dir.file("theirs.key");
    std::string blob = plat::protect("the session", mine);
    ASSERT_FALSE(blob.empty());
    // Makes the second key exist, so the later attempt with it fails because the key is different
    // and not because the file is missing.
    ASSERT_FALSE(plat::protect("warm up", theirs).empty());

    // Returns a copy of the blob with the lowest bit of one byte inverted; the blob itself stays
    // whole for the other cases.
    auto flipped = [&](size_t at) {
        std::string b = blob;
        b[at] = static_cast<char>(b[at] ^ 0x01);
        return b;
    };
    // The blob is 55 bytes, 44 plus the 11 of its text. Single-bit changes fall in each of its
    // parts, and the 40-byte piece is shorter than even an empty text's blob. A wrong length in
    // either direction must be refused as well.
    const std::pair<const char*, std::string> bad[] = {
        {"4.1 empty", ""},
        {"4.2 magic", flipped(0)},
        {"4.3 nonce", flipped(10)},
        {"4.4 tag", flipped(30)},
        {"4.5 content", flipped(blob.size() - 1)},
        {"4.6 cut short", blob.substr(0, blob.size() - 1)},
        {"4.7 too short", blob.substr(0, 40)},
        {"4.8 longer", blob + "x"},
        {"4.9 plain text", std::string("the session")},
    };
    for (const auto& [id, b] : bad) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(plat::unprotect(b, mine).has_value());
    }
    // The same undamaged blob is used here, so the key is all that differs from a call that would
    // succeed.
    EXPECT_FALSE(plat::unprotect(blob, theirs).has_value()) << "another user's key";

    std::string missing = dir.file("nowhere/none.key");
    EXPECT_FALSE(plat::unprotect(blob, missing).has_value());
    EXPECT_FALSE(std::filesystem::exists(missing)) << "reading never makes a key";
    EXPECT_FALSE(plat::unprotect(blob, dir.path()).has_value()) << "a folder is no key";

    // A key of the wrong size is replaced when protecting; what it guarded stays closed.
    ASSERT_TRUE(kit::write_file(mine, "short"));
    EXPECT_FALSE(plat::unprotect(blob, mine).has_value());
    // Protecting has to work even when the stored key cannot be used, so a new key takes its
    // place. Blobs made with the old key cannot be opened with it.
    std::string again = plat::protect("new", mine);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(plat::unprotect(again, mine).value_or("?"), "new");
}

TEST(Protect, ConcurrentFirstUseAgreesOnOneKey)
{
    kit::TempDir dir;
    std::string key = dir.file("k/protect.key");
    // Sized before the threads start and never resized, and each thread writes its own element, so
    // no lock is needed.
    std::vector<std::string> blobs(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (size_t i = 0; i < blobs.size(); ++i)
        threads.emplace_back([&, i] { blobs[i] = plat::protect("n" + std::to_string(i), key); });
    for (auto& t : threads) t.join();
    // All the blobs are opened with the key file as it stands at the end. Had two threads each
    // made and used a key of their own, the blobs of the one whose key was replaced would not
    // open.
    for (size_t i = 0; i < blobs.size(); ++i)
        EXPECT_EQ(plat::unprotect(blobs[i], key).value_or("?"), "n" + std::to_string(i));
}

TEST(Protect, KeyPathComesFromTheEnvironment)
{
    const char* saved_key = std::getenv("TAMSO_KEY_FILE");
    const char* saved_app = std::getenv("APPDATA");
    // The values are copied because the text behind a getenv pointer may change or go away once
    // setenv is called. Afterwards the pointers only tell whether the variable was set.
    std::string keep_key = saved_key ? saved_key : "", keep_app = saved_app ? saved_app : "";
    setenv("TAMSO_KEY_FILE", "/somewhere/k.key", 1);
    // The variable names the key file itself and is used as it stands; without it the path is
    // built under the folder in APPDATA.
    EXPECT_EQ(plat::protect_key_path(), "/somewhere/k.key");
    unsetenv("TAMSO_KEY_FILE");
    setenv("APPDATA", "/cfg", 1);
    EXPECT_EQ(plat::protect_key_path(), "/cfg/TamsoERPModern/protect.key");
    // A variable that was unset is removed again, because setting it to empty text would not be
    // the same state for later tests.
    saved_key ? setenv("TAMSO_KEY_FILE", keep_key.c_str(), 1) : unsetenv("TAMSO_KEY_FILE");
    saved_app ? setenv("APPDATA", keep_app.c_str(), 1) : unsetenv("APPDATA");
}

TEST(PrivateFile, WritesOwnerOnlyAndReplacesWhole)
{
    kit::TempDir dir;
    std::string path = dir.file("session.dat");
    // With the mask cleared, the mode asked for is the mode the file gets, so 0600 must come from
    // the function and not from the user's settings. The mask belongs to the whole process and is
    // put back at once.
    mode_t old_mask = umask(0);
    EXPECT_TRUE(plat::write_private_file(path, "first"));
    umask(old_mask);
    EXPECT_EQ(mode_of(path), 0600u);
    // The new text is shorter than the old. Writing over the start alone would leave "2irst", so
    // reading back "2" shows that the whole content was replaced.
    EXPECT_TRUE(plat::write_private_file(path, "2"));
    EXPECT_EQ(plat::read_small_file(path, 100).value_or("?"), "2");
    EXPECT_FALSE(plat::read_small_file(path, 0).has_value()) << "larger than allowed";
    // A missing folder makes the write fail; unlike protect with its key file, this function does
    // not create folders.
    EXPECT_FALSE(plat::write_private_file(dir.file("no/such/folder/x"), "x"));
    EXPECT_FALSE(plat::read_small_file(dir.file("absent"), 100).has_value());
    EXPECT_FALSE(plat::read_small_file(dir.path(), 100).has_value());
    size_t files = 0;
    // Counts the entries after both the successful and the failed writes, so a temporary file left
    // by any of them would show.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file left";
}

}
