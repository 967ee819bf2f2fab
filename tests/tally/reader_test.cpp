// The Tally value readers, byte decoding, entity references and the element tree.
#include "tally/values.h"
#include "tally/xml_reader.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Checks how Tally's texts become numbers, dates, names and trees, mostly by tables of an input
// and the result wanted, each row traced by its id or text so that a failure names it. The tests
// follow the path of an import: bytes are decoded to UTF-8, entity references are resolved,
// elements are built into XNode trees, and single values are read from their text. The last tests
// take the same decoding through files on disk, where it must not depend on how the file is cut
// into pieces. bytes_of builds inputs that hold zero bytes, at which a plain literal would end
// when made a std::string.
std::string bytes_of(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// tally_number is the lenient reader: it takes the number a text begins with and gives 0 where
// none begins, with no sign of failure. So "5 /2" gives 5 and "/5" gives 0. An exponent has no
// meaning here: "1e3" gives 13, not 1000. tally_read, tested below, refuses such texts instead.
TEST(TallyValues, Numbers)
{
    struct Row {
        const char* id;
        std::string text;
        double want;
    } rows[] = {
        {"1.1", "1,00,000.50", 100000.5}, {"1.2", "(-)25", -25},  {"1.3", "1e3", 13},  {"1.4", "- 5", 0},
        {"1.5", "-25", -25},              {"1.6", "5 Nos", 5},    {"1.7", "", 0},      {"1.8", "abc", 0},
        {"1.9", "/5", 0},                 {"1.10", "5 /2", 5},    {"1.11", "--5", 0},  {"1.12", "12.50/Nos", 12.5},
        {"1.13", "  7.", 7},              {"1.14", ".5", 0.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_DOUBLE_EQ(tally_number(r.text), r.want);
    }
}

TEST(TallyValues, PaiseRatesDatesFlags)
{
    // Half a paisa rounds away from zero on both sides: 0.005 is 0.5 paise and gives 1, -0.005
    // gives -1, while 0.004 is 0.4 paise and gives 0.
    EXPECT_EQ(tally_paise(std::string("0.005")), 1);
    EXPECT_EQ(tally_paise(std::string("-0.005")), -1);
    EXPECT_EQ(tally_paise(std::string("0.004")), 0);
    EXPECT_EQ(tally_paise(std::string("-1,500.50")), -150050);
    // Thirty nines do not fit in 64 bits, so the result is held at 9 followed by eighteen zeros, a
    // little below the largest int64 of about 9.22e18, and at the same size below zero.
    EXPECT_EQ(tally_paise(std::string(30, '9')), 9000000000000000000LL);
    EXPECT_EQ(tally_paise("-" + std::string(30, '9')), -9000000000000000000LL);
    EXPECT_DOUBLE_EQ(tally_rate("100/Nos"), 100);
    EXPECT_DOUBLE_EQ(tally_qty("  2.5 Kgs "), 2.5);

    // A date is the number yyyymmdd, and 0 stands for no date. The day must exist: 29 February
    // 2024 reads, since 2024 is a leap year, and 31 February does not. 1900 and 3000 are refused
    // although their dates are real, so the accepted years are bounded.
    struct Row {
        const char* id;
        const char* text;
        int want;
    } dates[] = {
        {"2.1", "20240231", 0}, {"2.2", " 20240315 ", 20240315}, {"2.3", "20241301", 0},
        {"2.4", "19000101", 0}, {"2.5", "30000101", 0},          {"2.6", "00000000", 0},
        {"2.7", "1-Apr-2024", 0}, {"2.8", "20240229", 20240229},
    };
    for (const Row& r : dates) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(tally_date(r.text), r.want);
    }
    // Case and outer blanks do not matter, but the whole word is needed.
    EXPECT_TRUE(tally_yes(" YES "));
    EXPECT_FALSE(tally_yes("y"));
    // "Not applicable" and "Any" name no master, so they read as an empty reference; a real name
    // keeps its inner blank and loses the outer ones.
    EXPECT_EQ(tally_ref(" not applicable "), "");
    EXPECT_EQ(tally_ref(" Any "), "");
    EXPECT_EQ(tally_ref(" Main Store "), "Main Store");
}

// A value text is read whole, or not at all: blanks and commas only between digit groups,
// "Dr" and "Cr" after an amount (Dr a minus, as Tally writes debits), brackets a minus.
TEST(TallyValues, ReadWholeOrRefused)
{
    const auto A = TallyValue::Amount, Q = TallyValue::Quantity, R = TallyValue::Rate;
    // A digit group is judged by its length: "12,345,678" and "1,00,000.50" both read, while
    // "12,00" and "1 0000" end in a group that is not three digits and are refused. A sign may be
    // given once, so "-5000.00 Dr" is refused rather than read with either sign. The no-break
    // space of one row reads as a blank; its literal is split because the hex escape would
    // otherwise take the following zeros as its own digits.
    const struct {
        const char* text;
        TallyValue kind;
        bool reads;
        double want;
    } rows[] = {
        {"1 000.00", A, true, 1000},       {"1 500", A, true, 1500},          {"-1 200.00", A, true, -1200},
        {"5000.00 Dr", A, true, -5000},    {"5000.00 Cr", A, true, 5000},     {"70 dr.", A, true, -70},
        {"(1500.00)", A, true, -1500},     {"(-)25", A, true, -25},           {"1,00,000.50", A, true, 100000.5},
        {"12,345,678", A, true, 12345678}, {"1\xC2\xA0" "000", A, true, 1000}, {"", A, true, 0},
        {" .5 ", A, true, 0.5},            {"7.", A, true, 7},                {"+3", A, true, 3},
        {"-5000.00 Dr", A, false, 0},      {"(1500.00) Cr", A, false, 0},     {"(1500.00", A, false, 0},
        {"12,00", A, false, 0},            {"1 2 3", A, false, 0},            {"1 0000", A, false, 0},
        {"1234 567", A, false, 0},         {"100.00 xyz", A, false, 0},       {"1e20", A, false, 0},
        {"-NaN", A, false, 0},             {"inf", A, false, 0},              {"Rs. 100", A, false, 0},
        {"- 5", A, false, 0},              {"--5", A, false, 0},              {"100/Nos", A, false, 0},
        {" 1 500 Nos", Q, true, 1500},     {"1 500", Q, true, 1500},          {"-4 Pcs", Q, true, -4},
        {"2.5 Kg", Q, true, 2.5},          {"12 Nos = 1 Box", Q, true, 12},   {"10 5 Nos", Q, false, 0},
        {"1 5000 Nos", Q, false, 0},       {"5 /2", Q, false, 0},             {"1 000.00/Nos", R, true, 1000},
        {"12.50 /Nos", R, true, 12.5},     {"250/", R, true, 250},            {"100", R, true, 100},
        {"10 Nos", R, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // The -1 is no row's result, so a refused text is shown to set the value to 0 and not to
        // leave it as it was. An empty text also gives 0, but counts as read.
        double v = -1;
        EXPECT_EQ(tally_read(r.text, r.kind, v), r.reads);
        EXPECT_DOUBLE_EQ(v, r.want);
    }
    EXPECT_EQ(tally_value_problem("10 5 Nos", Q), "Quantity '10 5 Nos' is not a number");
    EXPECT_EQ(tally_amount_problem("1 2 3"), "Amount '1 2 3' is not a number");
    // Dr makes the amount negative and paise are hundredths: -5000.00 becomes -500000.
    EXPECT_EQ(tally_paise_checked("5000.00 Dr"), -500000);
}

// Quantities and rates of an item read whole in its unit: of a compound unit ("Box of 10
// Nos", kept in Nos) in any of its units, of a simple one only in one unit.
TEST(TallyValues, QuantitiesInAnItemsUnit)
{
    // Each pair holds a unit and how many of the smallest unit it makes, largest first. A crate is
    // 120 Nos, which is 10 boxes of 12.
    const TallyUnitChain box{{"Box", 10}, {"Nos", 1}};
    const TallyUnitChain crate{{"Crate", 120}, {"Box", 12}, {"Nos", 1}};
    // Parts are multiplied by their unit and added: "1 Crate 1 Box 3 Nos" is 120 + 12 + 3 = 135. A
    // bare number counts in the first unit, so "2" is 2 boxes or 20 Nos. A leading minus covers
    // the whole, so "(-)2 Box 5 Nos" is -25, and a minus on a later part is refused. A null chain
    // stands for a simple unit.
    const struct {
        const char* text;
        const TallyUnitChain* chain;
        bool reads;
        double want;
    } rows[] = {
        {" 2 Box 5 Nos", &box, true, 25}, {"25 Nos", &box, true, 25},       {"2.5 box", &box, true, 25},
        {"2", &box, true, 20},            {"(-)2 Box 5 Nos", &box, true, -25}, {"1 Crate 1 Box 3 Nos", &crate, true, 135},
        {"3 Crate", &box, false, 0},      {"2 Box 5 Kgs", &box, false, 0},  {"2 Box 5 Nos", nullptr, false, 0},
        {"2 Box -5 Nos", &box, false, 0}, {" 10 Nos", nullptr, true, 10},   {"1 000 Nos", nullptr, true, 1000},
        {"12 Nos = 1 Box", nullptr, true, 12},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        double v = -1;
        EXPECT_EQ(tally_item_qty(r.text, r.chain, v), r.reads);
        EXPECT_DOUBLE_EQ(v, r.want);
    }
    // A rate goes the other way from a quantity and is divided by the unit's size: 80.00 per Box
    // is 80 / 10 = 8 per Nos. Without a unit it is taken per Box, the first of the chain, and a
    // unit outside the chain is refused.
    double rate = 0;
    EXPECT_TRUE(tally_item_rate("80.00/Box", &box, rate));
    EXPECT_DOUBLE_EQ(rate, 8);
    EXPECT_TRUE(tally_item_rate("8.00/Nos", &box, rate));
    EXPECT_DOUBLE_EQ(rate, 8);
    EXPECT_TRUE(tally_item_rate("80.00", &box, rate));
    EXPECT_DOUBLE_EQ(rate, 8);
    EXPECT_FALSE(tally_item_rate("80.00/Crate", &box, rate));
    // The message tells two failures apart: a number given in a unit the item does not have, and a
    // text with no number at all.
    EXPECT_EQ(tally_item_value_problem("2 Box 5 Nos", TallyValue::Quantity, "Bolt", "Nos"),
              "Quantity '2 Box 5 Nos' is not in Bolt's unit (Nos)");
    EXPECT_EQ(tally_item_value_problem("Nos", TallyValue::Quantity, "Bolt", "Nos"), "Quantity 'Nos' is not a number");
    // The name gives each unit's size in the next one, from neighbouring counts: 120 / 12 = 10 and
    // 12 / 1 = 12.
    EXPECT_EQ(tally_chain_name(crate), "Crate of 10 Box of 12 Nos");
}

// A bill's credit period as days after its date or as its due date itself.
TEST(TallyValues, CreditPeriods)
{
    // Days are counted over month ends: 45 days after 1 March 2026 is 15 April. They may be
    // negative, giving a due date before the bill's. Eight digits are a date, not a count of days.
    // The result is 0 when the bill has no date, when the period is zero or empty, and when the
    // text is unreadable or far too large.
    const struct {
        const char* text;
        int from;
        int due;
    } rows[] = {{"30 Days", 20260301, 20260331}, {" 45 ", 20260301, 20260415}, {"1 Day", 20260331, 20260401},
                {"-5 Days", 20260310, 20260305}, {"1-May-2026", 20260301, 20260501}, {"20260520", 20260301, 20260520},
                {"30 Days", 0, 0},               {"0 Days", 20260301, 0},         {"", 20260301, 0},
                {"1e20 Days", 20260301, 0},      {"soon", 20260301, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(tally_credit_due(r.from, r.text), r.due);
    }
}

TEST(TallyValues, DutyHeadsAndBases)
{
    // "Integrated Cess" fits two heads and must give IGST, so the order in which the words are
    // tried matters. A tax that is not a GST head gives an empty text.
    struct Row {
        const char* text;
        const char* want;
    } rows[] = {{"Integrated Tax", "IGST"}, {"Central Tax", "CGST"}, {"State Tax", "SGST/UTGST"},
                {"UT Tax", "SGST/UTGST"},   {"Cess", "Cess"},        {"VAT", ""},
                {"", ""},                   {"Integrated Cess", "IGST"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(gst_duty_head(r.text), r.want);
    }
    // A and B name each other as parent, so the walk up to a base type has to end by itself and
    // give an empty text. "sales" is found without regard to case, although here it stands only as
    // a parent, and comes back as "Sales".
    const std::map<std::string, std::string> parents = {{"GST Sale", "Sales"}, {"A", "B"}, {"B", "A"}};
    EXPECT_EQ(tally_voucher_base(parents, "sales"), "Sales");
    EXPECT_EQ(tally_voucher_base(parents, "GST Sale"), "Sales");
    EXPECT_EQ(tally_voucher_base(parents, "Unknown"), "");
    EXPECT_EQ(tally_voucher_base(parents, "A"), "");
}

TEST(TallyDecode, Table)
{
    // UTF-16 is recognised in both byte orders, by its mark or, without one, by the zero bytes
    // beside the first characters. A surrogate without its partner becomes U+FFFD, an odd last
    // byte is dropped, and control characters other than tab, line feed and carriage return are
    // removed. A declared encoding decides for bytes that could be either: C9 92 is one UTF-8
    // character in 3.16, but two characters under windows-1252 in 3.14.
    struct Row {
        const char* id;
        std::string in;
        std::string want;
    } rows[] = {
        {"3.1", bytes_of({0xFF, 0xFE, '<', 0, 'A', 0}), "<A"},
        {"3.2", bytes_of({'<', 0, 'A', 0}), "<A"},
        {"3.3", bytes_of({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, '<', 0}), "\xF0\x9F\x98\x80<"},
        {"3.4", bytes_of({0xFF, 0xFE, 0x3D, 0xD8}), "\xEF\xBF\xBD"},
        {"3.5", bytes_of({0xFF, 0xFE, 'A', 0, 'B'}), "A"},
        {"3.6", bytes_of({'A', 0x96, 'B'}), "A\xE2\x80\x93" "B"},
        {"3.7", bytes_of({0x96}), "\xE2\x80\x93"},
        {"3.8", "A\xE2\x80\x93" "B", "A\xE2\x80\x93" "B"},
        {"3.9", bytes_of({0xEF, 0xBB, 0xBF, 'X'}), "X"},
        {"3.10", bytes_of({'a', 1, 8, 9, 10, 13, 'b'}), "a\t\n\rb"},
        {"3.11", bytes_of({0xFF, 0xFE, 'a', 0, 1, 0, 9, 0}), "a\t"},
        {"3.12", bytes_of({0xFE, 0xFF, 0, '<', 0x20, 0xB9}), "<\xE2\x82\xB9"},
        {"3.13", bytes_of({0, '<', 0, 'A', 0xD8, 0x3D, 0xDE, 0x00}), "<A\xF0\x9F\x98\x80"},
        {"3.14", "<?xml version='1.0' encoding='windows-1252'?>\xC9\x92", "<?xml version='1.0' encoding='windows-1252'?>\xC3\x89\xE2\x80\x99"},
        {"3.15", "\xEF\xBB\xBF <?xml encoding=\"ISO-8859-1\"?>\xE9\x81", " <?xml encoding=\"ISO-8859-1\"?>\xC3\xA9\xEF\xBF\xBD"},
        {"3.16", "<?xml encoding=\"UTF-8\"?>\xC9\x92", "<?xml encoding=\"UTF-8\"?>\xC9\x92"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(decode_tally_bytes(r.in), r.want);
    }
}

TEST(TallyDecode, Entities)
{
    // References are resolved in one pass, so "&amp;lt;" gives "&lt;" and not "<". Unknown names
    // and a bare ampersand stay as written, and in 4.2 so does the "&amp;" after the bare one. A
    // number for a forbidden control character gives nothing, and one that is a surrogate or lies
    // beyond U+10FFFF gives U+FFFD.
    struct Row {
        const char* id;
        const char* in;
        std::string want;
    } rows[] = {
        {"4.1", "&amp;lt;", "&lt;"},          {"4.2", "A & B &amp;", "A & B &amp;"},
        {"4.3", "&#4;x", "x"},                {"4.4", "&#13;&#10;", "\r\n"},
        {"4.5", "&#x41;&#X41;", "AA"},        {"4.6", "&#;", ""},
        {"4.7", "&nbsp;", "&nbsp;"},          {"4.8", "M&S Traders", "M&S Traders"},
        {"4.9", "&#x110000;", "\xEF\xBF\xBD"}, {"4.10", "&#xD800;", "\xEF\xBF\xBD"},
        {"4.11", "&lt;&gt;&quot;&apos;", "<>\"'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(xml_unescape(r.in), r.want);
    }
}

// The returned root is only a holder: the elements of the text are its children. The outcome of
// the parse is dropped here, so tests of the limits call parse_xml_nodes themselves.
XNode parse(const std::string& t)
{
    XNode root;
    size_t p = 0;
    parse_xml_nodes(t, p, t.size(), root);
    return root;
}

TEST(TallyTree, Elements)
{
    // </D> closes nothing that is open, so "after" is still C's.
    XNode r = parse("<A>one<!-- c -->two<B/><C x=\"1\" x=\"2\" y=\"\">t</D>after</A>");
    ASSERT_EQ(r.children.size(), 1u);
    const XNode& a = *r.children[0];
    // An element's own text is joined across comments and children, without what the children
    // hold.
    EXPECT_EQ(a.text, "onetwo");
    ASSERT_EQ(a.children.size(), 2u);
    EXPECT_EQ(a.children[0]->tag, "B");
    // When an attribute is repeated, the last value wins. An empty value is still kept as an
    // attribute, since at() would throw if it were missing.
    EXPECT_EQ(a.children[1]->attributes.at("x"), "2");
    EXPECT_EQ(a.children[1]->attributes.at("y"), "");
    EXPECT_EQ(a.child_text("C"), "tafter");
    EXPECT_EQ(a.child_text("Z"), "");

    // Values in single quotes are read as those in double quotes, each closed by its own kind.
    XNode q = parse("<L a='1' b=\"2\" c='say \"x\"' d=\"it's\"/>");
    EXPECT_EQ(q.children[0]->attributes.size(), 4u);
    EXPECT_EQ(q.children[0]->attributes.at("a"), "1");
    EXPECT_EQ(q.children[0]->attributes.at("b"), "2");
    EXPECT_EQ(q.children[0]->attributes.at("c"), "say \"x\"");
    EXPECT_EQ(q.children[0]->attributes.at("d"), "it's");

    // The NAME attribute comes before a NAME element, but an empty attribute counts as none. The
    // first name of NAME.LIST is then taken, not its alias, and after that a NAME directly in the
    // element.
    struct Row {
        const char* id;
        const char* xml;
        const char* name;
    } names[] = {
        {"5.1", "<LEDGER NAME=\"  Cash  \"><NAME>x</NAME></LEDGER>", "Cash"},
        {"5.2", "<LEDGER NAME=\"\"><NAME.LIST><NAME>First</NAME><NAME>Alias</NAME></NAME.LIST></LEDGER>", "First"},
        {"5.3", "<LEDGER><NAME> Plain </NAME></LEDGER>", "Plain"},
    };
    for (const Row& row : names) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(parse(row.xml).children[0]->master_name(), row.name);
    }
}

// The tree as text: each element's tag, "*" when its own end tag never came, its children
// in brackets.
std::string shape(const XNode& e)
{
    // The holder itself is not written, only what is below it. For "<A><B><C></A><D/>" the result
    // is "A(B*(C*)) D": A and D are closed, B and C are not.
    std::string out;
    for (const auto& c : e.children) {
        out += c->tag + (c->closed ? "" : "*");
        if (!c->children.empty()) out += "(" + shape(*c) + ")";
        out += " ";
    }
    // Each child adds a blank after itself and the last one is taken off. An element without
    // children leaves the text empty, where pop_back is not allowed.
    if (!out.empty()) out.pop_back();
    return out;
}

TEST(TallyTree, AnEndTagClosesOnlyItsOwnElement)
{
    // An end tag goes to the nearest open element of its name, and those open inside that one end
    // there without being marked closed. In 6.2 the only </V> closes the inner V, so the outer one
    // stays open. In 6.8 the end tag is cut before its ">" and closes nothing.
    const struct {
        const char* id;
        const char* xml;
        const char* shape;
    } rows[] = {
        {"6.1", "<V><D>1</D></V><V><D>2</D></V>", "V(D) V(D)"},
        {"6.2", "<V><D>1</D><V><D>2</D></V>", "V*(D V(D))"},
        {"6.3", "<V><L><A>1</A><V>x</V></V><V/>", "V(L*(A V)) V"},
        {"6.4", "<V><N>text</V><V/>", "V(N*) V"},
        {"6.5", "<V>a</X>b</V >", "V"},
        {"6.6", "</V><V/></V>", "V"},
        {"6.7", "<A><B><C></A><D/>", "A(B*(C*)) D"},
        {"6.8", "<A><B></B", "A*(B*)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(shape(parse(row.xml)), row.shape);
    }
    XNode stray = parse("<V>a</X>b</V>");
    EXPECT_EQ(stray.children[0]->text, "ab");
}

TEST(TallyTree, DeclarationsDefineNothing)
{
    // Each of the nine entities refers ten times to the one before it, so expanding lol9 would
    // give 10^9 copies of "lol", about 3 GB. The reference must therefore stay in A as plain text.
    std::string laughs = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
        laughs += "\">";
    }
    laughs += "]><A>&lol9;</A>";
    XNode r = parse(laughs);
    ASSERT_EQ(r.children.size(), 1u);
    EXPECT_EQ(r.children[0]->tag, "A");
    EXPECT_EQ(r.children[0]->text, "&lol9;");
}

TEST(TallyTree, DeepNestingIsCut)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<X>";
    XNode root;
    const std::string t = "<KEEP>k</KEEP><DEEP>" + deep + "</DEEP><LOST/>";
    size_t p = 0;
    // The element that goes too deep is dropped whole, and LOST after it is not read either, but
    // KEEP, finished before it, stays in the tree. The position still moves to the end of the
    // text, so a caller does not resume in the middle of the nesting.
    EXPECT_EQ(parse_xml_nodes(t, p, t.size(), root), XmlParse::TooDeep);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0]->tag, "KEEP");
    EXPECT_EQ(p, t.size());

    std::string ok;
    // Exactly kMaxXmlDepth levels are still allowed. None of these tags is closed, so Whole speaks
    // of the limits and not of missing end tags.
    for (int i = 0; i < kMaxXmlDepth; ++i) ok += "<X>";
    XNode fine;
    // The first parse left p at the end of its own text, so it must go back to 0 before another
    // text is read.
    p = 0;
    EXPECT_EQ(parse_xml_nodes(ok, p, ok.size(), fine), XmlParse::Whole);
}

// A block's tree holds a bounded count of elements: one more refuses the parse.
TEST(TallyTree, ElementCountIsBounded)
{
    std::string many = "<KEEP/>";
    for (int i = 0; i < 9; ++i) many += "<A>x</A>";
    // KEEP and nine A make ten elements: a limit of 10 just holds them and 9 is one too few. The
    // texts inside the A elements do not count.
    for (const auto& [limit, want] : {std::pair{size_t(10), XmlParse::Whole}, std::pair{size_t(9), XmlParse::TooLarge}}) {
        SCOPED_TRACE(limit);
        XNode root;
        size_t p = 0;
        EXPECT_EQ(parse_xml_nodes(many, p, many.size(), root, limit), want);
        EXPECT_EQ(p, many.size());
    }
}

TEST(TallyFile, PiecesJoinAsOneText)
{
    // A surrogate pair across the reader's 1 MB pieces, with and without the mark, and
    // an odd last byte; the file reads as the same bytes decoded at once.
    kit::TempDir dir;
    for (bool mark : {true, false}) {
        SCOPED_TRACE(mark ? "mark" : "no mark");
        std::string bytes = mark ? bytes_of({0xFF, 0xFE}) : std::string();
        while (bytes.size() < (1u << 20) - 2) bytes += bytes_of({'x', 0});
        // The filler stops two bytes short of 1 MB, with or without the mark. The high surrogate
        // D83D thus fills the end of the first piece and the low one, DE00, opens the second.
        bytes += bytes_of({0x3D, 0xD8, 0x00, 0xDE, 'y', 0, 0x41});
        ASSERT_TRUE(kit::write_file(dir.file("p.xml"), bytes));
        const std::string text = read_tally_file(dir.file("p.xml"));
        EXPECT_EQ(text, decode_tally_bytes(bytes));
        // The last five bytes are the four of U+1F600 and the y, so the odd byte 0x41 has left
        // nothing behind.
        EXPECT_EQ(text.substr(text.size() - 5), "\xF0\x9F\x98\x80y");
    }
}

// 8-bit text is UTF-8 where it is well formed; every other byte stands alone, read as
// Windows-1252, and is counted; a file of such bytes alone reads as Windows-1252.
TEST(TallyDecode, StrayBytesStandAlone)
{
    // The counts in braces are replaced, strays and multibyte, in that order. Stray bytes raise an
    // issue only beside real UTF-8 characters: "Windows-1252 alone" has two strays, no multibyte
    // character and no issue. A byte that Windows-1252 leaves undefined counts as replaced, not as
    // a stray.
    const struct {
        const char* what;
        std::string in;
        std::string want;
        TallyDecoding seen;
        size_t issues;
    } rows[] = {
        {"one stray among UTF-8", "Caf\xC3\xA9 \xE2\x82\xB9 Ram\x92s", "Caf\xC3\xA9 \xE2\x82\xB9 Ram\xE2\x80\x99s",
         {0, 1, 2}, 1},
        {"Windows-1252 alone", "Caf\xE9 \x96", "Caf\xC3\xA9 \xE2\x80\x93", {0, 2, 0}, 0},
        {"a character cut short", "\xE2\x82X\xC3\xA9", "\xC3\xA2\xE2\x80\x9AX\xC3\xA9", {0, 2, 1}, 1},
        {"an overlong form", "\xC0\x80\xC3\xA9", "\xC3\x80\xE2\x82\xAC\xC3\xA9", {0, 2, 1}, 1},
        {"a surrogate in UTF-8", "\xED\xA0\x80\xC3\xA9", "\xC3\xAD\xC2\xA0\xE2\x82\xAC\xC3\xA9", {0, 3, 1}, 1},
        {"cut by the end", "\xC3\xA9\xE2\x82", "\xC3\xA9\xC3\xA2\xE2\x80\x9A", {0, 2, 1}, 1},
        {"a byte Windows-1252 leaves undefined", "\xC3\xA9\x81", "\xC3\xA9\xEF\xBF\xBD", {1, 0, 1}, 1},
    };
    kit::TempDir dir;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TallyDecoding seen;
        EXPECT_EQ(decode_tally_bytes(r.in, &seen), r.want);
        EXPECT_EQ(seen.replaced, r.seen.replaced);
        EXPECT_EQ(seen.strays, r.seen.strays);
        EXPECT_EQ(seen.multibyte, r.seen.multibyte);
        EXPECT_EQ(decoding_issues(seen).size(), r.issues);
        // The same bytes across the reader's 1 MB pieces.
        const std::string bytes = std::string((1u << 20) - 1, 'a') + r.in;
        // The filler is one byte short of 1 MB, so the first byte of r.in ends the first piece. In
        // "a character cut short", E2 is then in one piece and 82 in the next. Being plain ASCII,
        // the filler adds nothing to the counts.
        ASSERT_TRUE(kit::write_file(dir.file("p.xml"), bytes));
        TallyDecoding from_file;
        EXPECT_EQ(read_tally_file(dir.file("p.xml"), &from_file), std::string((1u << 20) - 1, 'a') + r.want);
        EXPECT_EQ(from_file.strays, r.seen.strays);
    }
    EXPECT_EQ(decoding_issues({0, 3, 5}),
              std::vector<std::string>{"3 byte(s) that are not valid UTF-8 were read as Windows-1252"});
}

TEST(TallyFile, OpenAndSizeErrors)
{
    kit::TempDir dir;
    const std::string missing = dir.file("nowhere ä.xml");
    try {
        read_tally_file(missing);
        // Reached only when nothing was thrown, so a missing error fails the test too.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open " + missing);
    }
    const std::string big = dir.file("big.xml");
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Sets the size to 1.1 billion bytes without writing them, which is over 1 GB whether that is
    // counted as 10^9 or 2^30.
    ASSERT_EQ(::ftruncate(fd, 1100LL * 1000 * 1000), 0);
    ::close(fd);
    try {
        read_tally_file(big);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), big + " is too large for a Tally import (over 1 GB)");
    }
    // A path outside ASCII must open as given, and the UTF-8 mark at the start must not reach the
    // text.
    const std::string utf8 = dir.file("ünï.xml");
    ASSERT_TRUE(kit::write_file(utf8, "\xEF\xBB\xBF<A/>"));
    EXPECT_EQ(read_tally_file(utf8), "<A/>");
}

}
