// A company's life outside the open `Books`: the list of companies in a data folder
// and the creation of a new company folder with its books.db. (Opening is
// `Books::open`; altering the particulars is `Books::alter_company`.)
#pragma once
#include "core/books.h"

#include <string>
#include <vector>

// Every entry of the data folder holding a readable books.db, sorted by name without
// regard to ASCII case. A company that cannot be read is left out; only a failure of
// the folder walk itself raises.
std::vector<CompanyInfo> list_companies(const std::string& data_folder);

// The order of the company list: names compared after ASCII lower-casing.
bool company_less(const CompanyInfo& a, const CompanyInfo& b);

// Creates company `number` (0: the first free number from 10000) under the data folder
// with the default chart, the tax ledgers and `info`'s particulars; returns the path of
// its books.db, which `info.path` also receives. A failure leaves no company behind.
std::string create_books(const std::string& data_folder, CompanyInfo& info, int number);
