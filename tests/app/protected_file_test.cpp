// Protected files on disk: round trip, private modes, and every kind of file that
// must read as empty. The key file is placed in the test's own folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "app/protected_file.h"
#include "platform/protect.h"
#include "tests/kit/tempdir.h"

namespace {

// Runs protect_to_file and unprotect_from_file on real files, with TAMSO_KEY_FILE pointing at a
// key path inside each test's temporary folder. A test writes a blob under that key, then changes
// the file, the key path or the target, and reads back through the same functions. A failed read
// gives an empty string, so the failure cases start from non-empty text to tell the two apart.
mode_t mode_of(const std::string& path)
{
    struct stat st {};
    // No mode expected here equals 07777, so a path that cannot be read fails its comparison.
    if (stat(path.c_str(), &st) != 0) return 07777;
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    return st.st_mode & 07777;
}

class ProtectedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* was = std::getenv("TAMSO_KEY_FILE");
        // Kept apart from the text, so that a variable set to an empty string is not later taken
        // for an unset one.
        m_had_key = was != nullptr;
        // Copied before use_key, since setenv may invalidate the pointer getenv returned.
        if (was) m_saved_key = was;
        use_key(dir.file("config/TamsoERPModern/protect.key"));
    }
    void TearDown() override
    {
        if (m_had_key)
            setenv("TAMSO_KEY_FILE", m_saved_key.c_str(), 1);
        else
            unsetenv("TAMSO_KEY_FILE");
    }
    void use_key(const std::string& path) { setenv("TAMSO_KEY_FILE", path.c_str(), 1); }

    kit::TempDir dir;

private:
    bool m_had_key = false;
    std::string m_saved_key;
};

TEST_F(ProtectedFile, RoundTripWithPrivateModes)
{
    std::string path = dir.file("session.dat");
    // The explicit length 5 keeps the leading zero byte, which would otherwise end the string at
    // once.
    const std::string contents[] = {"{\"refresh\":\"r-123\",\"companies\":[]}", std::string("\0bin\xff", 5), ""};
    for (const std::string& plain : contents) {
        // The path is the same each round, so the second and third writes also replace an existing
        // file.
        ASSERT_TRUE(protect_to_file(path, plain));
        EXPECT_EQ(unprotect_from_file(path), plain);
        EXPECT_FALSE(kit::read_file(path).empty()) << "even empty content leaves a real blob";
        EXPECT_EQ(kit::read_file(path).find("refresh"), std::string::npos) << "no clear text on disk";
    }
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(mode_of(dir.file("config/TamsoERPModern/protect.key")), 0600u);
    // The test only names these folders; protecting the first file has to create both levels.
    EXPECT_EQ(mode_of(dir.file("config/TamsoERPModern")), 0700u);
    EXPECT_EQ(mode_of(dir.file("config")), 0700u);
}

TEST_F(ProtectedFile, ForeignDamagedOrMissingFilesReadAsEmpty)
{
    std::string path = dir.file("session.dat");
    ASSERT_TRUE(protect_to_file(path, "mine"));
    std::string blob = kit::read_file(path);

    // A file protected under someone else's key.
    std::string foreign = dir.file("foreign.dat");
    ASSERT_TRUE(kit::write_file(foreign, plat::protect("theirs", dir.file("other-user/protect.key"))));
    std::string damaged = dir.file("damaged.dat");
    std::string bad = blob;
    // Flipping one bit guarantees a changed byte while the length stays the same.
    bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x40);
    ASSERT_TRUE(kit::write_file(damaged, bad));
    std::string cut = dir.file("cut.dat");
    ASSERT_TRUE(kit::write_file(cut, blob.substr(0, 10)));
    std::string plain = dir.file("plain.dat");
    ASSERT_TRUE(kit::write_file(plain, "mine"));

    const std::pair<const char*, std::string> cases[] = {
        {"foreign", foreign}, {"damaged", damaged}, {"cut short", cut},
        {"plain text", plain}, {"missing", dir.file("absent.dat")}, {"a folder", dir.path()},
    };
    for (const auto& [id, p] : cases) EXPECT_EQ(unprotect_from_file(p), "") << id;

    // With the key gone, even our own file reads as empty.
    use_key(dir.file("fresh/protect.key"));
    EXPECT_EQ(unprotect_from_file(path), "");
}

TEST_F(ProtectedFile, FailedWritesLeaveTheOldFile)
{
    std::string path = dir.file("session.dat");
    ASSERT_TRUE(protect_to_file(path, "kept"));
    EXPECT_FALSE(protect_to_file(dir.file("no/such/folder/session.dat"), "x"));

    // The key cannot be made (its place is a folder): nothing is written.
    std::string blocked = dir.file("blocked");
    std::filesystem::create_directories(blocked);
    use_key(blocked);
    EXPECT_FALSE(protect_to_file(path, "lost"));
    // Back on the first key, "kept" shows that the failed write changed neither the blob nor its
    // key.
    use_key(dir.file("config/TamsoERPModern/protect.key"));
    EXPECT_EQ(unprotect_from_file(path), "kept");
}

}
