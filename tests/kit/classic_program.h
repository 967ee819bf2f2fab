// The real program in a folder of its own, set to the Classic mode, with one company's
// books made before it starts; what it leaves there is read back afterwards.
#pragma once
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

#include <functional>
#include <string>

namespace kit {

// Creates "Test Traders" in the program's data folder and gives its books' file; the
// state and the inventory switch are set only when given.
std::string create_test_traders(const ProgramFolder& program, const std::string& state = "", bool inventory = false);

// A right left out of a role ("enter_vouchers"), as a test's name: "WithoutEnterVouchers",
// and "EveryRight" when none is.
std::string right_test_name(const std::string& left_out);

struct ClassicProgram {
    TempDir dir;
    ProgramFolder program{dir.path()};
    std::string db; // the company's books

    // make_books makes the company in the program's data folder and gives its file.
    explicit ClassicProgram(const std::function<std::string(const ProgramFolder&)>& make_books)
    {
        db = make_books(program);
        program.write_settings("Mode=Classic\r\n");
    }
    // The script played with the program's test hooks on.
    ProgramRun play(const std::string& script, int timeout_ms = 30000) const
    {
        return program.play_with_hooks(script, timeout_ms);
    }
    std::string status() const { return read_file(dir.file("test-status.txt")); }
    std::string crash_log() const { return read_file(dir.file("crash.log")); }
};

}
