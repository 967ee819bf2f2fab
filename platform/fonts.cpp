// The program's own font configuration: the folders of the fonts it paints with
// (a "fonts" folder next to the program, then the Debian packages' Open Sans,
// Liberation and DejaVu folders) and a Devanagari font for party names when one
// sits where a Debian package puts it. The system's configuration is never
// loaded, so no start reads the machine's whole font list or its caches; the
// folders' caches are kept in a folder of the program's own, one for the real
// clock and one for a faked clock, so neither kind of start trusts or rewrites
// what the other wrote.
#include "platform/fonts.h"

#include "platform/files.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

// The font files the screens and the printed pages need; each is looked for in the
// program's "fonts" folder, then in the folder of its Debian package.
constexpr const char* kOpenSans = "/usr/share/fonts/truetype/open-sans";
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kNeeded[][2] = {
    {kOpenSans, "OpenSans-Regular.ttf"},          {kOpenSans, "OpenSans-Semibold.ttf"},
    {kOpenSans, "OpenSans-Bold.ttf"},             {kOpenSans, "OpenSans-Italic.ttf"},
    {kOpenSans, "OpenSans-SemiboldItalic.ttf"},   {kOpenSans, "OpenSans-BoldItalic.ttf"},
    {kLiberation, "LiberationSans-Regular.ttf"},  {kLiberation, "LiberationSans-Bold.ttf"},
    {kLiberation, "LiberationSans-Italic.ttf"},   {kLiberation, "LiberationSans-BoldItalic.ttf"},
};

// Devanagari for names the Latin fonts cannot draw: the first of these that exists.
// Folders are added whole (with a cache); single files from large folders alone.
constexpr const char* kDevanagari[][2] = {
    {"/usr/share/fonts/truetype/lohit-devanagari", nullptr},
    {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Bold.ttf"},
    {"/usr/share/fonts/opentype/noto/NotoSansDevanagari-Regular.ttf", nullptr},
    {"/usr/share/fonts/truetype/Gargi", nullptr},
    {"/usr/share/fonts/truetype/freefont/FreeSans.ttf", "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"},
};

// Generic names go to the families the program ships; every request falls back on
// DejaVu Sans (the rupee sign and other symbols) before the rest.
constexpr const char* kRules = R"(
  <config><rescan><int>0</int></rescan></config>
  <alias><family>sans-serif</family><prefer><family>Open Sans</family></prefer></alias>
  <alias><family>Sans</family><prefer><family>Open Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string></edit></match>
</fontconfig>
)";

bool exists(const std::string& path, bool folder)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
}

std::string xml_text(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

bool faked_clock()
{
    const char* faked = std::getenv("FAKETIME");
    const char* preload = std::getenv("LD_PRELOAD");
    return (faked && *faked) || (preload && std::strstr(preload, "faketime"));
}

bool g_all_found = false;
std::vector<std::string> g_places;

void build_configuration()
{
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    const std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" + xml_text(font_cache_dir()) +
                            "</cachedir>" + kRules;
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse);

    auto add_folder = [&](const std::string& dir) {
        if (exists(dir, true) && FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(dir.c_str())))
            g_places.push_back(dir);
    };
    auto add_file = [&](const std::string& file) {
        if (exists(file, false) && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())))
            g_places.push_back(file);
    };
    const std::string local = program_dir() + "/fonts";
    add_folder(local);
    bool all = true;
    bool open_sans = false, liberation = false;
    for (const auto& f : kNeeded) {
        if (exists(local + "/" + f[1], false)) continue;
        if (!exists(std::string(f[0]) + "/" + f[1], false)) {
            all = false;
            continue;
        }
        (f[0] == kOpenSans ? open_sans : liberation) = true;
    }
    if (open_sans) add_folder(kOpenSans);
    if (liberation) add_folder(kLiberation);
    add_folder(kDejaVu);
    for (const auto& d : kDevanagari) {
        const std::string first = d[0];
        if (exists(first, true)) {
            add_folder(first);
            break;
        }
        if (exists(first, false)) {
            add_file(first);
            if (d[1]) add_file(d[1]);
            break;
        }
    }
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration keeps its own reference
    g_all_found = all;
}

}

std::string font_cache_dir()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = std::string(home) + "/.cache";
    else
        base = program_dir() + "/.cache";
    return base + "/tamso/" + (faked_clock() ? "fonts-faked-clock" : "fonts");
}

bool register_fonts()
{
    static std::once_flag once;
    std::call_once(once, build_configuration);
    return g_all_found;
}

std::vector<std::string> font_places()
{
    register_fonts();
    return g_places;
}

std::string font_family(std::string_view requested)
{
    if (requested.empty() || requested == "Segoe UI" || requested == "Segoe MDL2 Assets")
        return "Open Sans";
    if (requested == "Arial")
        return "Liberation Sans";
    return std::string(requested);
}

std::string font_file_for(std::string_view family, std::string_view utf8)
{
    register_fonts();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_new();
    const std::string name = font_family(family);
    pango_font_description_set_family(desc, name.c_str());
    pango_font_description_set_absolute_size(desc, 14.0 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    std::string file;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it); run && run->item->analysis.font) {
        // Fontconfig-backed fonts carry their pattern as a property.
        GObject* font = G_OBJECT(run->item->analysis.font);
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(font), "pattern")) {
            FcPattern* pattern = nullptr;
            g_object_get(font, "pattern", &pattern, nullptr);
            FcChar8* path = nullptr;
            if (pattern && FcPatternGetString(pattern, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
        }
    }
    pango_layout_iter_free(it);
    pango_font_description_free(desc);
    g_object_unref(layout);
    g_object_unref(context);
    return file;
}

}
