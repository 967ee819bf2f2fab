// crash.log records and the handlers that write them when the program fails
// badly. Fault records are written from the signal handler with fixed
// buffers and open/write/close only.
// A fault's "code" is the signal number and its address the faulting memory
// address; offsets (stack entries too) are taken from the program's load address.
#include "app/crash_log.h"

#include "platform/fault.h"

#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

namespace {

char g_path[4096];
char g_last[512];
std::atomic<long> g_window_tid{0};
uintptr_t g_load = 0;
uintptr_t g_image_end = 0;

void copy_into(char* dst, size_t cap, std::string_view src)
{
    size_t n = std::min(src.size(), cap - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

void write_all(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

int open_log()
{
    if (!g_path[0]) return -1;
    return ::open(g_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// The kind text on one line: a message's line breaks would split the record.
void one_line(char* dst, size_t cap, std::string_view src)
{
    copy_into(dst, cap, src);
    for (char* p = dst; *p; ++p)
        if (*p == '\r' || *p == '\n') *p = ' ';
}

void show_message() { plat::error_box(kCrashCaption, kCrashMessage); }

int find_image(dl_phdr_info* info, size_t, void*)
{
    uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        lo = std::min<uintptr_t>(lo, ph.p_vaddr);
        hi = std::max<uintptr_t>(hi, ph.p_vaddr + ph.p_memsz);
    }
    if (hi == 0) return 0;
    g_load = info->dlpi_addr + lo;
    g_image_end = info->dlpi_addr + hi;
    return 1; // the first object is the program itself
}

std::atomic<int> g_in_fault{0};

// Runs on the faulting thread, on the alternate signal stack. frames[0] is the
// signal handler itself; the interrupted code follows the kernel's trampoline.
void on_fault(int signo, void* addr, void** frames, int count)
{
    if (g_in_fault.exchange(1) != 0) return;
    crash_log_fault(static_cast<uint32_t>(signo), addr, frames + 1, count > 0 ? count - 1 : 0);
    // The message box may need memory and locks that the fault left broken:
    // the alarm ends the process should it never return.
    ::alarm(120);
    show_message();
}

}

void crash_log_set_path(std::string_view path) { copy_into(g_path, sizeof g_path, path); }
std::string crash_log_path() { return g_path; }

void crash_log_set_window_thread() { g_window_tid = static_cast<long>(::gettid()); }

void set_last_action(std::string_view text) { copy_into(g_last, sizeof g_last, text); }
std::string last_action() { return g_last; }

uintptr_t crash_log_load_address() { return g_load; }
uintptr_t crash_log_image_end() { return g_image_end; }

void crash_log_write(std::string_view kind, uint32_t code, const void* address)
{
    int fd = open_log();
    if (fd < 0) return;
    char when[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (::localtime_r(&now, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    char kind_text[1024];
    one_line(kind_text, sizeof kind_text, kind);
    auto addr = reinterpret_cast<uintptr_t>(address);
    char rec[2048];
    int n = std::snprintf(rec, sizeof rec, "[%s] %s code=0x%08lX addr=0x%llx offset=0x%llx\n  last action: %s\n",
                          when, kind_text, static_cast<unsigned long>(code),
                          static_cast<unsigned long long>(addr),
                          static_cast<unsigned long long>(addr - g_load), g_last);
    if (n > 0) write_all(fd, rec, std::min<size_t>(static_cast<size_t>(n), sizeof rec - 1));
    ::close(fd);
}

void crash_log_fault(uint32_t code, const void* address, void* const* frames, int count)
{
    crash_log_write("CRASH", code, address);
    int fd = open_log();
    if (fd < 0) return;
    long tid = static_cast<long>(::gettid());
    char line[64 + 24 * 20];
    int n = std::snprintf(line, 64, "  thread %lu%s, stack:", static_cast<unsigned long>(tid),
                          tid == g_window_tid.load() ? " (window)" : " (background)");
    size_t used = n > 0 ? static_cast<size_t>(n) : 0;
    int found = 0;
    for (int i = 0; i < count && found < 24; ++i) {
        auto v = reinterpret_cast<uintptr_t>(frames[i]);
        if (!(v > g_load + 4096 && v < g_image_end)) continue;
        int w = std::snprintf(line + used, sizeof line - used, " %llx", static_cast<unsigned long long>(v - g_load));
        if (w <= 0 || static_cast<size_t>(w) >= sizeof line - used) break;
        used += static_cast<size_t>(w);
        ++found;
    }
    line[used++] = '\n';
    write_all(fd, line, used);
    ::close(fd);
}

[[noreturn]] void terminate_handler()
{
    crash_log_write(kUncaughtKind, 0, nullptr);
    show_message();
    std::abort();
}

void install_crash_handlers()
{
    ::tzset();
    ::dl_iterate_phdr(find_image, nullptr);
    plat::install_fault_handlers(on_fault);
    std::set_terminate(terminate_handler);
}
