// The Editor's key table: typing (a fresh text is replaced by the first
// character), Yes/No letters, accept, quit, undo-then-leave on Esc, commit
// keys, moving, the pick-list highlight, creation from a list, the caret
// keys, Backspace and Delete, copy and paste.
// Keys are matched with their modifiers: a row that does not allow Ctrl or
// Alt is not taken with them, and the key goes on to the shell.
#include "ui/classic/framework/editor.h"

#include "app/app.h"
#include "platform/clipboard.h"
#include "ui/classic/masters/master_form.h"
#include "util/text.h"
#include "util/utf16.h"

namespace {

// Turns key presses into edits, commits, focus moves and list steps for the focused cell. A key is
// offered to the subclass first, then handled as a character if it carries one, otherwise by its
// key code; a false result passes it on. Typing and pasting meet in one insertion step that
// replaces fresh text or inserts at the caret, where -1 means the end. Caret moves and deletions
// treat a surrogate pair as one character.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// Only a to z change; accented letters pass through as they are.
char16_t to_capital(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

// A position between the two halves of a character outside the basic plane.
bool splits_pair(const std::u16string& text, int pos) {
    // In an "a" followed by one surrogate pair, position 2 splits the pair while 1 and 3 do not.
    return pos > 0 && pos < int(text.size()) && text[size_t(pos - 1)] >= 0xD800 && text[size_t(pos - 1)] <= 0xDBFF &&
           text[size_t(pos)] >= 0xDC00 && text[size_t(pos)] <= 0xDFFF;
}

// Caret clamped into the text; -1 stands for the end.
int clamped_caret(int caret, const std::u16string& text) {
    int len = int(text.size());
    // For a length of 3, both -1 and 7 give 3, and 2 stays 2.
    return (caret < 0 || caret > len) ? len : caret;
}

}  // namespace

void copy_to_clipboard(const std::string& text) {
    try {
        plat::set_clipboard_text(text);
    } catch (...) {
        // clipboard failures are silent
    }
}

void Editor::highlight_first_plain() {
    // Row 0 remains the choice when the list holds nothing but headers and Create rows.
    list_highlight = 0;
    if (!focused_pick()) return;
    std::vector<Opt> rows = list_rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].header && !is_create_row(rows[r])) {
            list_highlight = int(r);
            return;
        }
    }
}

// Typed or pasted text: a fresh text is replaced, otherwise it goes in at the caret.
void Editor::type_text(const std::u16string& text) {
    if (fresh) {
        fresh = false;
        caret = -1;
        edit = text;
    } else {
        int p = clamped_caret(caret, edit);
        edit.insert(size_t(p), text);
        // An explicit caret moves past the insertion: XY put into abcd at 1 gives aXYbcd with the
        // caret at 3. A caret of -1 needs no update.
        if (caret != -1) caret = p + int(text.size());
    }
    list_highlight = 0;
    list_moved = false;
    highlight_first_plain();
}

void Editor::highlight_step(int step) {
    std::vector<Opt> rows = list_rows();
    int n = int(rows.size());
    if (n == 0) return;
    int i = list_highlight + step;
    // Steps stop at the ends instead of wrapping: from row 5 of 12, +10 lands on row 11.
    if (i >= n - 1) {
        i = n - 1;
    } else if (i <= 0) {
        i = 0;
    } else {
        // Headers are passed over in the direction of travel, so a step onto header row 3 from row
        // 2 ends on row 4 if that is no header.
        int dir = step < 0 ? -1 : 1;
        while (rows[size_t(i)].header && i > 0 && i < n - 1) i += dir;
    }
    // A header at the very top is never left highlighted while another row exists.
    if (i == 0 && rows[0].header && n > 1) i = 1;
    list_highlight = i;
    list_moved = true;
}

bool Editor::copy() {
    Cell* c = focused_cell();
    if (!c) return false;
    // A masked value (a password) never leaves the form.
    if (c->masked) return true;
    std::string text = u16_to_utf8(edit);
    // With nothing typed on a pick list, the highlighted row is what gets copied, provided it is a
    // plain row. If the text is still empty, the stored value is used.
    if (focused_pick() && (fresh || edit.empty())) {
        std::vector<Opt> rows = list_rows();
        if (list_highlight >= 0 && list_highlight < int(rows.size()) && is_plain_row(rows[size_t(list_highlight)]))
            text = rows[size_t(list_highlight)].label;
    }
    if (text.empty() && c->get) text = c->get();
    copy_to_clipboard(text);
    if (!text.empty()) app->status("Copied: " + text, false);
    return true;
}

bool Editor::paste() {
    Cell* c = focused_cell();
    if (!c || c->kind == CELL_YESNO || c->kind == CELL_DISPLAY) return false;
    std::string clip;
    try {
        clip = plat::clipboard_text();
    } catch (...) {
        // An unreadable clipboard leaves the field alone, yet the key counts as handled.
        return true;
    }
    // A clipboard that begins with a line break is cut to nothing, so the field keeps its text.
    size_t cut = clip.find_first_of("\r\n");
    if (cut != std::string::npos) clip.resize(cut);
    if (clip.empty()) return true;
    std::u16string text = utf8_to_u16(clip);
    // One line of at most kPasteLimit characters: a huge clipboard never floods a field.
    if (text.size() > kPasteLimit) {
        size_t n = kPasteLimit;
        // If the last unit kept would be the first half of a pair, the cut falls at 4095 units
        // instead of 4096.
        if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;  // keep a surrogate pair whole
        text.resize(n);
    }
    if (c->caps)
        for (auto& ch : text) ch = to_capital(ch);
    type_text(text);
    return true;
}

bool Editor::key(const Key& k) {
    if (extra_key(k)) return true;
    // The focused id may name no cell, so the cells are rebuilt and the first that takes focus is
    // chosen. There may be none, hence the null checks on c below.
    if (!focused_cell()) {
        relayout();
        focus_first();
    }
    Cell* c = focused_cell();

    if (k.ch != 0) {
        if (!c) return false;
        // Typing on a display cell is swallowed and does not reach the shell.
        if (c->kind == CELL_DISPLAY) return true;
        if (c->kind == CELL_YESNO) {
            char16_t ch = k.ch;
            if (ch == u'y' || ch == u'Y' || ch == u'n' || ch == u'N') {
                edit = (ch == u'y' || ch == u'Y') ? u"Yes" : u"No";
                // Marks the answer as entered by the user before it is committed.
                fresh = false;
                commit(true);
            }
            return true;
        }
        char16_t ch = c->caps ? to_capital(k.ch) : k.ch;
        type_text(std::u16string(1, ch));
        return true;
    }

    const bool editable = c && c->kind != CELL_YESNO && c->kind != CELL_DISPLAY;
    const int len = int(edit.size());

    switch (k.vk) {
    case 'A':
        if (!k.ctrl || k.alt) return false;
        // Untouched text needs no commit, except on a Yes/No cell, which is committed even when
        // fresh. A failed commit stops the form from being accepted.
        if (c && (!fresh || c->kind == CELL_YESNO)) {
            if (!commit(false)) return true;
        }
        {
            // The destructor clears accepting however the block is left, also when accept throws.
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{accepting};
            accepting = true;
            accept();
        }
        return true;
    case 'Q':
        if (!k.ctrl || k.alt) return false;
        app->pop();
        return true;
    case VK_ESCAPE:
        if (!plain(k)) return false;
        // With 100 stored and 120 typed, the first Esc brings back 100 and the second goes to
        // escape. Text retyped to equal the stored value counts as no edit.
        if (c && !fresh && c->get && u16_to_utf8(edit) != c->get())
            focus(c->id);  // undo the edit; the form stays
        else
            escape();
        return true;
    case VK_RETURN:
        if (k.alt) return false;
        if (!k.ctrl) {
            commit(true);
            return true;
        }
        if (!c) return false;
        {
            std::string name;
            if (!c->create_kind.empty()) {
                // The stored value is the starting point, and a highlighted plain row replaces it
                // on a pick list. A blank name opens nothing, though the key is still taken.
                name = c->get ? c->get() : std::string();
                if (focused_pick()) {
                    std::vector<Opt> rows = list_rows();
                    if (list_highlight >= 0 && list_highlight < int(rows.size()) &&
                        is_plain_row(rows[size_t(list_highlight)]))
                        name = opt_stored(rows[size_t(list_highlight)]);
                }
                if (!trim(name).empty()) open_master_by_name(*app, c->create_kind, name);
            }
        }
        return true;
    case VK_TAB:
        // Going back does not commit: focusing the previous cell loads its own value over the
        // typed text. Tested before the modifiers, so Ctrl+Shift+Tab goes back as well.
        if (k.shift) {
            move(-1);
            return true;
        }
        if (!plain(k)) return false;
        commit(true);
        return true;
    case VK_UP:
        if (!plain(k)) return false;
        if (focused_pick())
            highlight_step(-1);
        else
            move(-1);
        return true;
    case VK_DOWN:
        if (!plain(k)) return false;
        // Outside a pick list, Down stores the text first and stays put if the commit fails,
        // whereas Up moves without storing.
        if (focused_pick())
            highlight_step(+1);
        else if (commit(false))
            move(+1);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (!plain(k)) return false;
        // Ten rows at a time; on a cell without a list the key is taken and does nothing.
        if (focused_pick()) highlight_step(k.vk == VK_PRIOR ? -10 : +10);
        return true;
    case 'C':
        if (k.alt && !k.ctrl) {
            if (!c) return false;
            if (!c->create_kind.empty()) {
                // The callback keeps the id and not the cell pointer, because the cells may be
                // rebuilt before the new master is done.
                std::string id = c->id;
                create_master(c->create_kind, [this, id](const std::string& name) { created_from_key(id, name); });
                return true;
            }
            if (c->kind == CELL_NUMBER || c->kind == CELL_AMOUNT) {
                // The calculator starts from typed text only; a stored value that was not edited
                // is not carried over.
                app->open_calc(this, c->id, fresh ? std::string() : u16_to_utf8(edit));
                return true;
            }
            return false;
        }
        if (k.ctrl && !k.alt) return copy();
        return false;
    case VK_INSERT:
        if (k.alt) return false;
        if (k.shift) return paste();  // Shift+Insert, Ctrl+Shift+Insert
        if (k.ctrl) return copy();
        return false;
    case 'V':
        if (!k.ctrl || k.alt) return false;
        return paste();
    case VK_HOME:
        if (!plain(k) || !editable) return false;
        // Placing the caret ends the fresh state, so the next character is inserted instead of
        // replacing the value.
        fresh = false;
        caret = 0;
        return true;
    case VK_END:
        if (!plain(k) || !editable) return false;
        fresh = false;
        caret = -1;
        return true;
    case VK_LEFT:
        if (!plain(k) || !editable || fresh || edit.empty()) return false;
        // From the end of abc the caret goes to 2. If it lands inside a pair, it steps once more
        // to the front of it.
        caret = (caret == -1) ? len - 1 : std::max(std::min(caret, len) - 1, 0);
        if (splits_pair(edit, caret)) --caret;
        return true;
    case VK_RIGHT:
        if (!plain(k) || !editable || fresh || edit.empty()) return false;
        if (caret != -1) {
            caret = std::min(caret, len) + 1;
            if (splits_pair(edit, caret)) ++caret;
            // Reaching the end turns the caret back into -1, so later typing appends.
            if (caret >= len) caret = -1;
        }
        return true;
    case VK_BACK:
        if (!plain(k)) return false;
        // With nothing typed to erase, Backspace goes to the previous cell and leaves the stored
        // value untouched.
        if (edit.empty() || fresh) {
            move(-1);
            return true;
        }
        {
            int p = clamped_caret(caret, edit);
            if (p >= 1) {
                // The unit before the caret is p - 1; if that position splits a pair, both halves
                // go and the caret drops by two.
                int n = splits_pair(edit, p - 1) ? 2 : 1;  // a whole character
                edit.erase(size_t(p - n), size_t(n));
                if (caret != -1) caret = p - n;
            }
        }
        list_highlight = 0;
        list_moved = false;
        return true;
    case VK_DELETE:
        if (!plain(k)) return false;
        // At the end of the text, or on a fresh value, Delete empties the whole field. Clearing
        // fresh makes the emptiness count as typed, so Ctrl+A commits it.
        if (caret == -1 || caret >= len || fresh) {
            edit.clear();
            fresh = false;
            caret = -1;
        } else {
            // Position caret + 1 splits a pair exactly when the character after the caret takes
            // two units.
            edit.erase(size_t(caret), splits_pair(edit, caret + 1) ? 2 : 1);
            // Once nothing follows the caret it becomes -1, and a further Delete clears the field.
            if (caret >= int(edit.size())) caret = -1;
        }
        list_moved = false;
        highlight_first_plain();
        return true;
    default:
        return false;
    }
}
