// A company file read with SQLite directly and read-only, as another program
// would read it: what the real program wrote, not what it believes it wrote.
#pragma once
#include <string>

struct sqlite3;

namespace kit {

class BooksReader {
public:
    explicit BooksReader(const std::string& path);
    ~BooksReader();
    BooksReader(const BooksReader&) = delete;
    BooksReader& operator=(const BooksReader&) = delete;

    // The first column of the first row ("<none>" when no row); arg binds to ?1 when given.
    std::string text(const std::string& sql, const std::string& arg = {});
    // Every row, columns joined by col_sep and rows by row_sep ("<bad sql>" when it fails).
    std::string rows(const std::string& sql, const std::string& col_sep = "|", const std::string& row_sep = ";");
    std::string meta(const std::string& key) { return text("SELECT v FROM meta WHERE k=?", key); }

private:
    sqlite3* m_db = nullptr;
};

}
