// What the end-to-end tests of the Excel import share: workbooks written by openpyxl
// from CSV text, and the books of a company file as text to compare.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

namespace exceltest {

// A workbook written by openpyxl from CSV text, every cell a text as typed.
inline std::string openpyxl_book(const kit::TempDir& dir, const std::string& name, const std::string& csv)
{
    const std::string csv_path = dir.file(name + ".csv");
    kit::write_file(csv_path, csv);
    const std::string path = dir.file(name);
    std::string out;
    EXPECT_EQ(kit::run_tool("/usr/bin/python3 -c \"import csv,sys,openpyxl; wb=openpyxl.Workbook(write_only=True); "
                            "ws=wb.create_sheet(); [ws.append(r) for r in csv.reader(open(sys.argv[1]))]; "
                            "wb.save(sys.argv[2])\" '" +
                                csv_path + "' '" + path + "'",
                            &out),
              0)
        << out;
    std::filesystem::remove(csv_path);
    return path;
}

// The books as text, without the users' last login times.
inline std::string books_dump(const std::string& db)
{
    std::string out, kept;
    kit::run_tool("sqlite3 '" + db + "' .dump", &out);
    size_t from = 0;
    for (size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1) {
        const std::string line = out.substr(from, nl - from + 1);
        if (line.rfind("INSERT INTO app_users", 0) != 0) kept += line;
    }
    return kept;
}

}
