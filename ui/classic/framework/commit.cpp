// Field commit: turns the text typed into the focused cell into its stored
// value. The text is trimmed and checked by the cell's kind (expressions and
// numbers, dates, Yes/No, list choices), stored through the cell's setter,
// the cells are rebuilt, the cell's after-commit action runs, and the focus
// stays or moves on.
// A list cell keeps its stored value unless the user typed or moved the
// highlight: an untouched value that is no longer a row of its list is never
// swapped for whatever row happens to be highlighted. A setter that refuses
// the value shows its message in the form's error strip.
#include "ui/classic/framework/editor.h"

#include "app/app.h"
#include "core/books.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"
#include "util/utf16.h"

#include <cstdio>

namespace {

// Default for dates typed without a month or year: the company's current date.
int default_date(App& app) {
    int d = app.company_open ? app.books.today : 0;
    return d != 0 ? d : 20260401;
}

std::string format_total(double total) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.4f", total);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

bool eval_field_expression(const std::string& value, std::string& out) {
    out = value;
    size_t first_op = value.find_first_of("*/+");
    if (first_op == std::string::npos || first_op == 0) return true;

    double total = 0;
    char op = '+';
    std::string term;
    auto apply = [&]() {
        size_t start = term.find_first_not_of(' ');
        double n = 0;
        // "(-)" is a minus sign here too, as amounts are written: (-)500*2 is -1000.
        bool minus = false;
        if (start != std::string::npos && term.compare(start, 3, "(-)") == 0) {
            minus = true;
            start = term.find_first_not_of(' ', start + 3);
        }
        if (start == std::string::npos || !leading_decimal(std::string_view(term).substr(start), n)) n = 0;
        if (minus) n = -n;
        switch (op) {
        case '+': total += n; break;
        case '-': total -= n; break;
        case '*': total *= n; break;
        case '/':
            if (n == 0) return false;
            total /= n;
            break;
        }
        return true;
    };
    for (size_t i = 0; i <= value.size(); ++i) {
        const bool end = i == value.size();
        const char c = end ? '\0' : value[i];
        if (c == ',') continue;
        // The "-" of a "(-)" opening the term belongs to it.
        const bool paren_minus = c == '-' && trim(term) == "(";
        if (end || c == '*' || c == '+' || c == '/' || (c == '-' && !term.empty() && !paren_minus)) {
            if (!apply()) return false;
            op = c;
            term.clear();
        } else {
            term += c;
        }
    }
    out = format_total(total);
    return true;
}

// The list rule of list-only and list-or-free-text cells; false when the value
// is refused or a creation form was opened instead.
bool Editor::check_list(Cell& c, std::string& value) {
    std::vector<Opt> rows = list_rows();
    const bool typed = !fresh && !value.empty();
    const bool have_row = list_highlight >= 0 && list_highlight < int(rows.size()) &&
                          !rows[size_t(list_highlight)].header;
    // The highlighted row speaks only for a choice the user made (typing,
    // moving the highlight, passing an empty chooser or End of List) or for the
    // stored value itself (focusing put the highlight on the row that bears it).
    // Any other empty cell passed stays empty: Enter through a form never fills
    // a value nobody chose.
    const bool row_decides =
        have_row && (typed || list_moved ||
                     (fresh && ((value.empty() && (c.end_of_list || c.chooser)) ||
                                lower(rows[size_t(list_highlight)].label) == lower(value))));

    if (row_decides) {
        const Opt& row = rows[size_t(list_highlight)];
        if (is_create_row(row)) {
            if (list_moved) {
                std::string id = c.id;
                create_master(c.create_kind, [this, id](const std::string& name) { created_from_row(id, name); });
                return false;
            }
            error_text = "'" + value + "' is not in the list. Press Alt+C (or choose Create) to create it.";
            return false;
        }
        if (is_end_row(row)) {
            value.clear();
        } else if (c.kind == CELL_LIST || !typed) {
            value = opt_stored(row);
        } else if (lower(row.label) == lower(value)) {
            value = opt_stored(row);
        }
    }

    if (c.kind == CELL_LIST && !value.empty()) {
        const std::string lv = lower(value);
        for (const Opt& row : rows) {
            if (row.header || is_create_row(row) || is_end_row(row)) continue;
            if (lower(row.label) == lv || (!row.value.empty() && lower(row.value) == lv)) {
                if (!row.value.empty()) value = row.value;
                return true;
            }
        }
        // An untouched stored value stays even when its list no longer holds it.
        if (fresh && !list_moved) return true;
        error_text = "'" + value + "' is not in the list. Use Alt+C to create.";
        return false;
    }
    return true;
}

// Checks and normalises the value by the cell's kind.
bool Editor::check_value(Cell& c, std::string& value) {
    switch (c.kind) {
    case CELL_NUMBER:
    case CELL_AMOUNT: {
        if (value.empty()) return true;
        std::string worked;
        if (!eval_field_expression(value, worked)) {
            error_text = "Not a number: " + value;
            return false;
        }
        value = worked;
        bool ok = false;
        const int64_t number = parse_amount(value, &ok);
        if (!ok) {
            error_text = "Not a number: " + value;
            return false;
        }
        if (!within_amount_limit(number)) {
            const std::string field = trim(c.label);
            error_text = amount_limit_message(!field.empty() ? field : c.kind == CELL_AMOUNT ? "Amount" : "Number");
            return false;
        }
        return true;
    }
    case CELL_DATE: {
        if (value.empty()) return true;
        const int d = c.past_dates ? parse_past_date(value, default_date(*app)) : parse_typed_date(value, default_date(*app));
        if (d == 0) {
            error_text = "Invalid date: " + value;
            return false;
        }
        value = fmt_typed_date(d);
        return true;
    }
    case CELL_YESNO: {
        std::string l = lower(value);
        value = (l == "yes" || l == "y") ? "Yes" : "No";
        return true;
    }
    case CELL_LIST:
    case CELL_LIST_FREE:
        return check_list(c, value);
    default:
        return true;
    }
}

void Editor::end_group(const std::string& group) {
    int j = -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].group == group) j = int(i);
    for (size_t i = size_t(j + 1); i < cells.size(); ++i) {
        if (cells[i].takes_focus()) {
            focus(cells[i].id);
            return;
        }
    }
    accept();
}

bool Editor::commit(bool advance) {
    Cell* c = focused_cell();
    if (!c) {
        first_field();
        return false;
    }
    std::string value = trim(u16_to_utf8(edit));
    const std::string id = c->id;
    error_text.clear();

    if (!check_value(*c, value)) return false;

    c = focused_cell();
    if (c && c->kind != CELL_DISPLAY && c->set) {
        std::string old = c->get ? c->get() : std::string();
        try {
            c->set(value);
        } catch (const std::exception& e) {
            // A refused value (a field's own check) shows in the form's error
            // strip; nothing was stored and the focus stays for correcting.
            error_text = e.what();
            return false;
        }
        if (value != old) changed = true;
    }

    std::string group;
    bool end_of_list = false;
    std::function<void()> after;
    if (Cell* now = focused_cell()) {
        group = now->group;
        end_of_list = now->end_of_list;
        after = now->after_commit;
    }
    relayout();

    if (after) {
        const Screen* top = app->top();
        after();
        relayout();
        if (app->top() != top) {
            // The action opened a screen: move on when it closes.
            focus(id);
            advance_on_return = advance;
            return true;
        }
    }

    if (!advance) {
        focus(id);
        return true;
    }
    if (find_cell(id) < 0) {
        first_field();
    } else if (value.empty() && end_of_list) {
        end_group(group);
    } else {
        move(+1);
    }
    return true;
}
