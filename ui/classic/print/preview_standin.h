// FIXME: a plain stand-in for the Modern framework's preview screen
// (open_preview, PreviewScr) until that framework is built; it shows the
// rendered pages one at a time, prints and saves a PDF.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "print/device_page.h"

class App;

class PreviewScr : public Screen {
public:
    PreviewScr(std::string title, std::function<std::vector<PageShot>()> render, std::function<void()> print,
               std::function<std::string()> make_pdf);
    ~PreviewScr() override;

    std::string title() const override { return "Preview - " + m_title; }
    void paint(Painter& p, const Rect& area) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> key_bar() const override;
    bool modern_frame() const override { return true; }

    const std::vector<PageShot>& shots() const { return m_shots; }
    int page() const { return m_page; }

private:
    void run_print();
    void save_pdf();

    std::string m_title;
    std::function<void()> m_print;
    std::function<std::string()> m_make_pdf;
    std::vector<PageShot> m_shots;
    int m_page = 0;
};

// The preview screen, its pages rendered once now; the caller pushes it.
std::unique_ptr<Screen> open_preview(App& app, const std::string& title,
                                     std::function<std::vector<PageShot>()> render, std::function<void()> print,
                                     std::function<std::string()> make_pdf);
