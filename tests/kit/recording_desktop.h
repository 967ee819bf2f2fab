// A desktop for tests in place of the real one while it lives: it records the
// links opened, the texts and files put on the clipboard and the pastes sent,
// and answers from its fields (whether links open, whether WhatsApp's desktop
// application is there, the front window's title).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kit {

class RecordingDesktop : public plat::Desktop {
public:
    RecordingDesktop() { plat::set_desktop(this); }
    ~RecordingDesktop() override { plat::set_desktop(nullptr); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    bool links_open = true;
    bool whatsapp_app = false;
    bool takes_files = true;
    std::string title;
    // Each title read takes the next of these, when any are left, before `title`.
    std::vector<std::string> titles;

    std::vector<std::string> links, texts, files;
    int title_reads = 0;
    int pastes = 0;

    // What the last opener is told to run when it ends with a failure.
    std::function<void()> open_failed;

    bool open_link(const std::string& url, std::function<void()> failed) override
    {
        links.push_back(url);
        open_failed = std::move(failed);
        return links_open;
    }
    bool has_scheme_handler(const std::string& scheme) override { return scheme == "whatsapp" && whatsapp_app; }
    bool known_scheme_handler(const std::string& scheme, bool& has) override
    {
        has = has_scheme_handler(scheme);
        return true;
    }
    bool copy_text(const std::string& utf8) override
    {
        texts.push_back(utf8);
        return true;
    }
    bool copy_file(const std::string& path) override
    {
        files.push_back(path);
        return takes_files;
    }
    std::string front_title() override
    {
        ++title_reads;
        if (!titles.empty()) {
            std::string t = titles.front();
            titles.erase(titles.begin());
            return t;
        }
        return title;
    }
    bool send_paste() override
    {
        ++pastes;
        return true;
    }
};

}
