// Helpers of the settings and security tests: clicking a painted area by its
// label, the company's books as sqlite3 dumps them, and a role's login.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/kit/run_tool.h"
#include "tests/ui/modern/modern_host.h"

namespace test {

// Clicks the centre of the top screen's area of that label, then paints; false when none is painted.
inline bool click_label(ModernHost& host, const std::string& label)
{
    int x = 0, y = 0;
    Screen* s = host.app().top();
    if (!s || !s->labelled_point(label, x, y)) return false;
    host.app().destroy_retired();
    s->click(x, y);
    host.paint();
    return true;
}

// `sqlite3 .dump` of the open company's books.
inline std::string books_dump(ModernHost& host)
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(host.app().settings.data_dir))
        if (e.path().filename() == "books.db") {
            std::string out;
            EXPECT_EQ(kit::run_tool("sqlite3 '" + e.path().string() + "' .dump", &out), 0);
            return out;
        }
    ADD_FAILURE() << "no books.db";
    return {};
}

inline std::string meta(ModernHost& host, const std::string& key) { return host.app().books.meta_get(key, "<none>"); }

}
