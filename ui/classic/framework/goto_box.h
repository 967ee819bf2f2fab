// GoTo: the Classic go-to box. One list-only field whose pick list holds
// reports, account books, vouchers, masters and company tasks (by mode);
// typing narrows the list and Enter opens what was chosen (GoTo::go). The
// box closes before what it opens is pushed, so that screen comes over the
// one that was below the box.
//
//   mode       title                   list                          look
//   goto       Go To                   everything                    full page
//   voucher    Change Voucher Type     active voucher types          pop-up
//   display    Display More Reports    reports and account books     full page
//   create     Master Creation         master kinds                  full page
//   alter      Master Alteration       master kinds                  full page
//   pick       the picker's            the picker's (pickers.h)      pop-up
#pragma once
#include <string>
#include <vector>

#include "ui/classic/framework/editor.h"

class GoTo : public Editor {
public:
    explicit GoTo(std::string box_mode) : mode(std::move(box_mode)) {}

    std::string mode;
    std::string choice; // the field's value: the name chosen

    std::string title() const override;
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    bool is_popup() const override;
    void layout(std::vector<Cell>& cells) override;
    void accept() override {}

    // The box's own list for its mode.
    std::vector<Opt> box_list();

    // Opens what `name` means in `mode`; an empty name does nothing.
    static void go(App& app, const std::string& mode, const std::string& name);

protected:
    // The one field, id "v", over `choice`.
    Cell field(const std::string& label, std::function<std::vector<Opt>()> list, const std::string& list_title);
};
