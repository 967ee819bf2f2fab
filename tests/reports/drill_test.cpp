// Drill keys: making them and turning a drilled key into the next request.
#include "reports/drill.h"

#include <gtest/gtest.h>

namespace {

// A key is the kind, a colon and the id in decimal, with the sign kept for negative ids.
TEST(DrillKey, Making) {
    EXPECT_EQ(drill_key("galter", -5), "galter:-5");
    EXPECT_EQ(drill_key("ledger", 42), "ledger:42");
    // This id is 2^53 + 1, which a double cannot hold, so it would come out changed if it passed
    // through floating point on the way.
    EXPECT_EQ(drill_key("voucher", 9007199254740993LL), "voucher:9007199254740993");
    EXPECT_EQ(drill_key("stock", 0), "stock:0");
    // Every key a builder makes reads back to its kind and id.
    for (const char* kind : {"group", "item", "stock", "cc", "payslip", "interest", "budget"})
        for (int64_t id : {0LL, 1LL, -7LL, 123456789012LL}) {
            // These kinds read back as they were written. "ledger" is not among them, because
            // parsing turns it into "lmonth".
            const RQuery q = parse_drill_key(RQuery{}, drill_key(kind, id));
            EXPECT_EQ(q.kind, kind);
            EXPECT_EQ(q.id, id);
        }
}

TEST(DrillKey, Parsing) {
    // The current request gets a value other than the expected one in the fields that must not
    // carry over, so any that leaked into the result would show.
    RQuery cur;
    cur.kind = "tb";
    cur.id = 99;
    cur.from = 20260401;
    cur.to = 20270331;
    cur.detailed = true;
    cur.filter = "ram";
    cur.vtype = "Journal";
    cur.running = cur.narr = cur.invdet = cur.det_hsn = true;
    cur.det = 2;

    // A date that is zero or missing falls back to the current period. In a daybook key the type
    // name is all that follows the fourth colon up to a line feed, so it may hold colons and
    // tildes. A field that is not a number ends the reading: case 10 keeps id 5 but ignores the
    // later date and the type. Other keys holding a tilde split at the first one, so "a~b:c" is
    // kind "a" with type "b:c". An id that is no number or too large becomes 0.
    struct Case {
        const char* id;
        std::string key;
        std::string kind;
        int64_t rid;
        int32_t from, to;
        std::string vtype;
    } cases[] = {
        {"1 ledger opens the monthly summary", "ledger:42", "lmonth", 42, 20260401, 20270331, ""},
        {"2 ledger vouchers of a period", "ledgerv:42:20260501:20260531", "ledger", 42, 20260501, 20260531, ""},
        {"3 zero dates keep the period", "ledgerv:42:0:0", "ledger", 42, 20260401, 20270331, ""},
        {"4 only the first date", "ledgerv:42:20260601", "ledger", 42, 20260601, 20270331, ""},
        {"5 day book of a period, no type", "daybook:0:20260501:20260531:", "daybook", 0, 20260501, 20260531, ""},
        {"6 day book of a type", "daybook:0:0:0:Sales", "daybook", 0, 20260401, 20270331, "Sales"},
        {"7 type name with colons", "daybook:0:0:0:GST: Sales A:B", "daybook", 0, 20260401, 20270331, "GST: Sales A:B"},
        {"8 type name ends at a line feed", "daybook:3:0:0:Sales\nrest", "daybook", 3, 20260401, 20270331, "Sales"},
        {"9 day book without fields", "daybook", "daybook", 0, 20260401, 20270331, ""},
        {"10 day book stops at a bad field", "daybook:5:x:20260531:Sales", "daybook", 5, 20260401, 20270331, ""},
        {"11 register with a type", "register~Sales", "register", 0, 20260401, 20270331, "Sales"},
        {"12 tilde wins over colon", "a~b:c", "a", 0, 20260401, 20270331, "b:c"},
        {"13 GSTR-1 section", "gstr1sec~b2cs", "gstr1sec", 0, 20260401, 20270331, "b2cs"},
        {"14 type name with a tilde", "daybook:0:20260501:20260531:Sales~Export", "daybook", 0, 20260501, 20260531,
         "Sales~Export"},
        {"15 register of a type with a tilde", "register~Sales~Export", "register", 0, 20260401, 20270331,
         "Sales~Export"},
        {"14 no colon", "stock", "stock", 0, 20260401, 20270331, ""},
        {"15 negative id", "galter:-5", "galter", -5, 20260401, 20270331, ""},
        {"16 id then text", "gstfix:12:34:0:nohsn", "gstfix", 12, 20260401, 20270331, ""},
        {"17 no number", "item:abc", "item", 0, 20260401, 20270331, ""},
        {"18 empty key", "", "", 0, 20260401, 20270331, ""},
        {"19 id beyond 64 bits", "item:99999999999999999999", "item", 0, 20260401, 20270331, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const RQuery q = parse_drill_key(cur, c.key);
        EXPECT_EQ(q.kind, c.kind);
        EXPECT_EQ(q.id, c.rid);
        EXPECT_EQ(q.from, c.from);
        EXPECT_EQ(q.to, c.to);
        EXPECT_EQ(q.vtype, c.vtype);
        // Everything else of the current request is left behind.
        EXPECT_FALSE(q.detailed);
        EXPECT_EQ(q.filter, "");
        EXPECT_FALSE(q.running || q.narr || q.invdet || q.det_hsn);
        EXPECT_EQ(q.det, 0);
    }
}

// The choice of columns and the way names are shown belong to the viewer and not to one report, so
// they go along into the drilled request, whichever form of key is used.
TEST(DrillKey, KeepsColumnsAndNames) {
    RQuery cur;
    cur.from = 20260401;
    cur.to = 20260430;
    // Both true and false are set, so a parser that forced the columns on or off would fail.
    // c_trans is left at its default and must stay false.
    cur.c_open = cur.c_net = true;
    cur.c_close = false;
    cur.names = 2;
    for (const char* key : {"group:3", "register~Sales", "daybook:0:0:0:", "ledgerv:1:0:0"}) {
        SCOPED_TRACE(key);
        const RQuery q = parse_drill_key(cur, key);
        EXPECT_TRUE(q.c_open);
        EXPECT_FALSE(q.c_trans);
        EXPECT_TRUE(q.c_net);
        EXPECT_FALSE(q.c_close);
        EXPECT_EQ(q.names, 2);
    }
}

TEST(DrillKey, LongTypeNameIsKeptWhole) {
    // Voucher-type names come from imports and other copies; a long one still opens its
    // own day book.
    const std::string name(300, 'S');
    // The name is 300 characters long and is read through both forms, after the fourth colon here
    // and after the tilde below, since each has to keep it uncut.
    const RQuery q = parse_drill_key(RQuery{}, "daybook:0:20260401:20260430:" + name);
    EXPECT_EQ(q.vtype, name);
    EXPECT_EQ(parse_drill_key(RQuery{}, "register~" + name).vtype, name);
}

}
