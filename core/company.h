// A company's life outside the open `Books`: the list of companies in a data folder
// and the creation of a new company folder with its books.db. (Opening is
// `Books::open`; altering the particulars is `Books::alter_company`.)
#pragma once
#include "core/books.h"

#include <string>
#include <vector>

// An entry of the data folder that holds a books.db but is not listed, and why.
struct SkippedCompany {
    std::string entry;   // the entry's name in the data folder
    std::string reason;  // in the system's own words, e.g. "books.db is a link"
};

// Every plain numbered folder right under the data folder whose plain books.db reads as a
// company of ours, sorted by name without regard to ASCII case. The files are read on a
// connection that changes nothing and runs nothing of theirs (read-only, defensive, schema
// untrusted, bounded in time and value size, plain tables of ours only). An entry holding
// a books.db that is not listed goes to `skipped` with its reason; a folder left with only
// the files of a creation or restore that was cut short is cleared. Only a failure of the
// folder walk itself raises.
std::vector<CompanyInfo> list_companies(const std::string& data_folder, std::vector<SkippedCompany>* skipped);
std::vector<CompanyInfo> list_companies(const std::string& data_folder);

// The order of the company list: names compared after ASCII lower-casing.
bool company_less(const CompanyInfo& a, const CompanyInfo& b);

// Creates company `number` (0: the first free number from 10000) under the data folder
// with the default chart, the tax ledgers and `info`'s particulars; returns the path of
// its books.db, which `info.path` also receives. A failure leaves no company behind.
std::string create_books(const std::string& data_folder, CompanyInfo& info, int number);
