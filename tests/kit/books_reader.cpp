/*
 * Runs SQL on a database file through SQLite's C interface and flattens the answers into strings a
 * test can compare.
 */
#include "tests/kit/books_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace kit {

namespace {

std::string column(sqlite3_stmt* st, int c)
{
    // SQLite gives a null pointer for SQL NULL, so NULL and empty text both read as "".
    const unsigned char* t = sqlite3_column_text(st, c);
    return t ? reinterpret_cast<const char*>(t) : "";
}

}

BooksReader::BooksReader(const std::string& path)
{
    // A failed open marks the running test as failed but throws nothing, so construction still
    // completes.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) ADD_FAILURE() << path;
}

BooksReader::~BooksReader() { sqlite3_close(m_db); }

std::string BooksReader::text(const std::string& sql, const std::string& arg)
{
    sqlite3_stmt* st = nullptr;
    // This stays the answer when the statement doesn't compile, as well as when it yields no row.
    std::string out = "<none>";
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        if (!arg.empty()) sqlite3_bind_text(st, 1, arg.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) out = column(st, 0);
    }
    sqlite3_finalize(st);
    return out;
}

std::string BooksReader::rows(const std::string& sql, const std::string& col_sep, const std::string& row_sep)
{
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return "<bad sql>";
    }
    bool first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!first) out += row_sep;
        first = false;
        // With the default separators, rows (1, a) and (2, NULL) give "1|a;2|".
        for (int c = 0; c < sqlite3_column_count(st); ++c) out += (c ? col_sep : "") + column(st, c);
    }
    sqlite3_finalize(st);
    return out;
}

}
