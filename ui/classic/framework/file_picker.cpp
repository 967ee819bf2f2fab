// The Classic file picker: a menu of the folder's sub-folders (with "/" after their
// names) and then its files that match the filter, both in name order. Enter opens a
// folder or picks a file, Backspace goes up one folder, Tab takes the next filter, and
// Esc cancels. Hidden entries (a leading ".") are left out.
#include "ui/classic/framework/file_picker.h"

#include "app/app.h"
#include "ui/classic/framework/menu_screen.h"
#include "util/text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Gives the folder back unchanged when it has no parent part, as for a single relative name, so
// going up never yields an empty path.
std::string parent_of(const std::string& folder)
{
    const fs::path p = fs::path(folder).parent_path();
    return p.empty() ? folder : p.string();
}

// A row that opens a folder or picks a file.
MenuItem action_row(std::string label, std::function<void()> action)
{
    MenuItem m;
    m.label = std::move(label);
    m.action = std::move(action);
    return m;
}

// A row that only tells something; it cannot be chosen.
MenuItem note_row(std::string label)
{
    MenuItem m;
    m.label = std::move(label);
    m.header = true;
    return m;
}

// open_folder rebuilds every row from the disk, and each row's action leads back to open_folder or
// on to pick. Moving to another folder or filter therefore stays within this one screen.
class FilePicker : public MenuScreen {
public:
    FilePicker(std::vector<FileFilter> filters, std::function<void(const std::string&)> chosen)
        : m_filters(std::move(filters)), m_chosen(std::move(chosen))
    {
        // Keeps at least one filter in the list, which the indexing by m_filter and the modulo in
        // key rely on.
        if (m_filters.empty()) m_filters.push_back({"All files", "*.*"});
        width = 640;
        popup = true; // boxed, scrolling with the selection, over whatever is below
    }

    void open_folder(const std::string& folder)
    {
        m_folder = folder;
        std::vector<std::string> dirs, files;
        std::error_code ec;
        // The error_code overloads report failure through ec instead of throwing. A failure
        // part-way ends the loop, and the entries read so far are still listed below the note.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            // Separate from ec, so one entry whose type cannot be read does not end the listing;
            // it is then treated as a file and filtered by name.
            std::error_code kind;
            if (it->is_directory(kind))
                dirs.push_back(name);
            else if (matches(name))
                files.push_back(name);
        }
        auto by_name = [](const std::string& a, const std::string& b) { return lower(a) < lower(b); };
        std::sort(dirs.begin(), dirs.end(), by_name);
        std::sort(files.begin(), files.end(), by_name);
        name = m_folder + "   (" + m_filters[m_filter].description + ")";
        shown.clear();
        if (ec) shown.push_back(note_row("This folder cannot be read"));
        for (const std::string& d : dirs) {
            const std::string path = (fs::path(folder) / d).string();
            shown.push_back(action_row(d + "/", [this, path] { open_folder(path); }));
        }
        for (const std::string& f : files) {
            const std::string path = (fs::path(folder) / f).string();
            shown.push_back(action_row(f, [this, path] { pick(path); }));
        }
        // Sub-folders count as content here, so a folder holding only those gets no note even when
        // no file matches.
        if (dirs.empty() && files.empty() && !ec) shown.push_back(note_row("No files here"));
        selected = 0;
        top = 0;
        while (selected < int(shown.size()) && shown[size_t(selected)].header) ++selected;
        // pick_file fills the picker before pushing it, so this can run while no app is set.
        if (app) app->repaint();
    }

    bool key(const Key& k) override
    {
        const bool plain = !k.ctrl && !k.alt && k.ch == 0;
        if (plain && k.vk == VK_BACK) {
            open_folder(parent_of(m_folder));
            return true;
        }
        if (plain && k.vk == VK_TAB) {
            // Wraps round: with two filters the index goes 0, 1, 0. With one it stays at 0 and the
            // folder is just read again.
            m_filter = (m_filter + 1) % m_filters.size();
            open_folder(m_folder);
            return true;
        }
        return MenuScreen::key(k);
    }

    std::vector<KeyButton> key_bar() const override
    {
        return {KeyButton{"Enter", "Open", VK_RETURN}, KeyButton{"Backspace", "Up", VK_BACK},
                KeyButton{"Tab", "Filter", VK_TAB}, KeyButton{"Esc", "Cancel", VK_ESCAPE}};
    }

private:
    // Splits the pattern at ";" and accepts the file on the first piece that fits; the end of the
    // string closes the last piece. For "*.xlsx;*.csv" the pieces are cut at i = 6 and i = 12.
    bool matches(const std::string& file) const
    {
        const std::string& patterns = m_filters[m_filter].pattern;
        size_t start = 0;
        for (size_t i = 0; i <= patterns.size(); ++i)
            if (i == patterns.size() || patterns[i] == ';') {
                if (file_matches(file, trim(patterns.substr(start, i - start)))) return true;
                start = i + 1;
            }
        return false;
    }

    void pick(const std::string& path)
    {
        // The picker leaves first, so what the caller opens lands on the screen below.
        auto chosen = m_chosen;
        App* a = app;
        a->remove_screen(this);
        chosen(path);
    }

    std::vector<FileFilter> m_filters;
    size_t m_filter = 0;
    std::function<void(const std::string&)> m_chosen;
    std::string m_folder;
};

}

// Only a leading "*" is a wildcard; elsewhere it is compared literally. "*.xlsx" against
// "Book.XLSX" compares the last 5 of 9 characters, from position 4, in lower case.
bool file_matches(const std::string& name, const std::string& pattern)
{
    // "*.*" needs its own case: taken as a suffix it would demand names ending in a literal ".*".
    if (pattern == "*" || pattern == "*.*") return true;
    if (pattern.rfind("*", 0) == 0) {
        const std::string tail = lower(pattern.substr(1));
        const std::string low = lower(name);
        // The length test comes first because the unsigned subtraction would wrap for a name
        // shorter than the tail.
        return low.size() >= tail.size() && low.compare(low.size() - tail.size(), tail.size(), tail) == 0;
    }
    return lower(name) == lower(pattern);
}

void pick_file(App& app, const std::vector<FileFilter>& filters, std::function<void(const std::string& path)> chosen)
{
    // With the variable set no screen opens, and chosen runs before this function returns.
    if (const char* given = std::getenv("QV_PICK_FILE")) {
        if (*given) chosen(given);
        return;
    }
    auto picker = std::make_unique<FilePicker>(filters, std::move(chosen));
    std::error_code ec;
    std::string start = fs::current_path(ec).string();
    // HOME takes precedence over the current directory, and "/" is the last resort when both are
    // empty.
    if (const char* home = std::getenv("HOME"); home && *home) start = home;
    picker->open_folder(start.empty() ? "/" : start);
    app.push(std::move(picker));
}
