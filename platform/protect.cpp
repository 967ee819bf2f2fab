// Secretbox protection under a per-user key file, and private file writing.
// Blob layout: "TPF1", a 24-byte random nonce, then the secretbox (16-byte tag
// and the encrypted bytes). The key file holds exactly 32 random bytes; it must be
// a regular file owned by the current user, and is made through a temporary file
// that is linked into place, so two processes making it at once agree on one key.
#include "platform/protect.h"
#include "platform/dl_find.h"

#include <dlfcn.h>
#include <sodium.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr std::string_view blob_magic = "TPF1";
constexpr size_t key_size = crypto_secretbox_KEYBYTES;
constexpr size_t nonce_size = crypto_secretbox_NONCEBYTES;
constexpr size_t tag_size = crypto_secretbox_MACBYTES;

// libsodium, loaded when a file is first protected or read back: most starts have no
// session to read, and loading it at start would cost each of them.
struct Sodium {
    decltype(&::sodium_init) init = nullptr;
    decltype(&::randombytes_buf) random = nullptr;
    decltype(&::crypto_secretbox_keygen) keygen = nullptr;
    decltype(&::crypto_secretbox_easy) seal = nullptr;
    decltype(&::crypto_secretbox_open_easy) open = nullptr;
};

// The library, loaded and started once; null when it cannot be (then nothing is
// protected and nothing protected can be read).
const Sodium* sodium()
{
    static const Sodium* loaded = [] () -> const Sodium* {
        static Sodium s;
        void* lib = dlopen("libsodium.so.23", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        if (!dl_find(lib, "sodium_init", s.init) || !dl_find(lib, "randombytes_buf", s.random) ||
            !dl_find(lib, "crypto_secretbox_keygen", s.keygen) || !dl_find(lib, "crypto_secretbox_easy", s.seal) ||
            !dl_find(lib, "crypto_secretbox_open_easy", s.open))
            return nullptr;
        return s.init() < 0 ? nullptr : &s;
    }();
    return loaded;
}
static_assert(key_size == 32 && nonce_size == 24 && tag_size == 16);

std::string env_value(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string config_dir()
{
    std::string appdata = env_value("APPDATA");
    if (!appdata.empty()) return appdata;
    std::string xdg = env_value("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    std::string home = env_value("HOME");
    if (home.empty()) {
        if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return (home.empty() ? std::string(".") : home) + "/.config";
}

std::string parent_of(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Closes a descriptor on every path.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Clears the key from memory on every path.
struct KeyBytes {
    unsigned char bytes[key_size];
    ~KeyBytes() { explicit_bzero(bytes, sizeof bytes); }
};

bool write_all(int fd, const void* data, size_t size)
{
    auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, void* data, size_t size)
{
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void sync_folder(const std::string& dir)
{
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0) ::fsync(d.fd);
}

// Makes the folder and any missing folders above it, each 0700; folders that
// exist are left as they are.
bool make_folders(const std::string& dir)
{
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno != ENOENT) return false;
    std::string up = parent_of(dir);
    if (up != dir && !make_folders(up)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The key's own folder is closed to others: made 0700, or narrowed to 0700 when it
// is ours and was open.
bool make_key_folder(const std::string& dir)
{
    if (!make_folders(dir)) return false;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return false;
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::chmod(dir.c_str(), st.st_mode & 0700);
    return true;
}

enum class KeyState { Ok, Missing, Damaged, Unusable };

KeyState read_key(const std::string& path, KeyBytes& key)
{
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (f.fd < 0) return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return KeyState::Unusable;
    if (st.st_size != static_cast<off_t>(key_size)) return KeyState::Damaged;
    if ((st.st_mode & 077) != 0) ::fchmod(f.fd, 0600);
    return read_all(f.fd, key.bytes, key_size) ? KeyState::Ok : KeyState::Damaged;
}

// A new random key at path. Without replace, a key that another process put there
// first wins and is read instead.
bool make_key(const std::string& path, bool replace, KeyBytes& key)
{
    std::string dir = parent_of(path);
    if (!make_key_folder(dir)) return false;
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    sodium()->keygen(key.bytes);
    bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, key.bytes, key_size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (replace) {
        if (::rename(tmp.c_str(), path.c_str()) != 0) {
            ::unlink(tmp.c_str());
            return false;
        }
    } else {
        int rc = ::link(tmp.c_str(), path.c_str());
        int err = errno;
        ::unlink(tmp.c_str());
        if (rc != 0) return err == EEXIST && read_key(path, key) == KeyState::Ok;
    }
    sync_folder(dir);
    return true;
}

// The key at path; with create, made when missing and remade when damaged (a key
// of the wrong size opens nothing). A key file that is not ours is never used.
bool load_key(const std::string& path, bool create, KeyBytes& key)
{
    if (path.empty() || path.back() == '/') return false;
    KeyState s = read_key(path, key);
    if (s == KeyState::Ok) return true;
    if (!create) return false;
    if (s == KeyState::Missing) return make_key(path, false, key);
    if (s == KeyState::Damaged) return make_key(path, true, key);
    return false;
}

const unsigned char* bytes_of(std::string_view s)
{
    static const unsigned char none = 0;
    return s.empty() ? &none : reinterpret_cast<const unsigned char*>(s.data());
}

}

std::string protect_key_path()
{
    std::string chosen = env_value("TAMSO_KEY_FILE");
    if (!chosen.empty()) return chosen;
    return config_dir() + "/TamsoERPModern/protect.key";
}

std::string protect(std::string_view plain, const std::string& key_path)
{
    const Sodium* lib = sodium();
    if (!lib) return {};
    KeyBytes key;
    if (!load_key(key_path, true, key)) return {};
    std::string out(blob_magic.size() + nonce_size + tag_size + plain.size(), '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    std::copy(blob_magic.begin(), blob_magic.end(), p);
    unsigned char* nonce = p + blob_magic.size();
    lib->random(nonce, nonce_size);
    if (lib->seal(nonce + nonce_size, bytes_of(plain), plain.size(), nonce, key.bytes) != 0) return {};
    return out;
}

std::optional<std::string> unprotect(std::string_view blob, const std::string& key_path)
{
    if (blob.size() < blob_magic.size() + nonce_size + tag_size || blob.substr(0, blob_magic.size()) != blob_magic)
        return std::nullopt;
    const Sodium* lib = sodium();
    if (!lib) return std::nullopt;
    KeyBytes key;
    if (!load_key(key_path, false, key)) return std::nullopt;
    const unsigned char* nonce = bytes_of(blob) + blob_magic.size();
    const unsigned char* box = nonce + nonce_size;
    size_t box_size = blob.size() - blob_magic.size() - nonce_size;
    std::string plain(box_size - tag_size, '\0');
    auto* out = plain.empty() ? nullptr : reinterpret_cast<unsigned char*>(plain.data());
    unsigned char scratch = 0;
    if (lib->open(out ? out : &scratch, box, box_size, nonce, key.bytes) != 0) return std::nullopt;
    return plain;
}

bool write_private_file(const std::string& path, std::string_view bytes)
{
    if (path.empty() || path.back() == '/') return false;
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    sync_folder(parent_of(path));
    return true;
}

std::optional<std::string> read_small_file(const std::string& path, size_t max_size)
{
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > max_size)
        return std::nullopt;
    std::string out;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > max_size) return std::nullopt;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

}
