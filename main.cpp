// The program's entry point: it installs the screens the shell opens (the
// Classic ones, with the Modern section screens beside them), then everything
// happens in app/.
#include "app/app.h"
#include "platform/memory.h"
#include "ui/classic/classic_screens.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/home/sections.h"

namespace {

class ProgramScreens final : public ClassicScreens {
public:
    std::unique_ptr<Screen> open_section(App& app, const std::string& section) override
    {
        return mui::open_section(app, section);
    }
    bool modern_vkey(App& app, const Key& k) override { return mui::modern_vkey(app, k); }
    bool icon(Painter& p, int x, int y, int size, char16_t glyph, Colour c) override
    {
        return mui::icon(p, x, y, size, glyph, c);
    }
};

}

int main(int argc, char** argv)
{
    plat::prepare_heap(plat::start_heap_bytes);
    return app_main(argc, argv, std::make_unique<ProgramScreens>());
}
