// FIXME: the least of the company's print settings that page sizes and the
// printer form read, until the print settings (their option table, forms
// and the other lookups) are built here under the same names.
#pragma once
#include <string>

class Books;

// The stored "prt." + key of the company when not empty, else the option's
// default ("A4" for paper, "Portrait" for rpt_orient), else "".
std::string print_setting(Books& books, const std::string& key);
