// The shell's own forms (backup, restore, the data folder) described as data.
// The installed screens show them (ShellScreens::make_form), since the shell is
// built below the screen libraries and cannot name them. A form's accept action
// gets the values as typed and raises the message the form shows when it
// refuses them.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class App;
class Screen;

// Field kinds, numbered as the Classic form cells are.
enum : uint32_t {
    kFieldText = 0,
    kFieldYesNo = 4,    // "Yes" or "No"
    kFieldList = 5,     // one of the listed choices only
    kFieldDisplay = 7,  // shown only
};

struct ShellField {
    std::string key{};  // the value-map key
    std::string label{};
    uint32_t kind = kFieldText;
    int width = 260;  // of the value, in units
    std::function<std::vector<std::string>()> list{};  // list fields: the choices, asked each time it opens
    std::string list_title{};
};

struct ShellForm {
    std::string title;
    std::vector<ShellField> fields;  // in the order shown
    std::map<std::string, std::string> values;
    // Runs on accepting; raises the message to show on the form, which then stays open.
    std::function<void(const std::map<std::string, std::string>& values)> accept;
    // Asked before the accept action runs from Enter past the last field; empty: never asked.
    std::string confirm_text = "Accept?";
    std::vector<std::string> notes;  // lines under the fields
    bool popup = false;
    int panel_width = 0;  // units; 0 is the framework's default
};

// Builds the form's screen with the installed screens and pushes it.
void push_form(App& app, ShellForm form);
