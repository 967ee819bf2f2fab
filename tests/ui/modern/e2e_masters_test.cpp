// The parties and items screens in the real program, driven by a key script:
// a party added from the empty list, found by a piece of its phone, and an item
// whose sale price is typed including GST; the books are read with sqlite3.
#include <gtest/gtest.h>

#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"

namespace {

struct ModernProgram {
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    std::string db;

    ModernProgram()
    {
        db = kit::create_test_traders(program);
        program.write_settings("Mode=Modern\r\n");
    }
    std::string sql(const std::string& query) const
    {
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 '" + db + "' \"" + query + "\"", &out), 0);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    std::string status() const { return kit::read_file(dir.file("test-status.txt")); }
};

TEST(MastersProgram, PartyAddedFoundAndItemPricedWithGst)
{
    ModernProgram m;
    // The empty list offers the add button; the form's fields are name, phone,
    // GSTIN, e-mail, state, address, opening and its side (Enter keeps a list's value).
    kit::ProgramRun run = m.program.play_with_hooks(
        "test{ENTER}{WAIT}^2{WAIT}{CLICK + Add Party}{WAIT}Ravi{ENTER}090000 00001{ENTER}{ENTER}{ENTER}{ENTER}"
        "{ENTER}1000{ENTER}{ENTER}{WAIT}^s{WAIT}^{F11}{WAIT}"
        // The new party is selected with its pane; a piece of the phone finds him.
        "{CLICK Statement}{WAIT}{ESC}{WAIT}00001{WAIT}{CLICK Ravi}{WAIT}x{WAIT}"
        // A new item: name, type, unit, HSN, then the GST rate picked by typing 18.
        "^3{WAIT}{CLICK + Add Item}{WAIT}Soap{ENTER}{ENTER}{ENTER}{ENTER}18{WAIT}{ENTER}118{WAIT}^s{WAIT}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
    EXPECT_EQ(m.status(), "Party saved: Ravi");
    EXPECT_EQ(m.sql("SELECT g.name, l.billwise, l.opening FROM ledgers l JOIN groups g ON g.id=l.grp "
                    "WHERE l.name='Ravi'"),
              "Sundry Debtors|1|100000");
    EXPECT_EQ(m.sql("SELECT b.kind, b.name, b.amount FROM bills b JOIN ledgers l ON l.id=b.ledger "
                    "WHERE l.name='Ravi'"),
              "New Ref|Opening Balance|100000");
    EXPECT_EQ(m.sql("SELECT l.phone FROM ledgers l WHERE l.name='Ravi'"), "090000 00001");
    EXPECT_EQ(m.sql("SELECT m.v FROM meta m JOIN items i ON m.k='qsp.' || i.id WHERE i.name='Soap'"), "100.000000");
    EXPECT_EQ(m.sql("SELECT gst_rate FROM items WHERE name='Soap'"), "18.0");
}

}
