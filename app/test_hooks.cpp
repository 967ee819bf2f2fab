// Test hooks of the end-to-end tests, which use them to reach the shell's
// error paths. They exist only in builds with the tests (TAMSO_TEST_HOOKS is
// defined there; the program that ./run builds has none), and even there act
// only when the environment variable TAMSO_TEST_HOOKS is "1". The global keys
// serve them, so they work over whichever screen is shown:
//   Ctrl+F12  throws "Test hook failure" from the key handler;
//   Ctrl+F11  writes the status line's text to test-status.txt next to the program.
#ifdef TAMSO_TEST_HOOKS
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "app/app.h"
#include "app/write_file.h"

namespace {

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
        write_file(app.program_dir + "/test-status.txt", app.status_line.text);
        return true;
    }
    return false;
}

#endif
