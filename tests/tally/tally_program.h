// The real program, headless, importing Tally XML through "Import Tally XML" (Alt+O):
// from two files or from a running Tally, with sqlite3 to read the books after.
#pragma once
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"

#include <gtest/gtest.h>

#include <string>

namespace tally_program {

inline const char* const kQuit = "{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";

inline std::string sqlite(const std::string& db, const std::string& sql)
{
    std::string out;
    EXPECT_EQ(kit::run_tool("sqlite3 -batch '" + db + "' \"" + sql + "\"", &out), 0) << out;
    return out;
}

// The masters file, then the transactions file, into the company; the status written.
inline kit::ProgramRun import_files(kit::ClassicProgram& p, const std::string& masters, const std::string& day_book)
{
    return p.play("test{ENTER}%o{DOWN}{ENTER}{WAIT}" + masters + "{ENTER}" + day_book +
                      "{ENTER}{WAIT}y{WAIT}{WAIT}{WAIT}^{F11}" + kQuit,
                  60000);
}

// Everything of the running Tally at url up to 30-Apr-26; the status written.
inline kit::ProgramRun import_live(kit::ClassicProgram& p, const std::string& url)
{
    return p.play("test{ENTER}%o{ENTER}{WAIT}" + url + "{ENTER}30-4-26{ENTER}" + kit::waits(20) + "{ENTER}{WAIT}y" +
                      kit::waits(40) + "^{F11}" + kQuit,
                  120000);
}

}
