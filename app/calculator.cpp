// The calculator panel: its keys, its history of calculations, filling a form's
// field with a result, and its painting. Window thread only. The history lives
// for the whole process and survives closing the panel and changing company.
//
// States: closed -> open (App::open_calc) -> closed (Ctrl+M, Ctrl+N, Esc on an
// empty line, or Enter that filled a field).
#include "app/calculator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/app.h"
#include "app/calc_eval.h"
#include "app/painter.h"
#include "util/money.h"
#include "util/text.h"
#include "util/utf16.h"

std::string calc_amount(double value) { return fmt_amount(to_paise(value)); }

namespace {

bool plain(const Key& k) { return !k.ctrl && !k.alt; }

void close_panel(App& app)
{
    app.calc.open = false;
    app.calc.target = nullptr;
    app.calc.field.clear();
    app.repaint();
}

// A stored result text read back as a number (0 when it does not read).
double result_value(const std::string& text)
{
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0;
}

void evaluate(App& app)
{
    std::string expression = u16_to_utf8(app.calc.line);
    if (trim(expression).empty() && app.calc.target && !app.calc.history.empty())
        expression = app.calc.history.back().result;

    double value = 0;
    std::string error;
    if (!calc_eval(expression, value, error)) {
        app.status(error, true);
        return;
    }
    const std::string result = calc_result_text(value);
    const std::string shown_expression = trim(expression);
    app.calc.history.push_back(CalcEntry{shown_expression, result});
    if (app.calc.history.size() > kCalcHistoryMax)
        app.calc.history.erase(app.calc.history.begin(),
                               app.calc.history.begin() +
                                   static_cast<std::ptrdiff_t>(app.calc.history.size() - kCalcHistoryMax));
    app.calc.cursor = -1;
    app.calc.line = utf8_to_u16(result);
    app.calc.shown = true;

    // Only a form still on the stack is touched: a screen that left it may be gone.
    Screen* target = app.calc.target;
    if (!target || !app.on_stack(target)) return;
    auto* form = dynamic_cast<CalcTarget*>(target);
    if (!form) return;
    const std::string field = app.calc.field;
    close_panel(app);
    if (form->take_calc_result(field, result))
        app.status("Calculated: " + shown_expression + " = " + calc_amount(value), false);
}

void history_up(App& app)
{
    if (app.calc.history.empty()) return;
    const int newest = static_cast<int>(app.calc.history.size()) - 1;
    app.calc.cursor = app.calc.cursor < 0 ? newest : std::max(0, app.calc.cursor - 1);
    app.calc.line = utf8_to_u16(app.calc.history[static_cast<size_t>(app.calc.cursor)].expression);
    app.calc.shown = false;
}

void history_down(App& app)
{
    if (app.calc.history.empty()) return;
    if (app.calc.cursor >= 0) ++app.calc.cursor;
    if (app.calc.cursor < 0 || app.calc.cursor >= static_cast<int>(app.calc.history.size())) {
        app.calc.cursor = -1;
        app.calc.line.clear();
    } else {
        app.calc.line = utf8_to_u16(app.calc.history[static_cast<size_t>(app.calc.cursor)].expression);
    }
    app.calc.shown = false;
}

void type_char(App& app, char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        if (app.calc.shown) app.calc.line.clear();
        app.calc.line.push_back(c);
    } else if (std::u16string_view(u"+-*/%().,xX ").find(c) != std::u16string_view::npos) {
        // An operator goes on from the result; a bracket or a point starts afresh.
        if (app.calc.shown && (c == u'(' || c == u'.')) app.calc.line.clear();
        app.calc.line.push_back(c == u'x' || c == u'X' ? u'*' : c);
    } else {
        return;  // other characters change nothing
    }
    app.calc.shown = false;
}

}

void App::open_calc(Screen* target, const std::string& cell_id, const std::string& text)
{
    calc.open = true;
    calc.target = target;
    calc.field = cell_id;
    calc.line = utf8_to_u16(text);
    calc.shown = false;
    calc.cursor = -1;
    repaint();
}

bool App::calc_key(const Key& k)
{
    if (k.ch != 0) {
        type_char(*this, k.ch);
        return true;
    }
    if ((k.vk == 'M' || k.vk == 'N') && k.ctrl && !k.alt) {
        close_panel(*this);
        return true;
    }
    if (!plain(k)) return true;
    switch (k.vk) {
    case VK_ESCAPE:
        calc.cursor = -1;
        if (!calc.line.empty())
            calc.line.clear();
        else
            close_panel(*this);
        break;
    case VK_BACK:
        calc.shown = false;
        if (!calc.line.empty()) calc.line.pop_back();
        break;
    case VK_DELETE: calc.line.clear(); break;
    case VK_UP: history_up(*this); break;
    case VK_DOWN: history_down(*this); break;
    case VK_RETURN: evaluate(*this); break;
    default: break;
    }
    return true;
}

// ---- painting ----

namespace {

constexpr int kPanelHeight = 168;
constexpr int kRowsShown = 5;

// The end of the line that fits `width` units, with "…" in front when cut. The
// tail's width only shrinks as more is cut, so the cut is found by halving.
std::string line_end_fitting(Painter& p, const std::string& line, int width)
{
    if (p.text_width(line, kFontBody) <= width) return line;
    const std::u16string wide = utf8_to_u16(line);
    auto tail = [&wide](size_t cut) { return "…" + u16_to_utf8(std::u16string_view(wide).substr(cut)); };
    size_t lo = 1, hi = wide.size();  // tail(hi) is the bare "…"
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (p.text_width(tail(mid), kFontBody) <= width)
            hi = mid;
        else
            lo = mid + 1;
    }
    return tail(lo);
}

}

void App::paint_calc(Painter& p, int top, int width)
{
    const int left = 16, right = width - 16;
    p.fill(0, top, width, kPanelHeight, Palette::soft);
    p.hline(0, width, top, Palette::border);

    std::string title = "Calculator";
    if (calc.target) title += "  -  Enter puts the result in the field";
    title += "      Ctrl+M / Ctrl+N: close     Up / Down: earlier calculations     Esc: clear";
    p.fill(0, top + 1, width, 23, Palette::panel);
    p.text(left, top + 1, right - left, 23, title, Palette::text_secondary, kFontSmallBold, 'l');

    // The five newest, or while browsing the five ending at the browsed one.
    const int count = static_cast<int>(calc.history.size());
    int first = std::max(0, count - kRowsShown);
    if (calc.cursor >= 0) first = calc.cursor >= kRowsShown - 1 ? calc.cursor - (kRowsShown - 1) : 0;
    for (int i = 0; i < kRowsShown && first + i < count; ++i) {
        const CalcEntry& e = calc.history[static_cast<size_t>(first + i)];
        const int y = top + 28 + i * 20;
        const bool browsed = first + i == calc.cursor;
        if (browsed) p.fill(left - 4, y, right - left + 8, 20, Palette::marked);
        const std::string amount = "= " + calc_amount(result_value(e.result));
        const int aw = p.text_width(amount, kFontBody) + 8;
        p.text(left, y, right - left - aw, 20, e.expression, Palette::text_secondary, kFontBody, 'l');
        p.text(right - aw, y, aw, 20, amount, Palette::text, kFontBody, 'r');
    }

    // The input row with its live result.
    const int y = top + 138;
    p.fill(0, y - 2, width, 28, Palette::panel);
    const int label_w = p.text_width("Calc:", kFontBodyBold) + 10;
    p.text(left, y, label_w, 26, "Calc:", accent_ink(), kFontBodyBold, 'l');
    std::string live;
    double value = 0;
    std::string error;
    const std::string line = u16_to_utf8(calc.line);
    if (calc_eval(line, value, error)) live = "= " + calc_amount(value);
    const int live_w = live.empty() ? 0 : p.text_width(live, kFontBodyBold) + 12;
    if (!live.empty()) p.text(right - live_w, y, live_w, 26, live, Palette::positive, kFontBodyBold, 'r');
    const int line_x = left + label_w;
    const int line_w = std::max(0, right - live_w - line_x - 4);
    const std::string shown = line_end_fitting(p, line, line_w);
    const int tw = p.text_width(shown, kFontBody);
    p.text(line_x, y, line_w, 26, shown, Palette::text, kFontBody, 'l');
    p.fill(line_x + tw + 1, y + 5, 1, 16, Palette::text);  // the caret
    p.hline(left, right, top + 163, Palette::border);
}
