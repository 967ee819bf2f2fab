// A Page that records what a layout draws, page by page, with fixed text
// widths (every byte half the font size), so positions can be checked.
#pragma once
#include <string>
#include <vector>

#include "print/page.h"

namespace printkit {

struct DrawnText {
    double x, y;
    std::string text;
    bool bold;
    double size;
    bool italic;
};

struct DrawnLine {
    double x1, y1, x2, y2, width;
};

struct DrawnPage {
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;
    int fills = 0;
    int images = 0;
};

class RecordingPage : public Page {
public:
    RecordingPage(double w = 595.28, double h = 841.89)
    {
        width = w;
        height = h;
    }
    std::vector<DrawnPage> pages;
    DrawnPage current;
    bool open = false;
    int begun = 0;

    void begin_page() override
    {
        current = {};
        open = true;
        ++begun;
    }
    void end_page() override
    {
        pages.push_back(current);
        open = false;
    }
    void text(double x, double y, const std::string& t, bool bold, double size, bool italic) override
    {
        current.texts.push_back({x, y, t, bold, size, italic});
    }
    void line(double x1, double y1, double x2, double y2, double w) override
    {
        current.lines.push_back({x1, y1, x2, y2, w});
    }
    void fill_rect(double, double, double, double, int) override { ++current.fills; }
    double text_width(const std::string& t, bool, double size) override { return double(t.size()) * size * 0.5; }
    void image(double, double, double, double, const std::string&) override { ++current.images; }

    // The first text of the page equal to t, or null.
    const DrawnText* find(size_t page, const std::string& t) const
    {
        if (page >= pages.size())
            return nullptr;
        for (const DrawnText& d : pages[page].texts)
            if (d.text == t)
                return &d;
        return nullptr;
    }
    // Every text of every page, each followed by a line feed.
    std::string all_text() const
    {
        std::string out;
        for (const DrawnPage& p : pages)
            for (const DrawnText& d : p.texts)
                out += d.text + "\n";
        return out;
    }
    size_t count(const std::string& t) const
    {
        size_t n = 0;
        for (const DrawnPage& p : pages)
            for (const DrawnText& d : p.texts)
                n += d.text == t;
        return n;
    }
};

}
