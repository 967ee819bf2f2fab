// A small test editor over a value map, hosted on a headless App: cells are
// described by a table, keys are given as key scripts ("ab{ENTER}^a").
#pragma once
#include "app/app.h"
#include "app/keyscript.h"
#include "ui/classic/framework/editor.h"
#include "tests/kit/recording_screens.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test {

// One row of the table; `layout` turns it into a cell, using `id` as the label and as the key into
// the editor's `values` and `after` maps.
struct Field {
    std::string id;
    uint32_t kind = CELL_TEXT;
    std::vector<Opt> list;  // a list function is given for kinds 5 and 6
    std::string create_kind;
    bool end_of_list = false;
    std::string group;
    bool caps = false;
    bool masked = false;
    bool focusable = true;
    char align = 'l';
    int width = 200;
};

// Commits go through each cell's `set` into `values`, so a test can read results there by field
// id; the counters record what the editor asked for.
class TestEditor : public Editor {
public:
    std::vector<Field> fields;
    std::map<std::string, std::string> values;
    int accepted = 0;
    int accepted_with_ctrl_a = 0;
    // Counts calls of the cells' list functions, not layouts.
    int list_calls = 0;
    std::map<std::string, std::function<void()>> after;  // after-commit actions by id

    std::string title() const override { return "Test"; }
    void layout(std::vector<Cell>& out) override {
        int y = 40;
        for (const Field& f : fields) {
            Cell c;
            c.id = f.id;
            c.kind = f.kind;
            c.label = f.id;
            c.label_x = 20;
            c.value_x = 200;
            c.y = y;
            c.width = f.width;
            c.align = f.align;
            const std::string id = f.id;
            // Reading an id that has no value yet adds it to `values` as an empty string.
            c.get = [this, id] { return values[id]; };
            c.set = [this, id](const std::string& v) { values[id] = v; };
            if (f.kind == CELL_LIST || f.kind == CELL_LIST_FREE) {
                // Points into `fields`, so cells from an earlier layout must not be used once that
                // vector has been resized or replaced.
                const Field* fp = &f;
                c.list = [this, fp] {
                    ++list_calls;
                    return fp->list;
                };
            }
            c.create_kind = f.create_kind;
            c.end_of_list = f.end_of_list;
            c.group = f.group;
            c.caps = f.caps;
            c.masked = f.masked;
            c.focusable = f.focusable;
            // Looked up at layout time, so an action added to `after` later reaches the cell only
            // at the next layout.
            if (auto it = after.find(id); it != after.end()) c.after_commit = it->second;
            out.push_back(std::move(c));
            // Rows are 24 apart: the first three fields sit at y 40, 64 and 88.
            y += 24;
        }
    }
    // Only counts; nothing is saved and the editor isn't closed here.
    void accept() override {
        ++accepted;
        if (accepting) ++accepted_with_ctrl_a;
    }
};

// An App with no window and no sounds, holding one TestEditor.
struct Host {
    App app;
    // Not owned: the App's stack takes the editor in the constructor.
    TestEditor* ed = nullptr;

    explicit Host(std::vector<Field> fields, std::map<std::string, std::string> values = {}) {
        app.settings.sounds = false;
        app.ui = std::make_unique<kit::RecordingScreens>();
        auto e = std::make_unique<TestEditor>();
        e->fields = std::move(fields);
        e->values = std::move(values);
        e->body = Rect{0, 0, 1000, 600};
        // Taken before the move below, which leaves `e` null.
        ed = e.get();
        app.push(std::move(e));
        ed->first_field();
    }
    void keys(const std::string& script) {
        for (const Key& k : parse_key_script(script)) app.dispatch_key(k);
    }
    void key(const Key& k) { app.dispatch_key(k); }
    std::string edit() const;
    bool editor_on_top() const { return app.top() == ed; }
    // Empty when nothing is left on the stack.
    std::string top_title() const { return app.top() ? app.top()->title() : std::string(); }
};

std::vector<Opt> opts(const std::vector<std::string>& labels);

}  // namespace test
