// Voucher numbers: the next automatic number of a voucher type (with a small cache so a
// run of entries does not rescan the table, and the highest serial of each type kept in the
// company file so a new process does not either), the renumbering of a type's saved vouchers
// in a new prefix, width and suffix, and the one-line title of a voucher used in history.
// Renumbering keeps each voucher's serial number, so references to it stay meaningful.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class Books;
class Db;

// The serial number inside a voucher number: the prefix and suffix are removed when present,
// and what is left must be digits only. -1 when it is not (or is empty, or too large).
int64_t number_part(const std::string& number, const std::string& prefix, const std::string& suffix);

// prefix + n zero-padded to the width (clamped to 0..9) + suffix.
std::string format_voucher_number(const std::string& prefix, int64_t n, int width,
                                  const std::string& suffix);

// Whether the saver gives a new voucher of a type so numbered its number when it has none.
bool automatic_numbering(const std::string& numbering);

// The next automatic number of a type: empty for a missing type or numbering "None".
// It follows the highest serial found (at least start - 1), so gaps are not refilled.
std::string next_voucher_number(Books& books, int64_t vtype_id);

// The count the number cache is keyed on: rows this connection wrote to the vouchers and
// their types, and the commits of other connections it has seen. Its own other writes (the
// working date, a setting, a master) leave every cached number true.
int64_t number_changes(Books& books);

// The table of the highest serial of each voucher type (`number_tops`) and the triggers that
// keep it true under any writer: a row is forgotten when the voucher holding the serial is
// deleted, or when a voucher of the type changes its number or type. Made on opening when
// missing; a file that lacked a trigger has every row forgotten.
void install_number_tops(Db& db);

// What the delete trigger does for each voucher, for the vouchers whose ids the table `ids`
// (a column `id`) holds, deleted with the triggers off (core/kept_bulk.h). Call after the
// deletion.
void forget_number_tops_of(Db& db, std::string_view ids);

// Called by the voucher saver after a new voucher's savepoint is released. Every cache entry
// that was true when the save began (`changes_before`, `number_changes` read before the
// save wrote anything) stays true: the saved type's entry takes the new serial and
// id, the other types' entries are untouched by a voucher of another type.
void note_saved_number(Books& books, int64_t vtype_id, const std::string& number,
                       int64_t changes_before, int64_t new_id);

// Rewrites the numbers of every voucher of the type in the type's current prefix, width and
// suffix, keeping each serial number found between the old prefix and suffix (the old width
// is taken for the caller's convenience; serials are read whatever their padding). The bills
// each voucher raised under its number, the bills settled against them, and the order and
// note numbers that point to it follow the new number. The whole mapping is worked out first;
// when two vouchers would end with the same number, or a renamed bill would take the name of
// another bill of its ledger, nothing is changed and the error says which. Checks
// "alter_vouchers". Returns how many vouchers got a new number.
int renumber_vouchers(Books& books, int64_t vtype_id, const std::string& old_prefix,
                      const std::string& old_suffix, int old_width);

// "Sales No. 12  1-Apr-26  Vora Durod"; empty when the voucher does not exist.
std::string voucher_title(Books& books, int64_t voucher_id);
