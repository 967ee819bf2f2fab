// Row assembly: the lines of each transaction and the row made of them
// (date, narration, reference, the printed amount and balance). This file
// holds the order in which the evidence is weighed; each kind of evidence
// lives in its own file (see assembly.h).
#include <algorithm>
#include <cmath>

#include "import/bank/assembly.h"
#include "import/bank/reading.h"
#include "import/bank/values.h"

namespace bank {

using namespace assembly;

std::vector<Row> assemble_rows(Pages& pages, std::vector<Txn>& txns, Learnt& learnt,
                               const std::vector<std::string>& names)
{
    const double xa = leftmost_amount(txns);
    const Spacing spacing = group_lines(pages, txns, xa);
    dates_under_dates(pages, txns);
    fix_from_line_below(pages, txns);
    const double xn = narration_column(pages, txns);
    learnt = Learnt{spacing.line_gap, spacing.lines_above, spacing.lines_below, xn, xa};

    // The narration pieces of every line, and the references. Which column a
    // cell stands in is weighed in this order:
    //  1. its kind: dates, amounts and marks are no text, and part the pieces;
    //     a currency word under an amount's heading is the amount's;
    //  2. the heading row: under the references' heading it is the reference,
    //     under the narration's it is narration, under another text column's
    //     (a "Tran Type") it is that column's, however small the gap before it;
    //  3. a column of references learnt from the date lines, never left of
    //     the heading row's;
    //  4. where the page has no heading: the gaps. Cells a blank apart (or a
    //     stretched blank of a justified line, or a space glyph) make one
    //     piece; the first piece where the narration starts is the narration,
    //     a number alone left of it or further right is the reference (the
    //     first such of a transaction), and other pieces are other columns'.
    RefColumn ref_column = learn_reference_column(pages, txns, xn, xa);
    const std::vector<PageColumns> headings = learn_heading_columns(pages, txns, xn, ref_column);
    // The heading row's column of references outranks one learnt from the
    // rows: a learnt column never stands left of it (digit words inside the
    // narrations).
    for (const PageColumns& heading : headings)
        for (const HeadingColumn& h : heading.columns)
            if (h.what == Column::reference && ref_column.found &&
                ref_column.x < h.x - 0.6 * std::max(ref_column.size, h.size))
                ref_column.found = false;
    split_at_reference_column(pages, txns, ref_column);
    split_at_narration_heading(pages, txns, headings);
    TxnParts parts(txns.size());
    std::vector<std::string> references(txns.size());
    // A reference never reads as an amount (a total's, or one printed out of its column).
    auto reference_like = [](const std::string& t) {
        StatementAmount a;
        return !letters_at_least(t, 2) && t.size() > 5 && !has_blank(t) && !parse_statement_amount(t, a);
    };
    const double right_edge = justified_right_edge(pages, txns, xa, ref_column, headings);
    for (std::size_t t = 0; t < txns.size(); ++t) {
        const Txn& txn = txns[t];
        const PageColumns& heading = headings[static_cast<std::size_t>(txn.page)];
        std::string& reference = references[t];
        std::string column_reference;   // what the lines print in a column of references
        for (int li : txn.lines) {
            const Line& line = pages[txn.page][li];
            LineParts lp;
            std::vector<Piece> pieces;
            std::vector<Column> piece_columns;
            double p = -1e9, ref_end = -1e9;
            const std::vector<bool> stretched = stretched_blanks(line.cells, xa, ref_column, right_edge, heading);
            for (std::size_t ci = 0; ci < line.cells.size(); ++ci) {
                const Cell& c = line.cells[ci];
                if (c.kind != text_cell) {
                    p = -1e9;
                    continue;
                }
                // A currency word under an amount's heading is the amount's.
                if (is_currency_word(c.text) && heading.column_of(c) == Column::amount) continue;
                const Column column = heading.text_column_of(c);
                StatementAmount money;
                if ((column == Column::reference ||
                     (ref_column.found &&
                      (ref_column.holds(c) || (c.x - ref_end < 0.7 * c.size && column != Column::narration)))) &&
                    !parse_statement_amount(c.text, money)) {
                    if (!is_blank_amount(c.text) || all_digits(c.text)) {
                        if (!lp.reference.empty()) lp.reference += ' ';
                        lp.reference += c.text;
                        ref_end = c.x_right;
                    }
                    p = -1e9;
                    continue;
                }
                // A word after a space glyph: one narration, however wide the blank.
                // A number there may be the next column's, after a trailing blank.
                const bool spaced = c.after_blank && ci > 0 && p == line.cells[ci - 1].x_right &&
                                    !reference_token(c.text) && !all_digits(c.text);
                const bool same_column = column != Column::none && !pieces.empty() && piece_columns.back() == column;
                const bool joined = !pieces.empty() && (column != Column::none
                                                            ? same_column
                                                            : c.x - p < 1.6 * c.size || stretched[ci] || spaced);
                // A mark such as "-" or "NA" among the narration's words is its text.
                if (is_blank_amount(c.text) && !(column == Column::narration && joined) &&
                    !(is_word_not_amount(c, xa) && (joined || (c.x > xn - c.size && c.x < xn + 70.0))))
                    continue;
                if (column != Column::narration && ((c.x < xn - 2.5 * c.size && !letters_at_least(c.text, 2)) ||
                                                    (c.x_right <= xn && reference_like(c.text)))) {
                    if (!ref_column.found && reference.empty() && reference_like(c.text)) reference = c.text;
                    p = -1e9;
                    continue;
                }
                if (li == txn.line && c.x >= xa - 1.0) continue;
                const double width = c.x_right - c.x;
                if (joined) {
                    // A blank wider than a gap between columns, inside one: stretched.
                    const bool wide = same_column && c.x - p >= 1.6 * c.size;
                    if ((stretched[ci] || spaced || wide) && c.x - p > 0.7 * c.size) pieces.back().justified = true;
                    pieces.back().text += ' ';
                    pieces.back().text += c.text;
                    pieces.back().x_right = c.x_right;
                    pieces.back().last_w = width;
                    pieces.back().trail = c.blank_after;
                } else {
                    pieces.push_back(Piece{c.x, c.x_right, c.text, width, width, c.size, txn.page});
                    pieces.back().trail = c.blank_after;
                    pieces.back().first_glyph = c.first_w;
                    piece_columns.push_back(column);
                }
                p = c.x_right;
            }
            auto append = [](Piece& to, Piece&& piece) {
                if (to.text.empty()) {
                    to = std::move(piece);
                    return;
                }
                to.text += ' ' + piece.text;
                to.x_right = piece.x_right;
                to.last_w = piece.last_w;
                to.trail = piece.trail;
            };
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                Piece& piece = pieces[k];
                if (piece_columns[k] == Column::narration) {
                    append(lp.a, std::move(piece));
                } else if (piece_columns[k] == Column::other_text) {
                    append(lp.b, std::move(piece));
                } else if (lp.a.text.empty() && lp.b.text.empty() && piece.x < xn + 70.0) {
                    lp.a = std::move(piece);
                } else if (!ref_column.found && reference.empty() && reference_like(piece.text)) {
                    reference = std::move(piece.text);
                } else {
                    append(lp.b, std::move(piece));
                }
            }
            // A reference wrapped in its cell is joined as it was cut: without a blank.
            column_reference += lp.reference;
            parts[t].push_back(std::move(lp));
        }
        if (ref_column.found || !column_reference.empty()) reference = std::move(column_reference);
    }

    mark_leads(parts);
    const Joins joins = learn_joins(parts, names);

    // The rows.
    std::vector<Row> rows;
    rows.reserve(txns.size());
    for (std::size_t t = 0; t < txns.size(); ++t) {
        const Txn& txn = txns[t];
        Row row;
        row.reference = std::move(references[t]);
        std::string na, nb;
        join_lines(parts[t], joins, na, nb, row.guessed_blanks);
        std::string narration;
        if (!na.empty() && letters_at_least(nb, 3)) narration = na + " / " + nb;
        else if (letters_at_least(nb, 3)) narration = nb;
        else narration = na;
        row.narration.reserve(narration.size());
        for (std::size_t i = 0; i < narration.size(); ++i) {
            row.narration += narration[i];
            if (narration[i] == '@')
                while (i + 1 < narration.size() && narration[i + 1] == ' ') ++i;
        }

        std::size_t money_cells = txn.amounts.size();
        if (money_cells > 1) {
            const Cell& last = txn.amounts.back();
            row.balance = last.amount < 0 ? -last.amount : last.amount;
            if (last.side == -1) row.balance = -row.balance;
            row.has_balance = true;
            --money_cells;
        }
        int nonzero = 0;
        for (std::size_t i = 0; i < money_cells; ++i)
            if (txn.amounts[i].amount != 0 && nonzero++ == 0) row.amount = txn.amounts[i].amount;
        if (nonzero >= 2) row.note = "more than one amount";
        row.date = txn.date;
        row.page = txn.page + 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

}
