// FIXME: the least company-select screen, for programs that install no
// company list of their own (main installs the Classic one): its title and
// one line naming the data folder.
//
// Test hooks, only when the environment variable TAMSO_TEST_HOOKS is "1"
// (end-to-end tests use them to reach the shell's error paths); the global
// keys serve them, so they work over whichever first screen is shown:
//   Ctrl+F12  throws "Test hook failure" from the key handler;
//   Ctrl+F11  writes the status line's text to test-status.txt next to the program.
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/write_file.h"

namespace {

class CompanySelectStandIn : public Screen {
public:
    std::string title() const override { return "Select Company"; }

    void paint(Painter& p, const Rect& a) override
    {
        p.text(a.left + 32, a.top + 28, a.width() - 64, 28, "Select Company", Palette::text, kFontTitle, 'l');
        p.text(a.left + 32, a.top + 64, a.width() - 64, 22, "Companies in " + app->data_dir, Palette::text_secondary,
               kFontBody, 'l');
    }

    bool key(const Key&) override { return false; }

    bool modern_frame() const override { return true; }
};

bool test_hooks()
{
    const char* v = std::getenv("TAMSO_TEST_HOOKS");
    return v && std::strcmp(v, "1") == 0;
}

}

bool test_hook_key(App& app, const Key& k)
{
    if (!test_hooks() || !k.ctrl || k.alt) return false;
    if (k.vk == VK_F12) throw std::runtime_error("Test hook failure");
    if (k.vk == VK_F11) {
        write_file(app.program_dir + "/test-status.txt", app.status_text);
        return true;
    }
    return false;
}

std::unique_ptr<Screen> make_company_select(App& app)
{
    if (company_select_maker) return company_select_maker(app);
    return std::make_unique<CompanySelectStandIn>();
}
