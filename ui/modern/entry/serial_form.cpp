// The serial-number pop-up.
#include "ui/modern/entry/serial_form.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "core/stock.h"
#include "quick/modes.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/framework/kit.h"

namespace mui {

namespace {

// Blanks, tabs, carriage returns and line feeds cut from both ends.
std::string strip(const std::string& s)
{
    const char* ws = " \t\r\n";
    const size_t a = s.find_first_not_of(ws);
    // Text of nothing but blanks ends here, since there is no first character to count from. For
    // "\tA1 \n" the first kept position is 1 and the last 2, so two characters are cut out.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

}

SerialForm::SerialForm(App& a, int64_t item_, int count_, const std::string& serials, bool from_stock_,
                       std::function<void(const std::string&)> done)
    : item(item_), count(count_), from_stock(from_stock_), on_done(std::move(done))
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 860;
    dialog_h = 600;
    const ::Item* it = a.books.item_by_id(item);
    title_text = "Serial numbers - " + (it ? it->name : std::string()) + "  (" + std::to_string(count) +
                 (count == 1 ? " piece)" : " pieces)");
    // Numbers already on the row fill the fields in order. With three pieces and two numbers, the
    // third field starts empty; numbers beyond the count get no field.
    const std::vector<std::string> have = quick::split_list(serials);
    for (int i = 0; i < count; ++i) {
        Field f = make_field(from_stock ? FK::pick_or_text : FK::text, row_key("s", i),
                             "Serial / IMEI " + std::to_string(i + 1), i < static_cast<int>(have.size()) ? have[i] : "");
        f.caps = true;
        f.side_list = false;
        f.on_change = [this](Field&) { unsaved = true; };
        // The list is built when asked for, so it follows what the other fields hold by then. The
        // captured index tells which field is asking.
        f.choices = [this, i] { return serial_choices(i); };
        form.fields.push_back(std::move(f));
    }
    want_save([this] { accept(); });
    form.focus_key("s0");
}

ChoiceList SerialForm::serial_choices(int piece)
{
    ChoiceList out;
    if (!from_stock) return out;
    Books& b = app->books;
    // The stock is that of this one location; if no godown has the name, 0 is passed instead.
    const Godown* main = b.godown_by_name("Main Location");
    for (const auto& [name, q] : batch_stock(b, item, main ? main->id : 0, 99991231)) {
        if (name.empty() || q <= 0) continue;
        bool taken = false;
        // The field's own number is not counted as taken, so it stays in its own list. The loop
        // ends at the first match.
        for (int j = 0; j < count && !taken; ++j)
            taken = j != piece && form.value(row_key("s", j)) == name;
        if (!taken) out.push_back({name, "in stock", 0, {}});
    }
    return out;
}

void SerialForm::accept()
{
    std::vector<std::string> seen;
    std::string joined;
    for (int i = 0; i < count; ++i) {
        // Stripped before the comparison, so "A1" and "A1 " count as the same number. Upper and
        // lower case still differ here.
        const std::string v = strip(form.value(row_key("s", i)));
        std::string message;
        if (v.empty())
            message = "Serial number " + std::to_string(i + 1) + " is empty - one for every piece";
        else if (std::find(seen.begin(), seen.end(), v) != seen.end())
            message = v + " is typed twice";
        // The first empty or repeated field stops the check and gets the focus; of two equal
        // numbers that is the later one. Nothing is handed on and the pop-up stays open.
        if (!message.empty()) {
            save_focus = false;
            form.focused = -1;
            form.focus_key(row_key("s", i));
            form.toast = message;
            return;
        }
        seen.push_back(v);
        joined += (joined.empty() ? "" : ", ") + v;
    }
    // Copied out first, because the callback runs after pop(), when the form's members may be
    // gone.
    auto done = on_done;
    unsaved = false;
    app->pop();
    if (done) done(joined);
}

bool SerialForm::on_key(const Key& k)
{
    if (!is_save_key(k)) return false;
    // Text still being typed must reach its field before accept() reads the values.
    form.commit();
    accept();
    return true;
}

void SerialForm::draw(Painter& p, const Rect& area)
{
    Rect r = dialog_rect();
    r.top += area.top;
    r.bottom += area.top;
    const int x = r.left + 28, w = r.width() - 56;
    p.text(x, r.top + 22, w, 30, title_text, text(), kFontHeading, 'l');
    p.text(x, r.top + 52, w, 20,
           from_stock ? "Pick or type the serial numbers going out (Enter moves on)"
                      : "Type (or scan) the serial / IMEI number of each piece",
           text2(), kFontSmall, 'l');
    // Three columns with two gaps of 14: at a width of 860 each is 258, and 3 * 258 + 28 = 802
    // fits the 804 between the margins.
    const int cw = (r.width() - 84) / 3;
    const int y0 = r.top + 82;
    // Rounded up, so 7 pieces take 3 rows.
    const int grid_rows = (count + 2) / 3;
    const int room = r.bottom - 80 - y0;
    // At a height of 600 the room is 438, which gives 9 rows of 46. At least one row is kept
    // however small the dialog is.
    const int vr = room > 91 ? room / 46 : 1;
    grid.place(form, form.focused >= 0 ? form.focused / 3 : -1, vr, grid_rows);
    grid.wheel_area(form, x, y0, w, vr * 46);
    for (int i = 0; i < count; ++i) {
        // A piece scrolled away must still be reported, or Tab and Enter would skip it.
        if (!grid.shows(i / 3)) {
            form.out_of_view(row_key("s", i));
            continue;
        }
        // With grid.first at 1, index 7 lands in column 1 of row 2, drawn 46 below y0.
        const int cx = x + (i % 3) * (cw + 14), cy = y0 + (i / 3 - grid.first) * 46;
        p.text(cx, cy, 30, 34, std::to_string(i + 1), muted(), kFontSmall, 'l');
        form.input(p, row_key("s", i), cx + 30, cy, cw - 30, 34);
    }
    if (grid_rows > vr)
        p.text(x, r.bottom - 96, w, 18, std::to_string(count) + " pieces - Enter / Tab moves through them", muted(),
               kFontSmall, 'l');
    form.button(p, x + w - 140, r.bottom - 66, 140, 42, "Save", kPrimary, [this] { accept(); });
    form.button(p, x + w - 260, r.bottom - 66, 110, 42, "Cancel", kNeutral, [this] { back(); });
}

}
