#include "ui/modern/home/not_there_yet.h"

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/painter.h"
#include "ui/modern/framework/kit.h"

namespace mui {

NotThereYet::NotThereYet(std::string title, std::string opener_name, int64_t id)
    : opener(std::move(opener_name)), voucher(id)
{
    title_text = std::move(title);
}

void NotThereYet::draw(Painter& p, const Rect& a)
{
    const int x = a.left + 24, y = a.top + 24, w = std::max(a.width() - 48, 100);
    card(p, x, y, w, 110);
    p.text(x + 20, y + 16, w - 40, 30, title(), text(), kFontTitle, 'l');
    p.text(x + 20, y + 56, w - 40, 24, "Not there yet", text2(), kFontBody, 'l');
}

void push_not_there_yet(App& app, const std::string& title, const std::string& opener, int64_t voucher)
{
    auto s = std::make_unique<NotThereYet>(title, opener, voucher);
    s->app = &app;
    s->form.app = &app;
    app.push(std::move(s));
}

}
