// The two pickers built on the go-to box: PickOne picks one master of a kind
// and hands its id to the caller; TypePick picks a voucher type from a list
// of names and hands the name over. Both close before calling back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/classic/framework/goto_box.h"

class Books;

class PickOne : public GoTo {
public:
    PickOne() : GoTo("pick") {}

    std::string kind;       // "ledger", "group", "item", "cc", "employee", "unit", ...
    std::string pick_title; // "Select " + the kind's word
    std::function<void(int64_t id)> picked;

    std::string title() const override { return pick_title; }
    void layout(std::vector<Cell>& cells) override;
    bool key(const Key& k) override;

    // The id of the master of `kind` named `name` in the open company; 0 for
    // none. A stock category that does not exist yet is created.
    static int64_t lookup(App& app, const std::string& kind, const std::string& name);
};

class TypePick : public GoTo {
public:
    TypePick() : GoTo("pick") {}

    std::vector<std::string> names;
    std::function<void(const std::string& name)> picked;

    std::string title() const override { return "Select Voucher Type"; }
    void layout(std::vector<Cell>& cells) override;
    bool key(const Key& k) override;
};
