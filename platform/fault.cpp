// Fault signals on an alternate stack, so that a stack overflow is caught too.
#include "platform/fault.h"

#include "platform/sdl_lib.h"
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

FaultHook g_hook = nullptr;
alignas(16) unsigned char g_stack[1 << 16];

void on_signal(int signo, siginfo_t* info, void*)
{
    void* frames[64];
    int n = backtrace(frames, 64);
    if (g_hook)
        g_hook(signo, info ? info->si_addr : nullptr, frames, n);
    // SA_RESETHAND restored the default action: re-raise to end the process with this signal.
    raise(signo);
}

}

void install_fault_handlers(FaultHook on_fault)
{
    g_hook = on_fault;
    // backtrace() loads its unwinder on first use; do that now, not inside a crash.
    void* warm[4];
    backtrace(warm, 4);

    stack_t ss{};
    ss.ss_sp = g_stack;
    ss.ss_size = sizeof g_stack;
    ss.ss_flags = 0;
    sigaltstack(&ss, nullptr);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(s, &sa, nullptr);
}

void error_box(const std::string& title, const std::string& text)
{
    // A window on a display has loaded SDL; without one the text goes to standard error.
    const SdlLib* sdl = sdl_lib_found();
    const char* driver = sdl && sdl->WasInit(SDL_INIT_VIDEO) ? sdl->GetCurrentVideoDriver() : nullptr;
    bool display = sdl && (driver ? (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
                                  : (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")));
    if (display && sdl->ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

}
