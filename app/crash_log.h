// crash.log next to the program: one record per fault, uncaught exception,
// or error caught while handling a key or painting. The state here lives
// outside App (fixed buffers), so a fault can still be recorded when App is
// damaged. Records are appended; the file is opened and closed per record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Where records go; empty (the start value) writes nothing.
void crash_log_set_path(std::string_view path);
std::string crash_log_path();

// Records the calling thread as the window's thread (" (window)" in fault records).
void crash_log_set_window_thread();

// The last user action, written into every record (at most 511 bytes kept).
void set_last_action(std::string_view text);
std::string last_action();

// Appends "[time] kind code=0x%08X addr=0x.. offset=0x..\n  last action: ..\n".
void crash_log_write(std::string_view kind, uint32_t code, const void* address);

// A fault: the record above with kind "CRASH", then the line
// "  thread N (window|background), stack:" and up to 24 code offsets from
// `frames` (return addresses, innermost first) that lie in the program's image.
void crash_log_fault(uint32_t code, const void* address, void* const* frames, int count);

// The kind text of an exception that nothing caught.
inline constexpr std::string_view kUncaughtKind = "UNCAUGHT EXCEPTION";

// The message shown when the program stops because of a fault.
inline constexpr const char* kCrashCaption = "Tamso ERP Modern";
inline constexpr const char* kCrashMessage =
    "Tamso ERP Modern stopped unexpectedly. Details were saved to crash.log next to the program.";

// Installs the fault handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL) and the
// terminate handler, and learns the program's load address and image size.
// A fault writes its record, shows kCrashMessage and ends the process.
// Call once, early, on the window's thread.
void install_crash_handlers();

// The terminate handler: writes the uncaught-exception record, shows the
// message and aborts.
[[noreturn]] void terminate_handler();

// The program's load address and the end of its image, as offsets are taken from.
uintptr_t crash_log_load_address();
uintptr_t crash_log_image_end();
