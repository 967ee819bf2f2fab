// Between a menu row and the voucher screen: reopening the voucher type last
// saved in a group, and choosing an active voucher type of one base type
// (refused while the company feature that base needs is off).
#pragma once
#include <functional>
#include <string>
#include <vector>

class App;

// The voucher screen of the type last saved in `group` ("acc" or "inv"), or
// open_vtype for `base` without a callback.
void open_voucher_entry(App& app, const std::string& group, const std::string& base);
// One active voucher type of `base`: opened at once (or handed to `done`),
// or, with a callback and several types, chosen from a list.
void open_vtype(App& app, const std::string& base, std::function<void(const std::string&)> done);

// The active types of `base` in launch order: the type named like the base
// first, then the others in byte order.
std::vector<std::string> launch_order(std::vector<std::string> names, const std::string& base);
// The refusal for a base whose feature is off; empty when the base may be used.
std::string vtype_gate_message(App& app, const std::string& base);
