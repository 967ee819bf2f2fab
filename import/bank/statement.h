// A bank statement as read from the text of its PDF pages: the head (bank,
// account number, IFSC), the opening and closing balances, one row per
// transaction with its signed amount and printed balance, and notes for the
// user. No template per bank: transaction lines are found by a date near the
// left edge followed by amounts, and the columns and line spacing are learnt
// from the document. Content problems become notes; nothing is raised for them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text_limits.h"
#include "import/pdf/page_text.h"

namespace bank {

// The longest text a Classic form's field takes (a paste is cut there): a
// narration or reference read from a statement is cut to it, with a note.
inline constexpr std::size_t form_text_length = kFieldTextLimit;

struct Row {
    int date = 0;                 // yyyymmdd
    std::string narration;
    std::string reference;        // a cheque or reference number, empty when none
    int64_t amount = 0;           // paise: money in positive, money out negative
    int64_t balance = 0;          // as printed; negative when marked Dr or written negative
    bool has_balance = false;
    int page = 0;                 // from 1: the page of the transaction's date line
    std::string note;             // a remark for the user, empty when none
    bool undecided = false;       // nothing told money in from out: amount is positive until the user chooses
    // The words either side of each blank put where a narration's line broke
    // and nothing on the page told whether a blank was there ("PAT IL").
    std::vector<std::string> guessed_blanks{};
};

struct Statement {
    std::string bank;             // from the IFSC's first four letters
    std::string account;          // may hold "X" or "*" masks
    std::string ifsc;
    std::string holder;           // not filled by the reader
    int from = 0;
    int to = 0;
    int64_t opening = 0;
    bool opening_found = false;
    int64_t closing = 0;
    std::vector<Row> rows;        // in date order
    uint32_t balance_settled = 0;
    uint32_t balance_mismatches = 0;
    std::vector<std::string> notes;
};

// What the reader learnt of a document's layout (for checking a reading).
struct Learnt {
    double line_gap = 12.0;       // T: the spacing under which lines belong together
    int lines_above = 0;          // M: the usual number of lines above a date line
    int lines_below = 0;          // B: the most lines given to a transaction below its date line
    double narration_x = 0;       // Xn: where the narration column begins
    double amount_x = 0;          // Xa: the leftmost amount
};

// today (yyyymmdd) gives the year of the first rows printed without one; 0 is
// the local date. names, the company's party ledgers, tell how a narration
// line cut where nothing on the page tells is joined to the next.
Statement parse_statement(const std::vector<pdf::PageText>& pages, int today = 0, Learnt* learnt = nullptr,
                          const std::vector<std::string>& names = {});

struct PagesRead;

// The same reading page by page, as the PDF reader gives the pages: each
// page's text is turned into the reader's lines when added, and need not be
// kept after. finish gives what parse_statement gives, once: the reader is
// then empty.
class PageReader {
public:
    PageReader();
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;
    void add(const pdf::PageText& page);
    Statement finish(int today = 0, Learnt* learnt = nullptr, const std::vector<std::string>& names = {});
    bool any_text = false;     // a page added had text
    bool any_unread = false;   // a page added showed codes whose text its fonts do not tell

private:
    std::unique_ptr<PagesRead> read_;
};

}
