// Small helpers of everything that writes a file for the user or prints the
// company's name: writing a file whole, the time stamp and safe name of
// exported files, opening a file with its program, and the name printed on
// documents. The escapes and number formats of the files live in util/file_text.h.
#pragma once
#include <string>
#include <string_view>

#include "util/file_text.h"

class Books;

// Writes the bytes to path, making missing folders first. The bytes go to a
// temporary file beside it, which replaces path only when every byte and the
// close succeeded; otherwise it is removed and "Cannot write " + path +
// " (is it open in another program?)" is raised, the old file left as it was.
void write_file_utf8(const std::string& path, const std::string& bytes);

// Writes the bytes as a new file: path itself when no file has that name,
// else the first free name with "-2", "-3" ... before the extension. An
// existing file is never replaced. Returns the name written; raises as
// write_file_utf8 does.
std::string write_new_file(const std::string& path, const std::string& bytes);

// A file written a piece at a time: under a temporary name beside path (temporary_name,
// which start-up removes once its process has ended), renamed to path by commit once whole.
// Never committed, it is removed when this goes, and a file already at path stays as it
// was. Failures raise "Cannot write " + path + " (is it open in another program?)".
class PartFile {
public:
    explicit PartFile(std::string path);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    void put(const std::string& bytes);
    // Sends what was put so far to the disk, so that commit's own sync has little left.
    void sync();
    void commit();
    // As commit, but the file takes write_new_file's name: path, else the first free name
    // with "-2", "-3" ...; a file already there is never replaced. Returns the name.
    std::string commit_new();
    // The temporary file, for a writer that writes it itself.
    const std::string& temp() const { return m_temp; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
    bool m_committed = false;
};

// The local date and time now as "%Y%m%d-%H%M%S".
std::string file_time_stamp();

// Every byte that is not an ASCII letter, digit or "-" made "_".
std::string safe_file_name(std::string_view text);

// Opens the file with the program the desktop associates with its type.
void shell_open(const std::string& path);

// The company's mailing name as stored when it is not blank, else its name.
std::string company_print_name(const Books& books);
