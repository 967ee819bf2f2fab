// Hooks for the crash log: the hardware faults (bad memory access, bus error,
// arithmetic fault, illegal instruction) call one function with a backtrace,
// on a stack of their own; and a message box for a fatal error.
#pragma once
#include <string>

namespace plat {

// Called from the signal handler: only async-signal-safe work (write(2) to an
// already open descriptor, no allocation). frames are return addresses.
using FaultHook = void (*)(int signo, void* addr, void** frames, int nframes);

// Installs the hook for SIGSEGV, SIGBUS, SIGFPE and SIGILL. After the hook
// returns, the signal's default action ends the process.
void install_fault_handlers(FaultHook on_fault);

// Shows a message box when a display exists, otherwise writes to standard error.
void error_box(const std::string& title, const std::string& text);

}
