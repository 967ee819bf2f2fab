// Registers the bundled font files with fontconfig and maps the font names the
// screens ask for to the families that draw them.
#include "platform/fonts.h"

#include "platform/files.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <mutex>

namespace plat {
namespace {

// The Debian packages fonts-open-sans and fonts-liberation2 install these;
// a "fonts" folder next to the program is the second place looked at.
constexpr const char* kFontFiles[][2] = {
    {"/usr/share/fonts/truetype/open-sans/", "OpenSans-Regular.ttf"},
    {"/usr/share/fonts/truetype/open-sans/", "OpenSans-Semibold.ttf"},
    {"/usr/share/fonts/truetype/open-sans/", "OpenSans-Bold.ttf"},
    {"/usr/share/fonts/truetype/open-sans/", "OpenSans-Italic.ttf"},
    {"/usr/share/fonts/truetype/open-sans/", "OpenSans-SemiboldItalic.ttf"},
    {"/usr/share/fonts/truetype/open-sans/", "OpenSans-BoldItalic.ttf"},
    {"/usr/share/fonts/truetype/liberation2/", "LiberationSans-Regular.ttf"},
    {"/usr/share/fonts/truetype/liberation2/", "LiberationSans-Bold.ttf"},
    {"/usr/share/fonts/truetype/liberation2/", "LiberationSans-Italic.ttf"},
    {"/usr/share/fonts/truetype/liberation2/", "LiberationSans-BoldItalic.ttf"},
};

bool is_file(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool g_all_added = false;

void add_fonts()
{
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return;
    // A rescan would rebuild the configuration and drop the fonts added here.
    FcConfigSetRescanInterval(config, 0);
    bool all = true;
    std::string local = program_dir() + "/fonts/";
    for (const auto& f : kFontFiles) {
        std::string path = std::string(f[0]) + f[1];
        if (!is_file(path))
            path = local + f[1];
        if (!is_file(path) || !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())))
            all = false;
    }
    g_all_added = all;
}

}

bool register_fonts()
{
    static std::once_flag once;
    std::call_once(once, add_fonts);
    return g_all_added;
}

std::string font_family(std::string_view requested)
{
    if (requested.empty() || requested == "Segoe UI" || requested == "Segoe MDL2 Assets")
        return "Open Sans";
    if (requested == "Arial")
        return "Liberation Sans";
    return std::string(requested);
}

}
