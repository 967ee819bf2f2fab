// A report's file written as the report is read a piece at a time (reports/report_pages.h),
// so no more than a piece of it is ever held: the CSV, HTML and Excel files piece by piece,
// the PDF a page at a time on a PDF document that keeps nothing of the pages it has ended.
// The file is written under a temporary name and takes its name at commit; dropped before,
// it leaves nothing, and a file already at that name stays as it was.
#pragma once
#include <memory>
#include <string>

#include "reports/report.h"

class Books;
class PartFile;
class ReportDrawing;
class GdiPage;
namespace plat { class PageCanvas; }

// The extension of a file of the export form's format: ".pdf", ".html", ".xls", ".xml", else ".csv".
std::string report_file_extension(const std::string& fmt);

class ReportFileStream {
public:
    // A file at path in the format ("PDF", "HTML", "Excel (.xls)", "XML (Excel 2003)", any
    // other CSV). Raises "Cannot write " + path ... when it cannot be made.
    ReportFileStream(Books& books, const std::string& path, const std::string& fmt);
    ~ReportFileStream();
    ReportFileStream(const ReportFileStream&) = delete;
    ReportFileStream& operator=(const ReportFileStream&) = delete;

    void piece(const RTable& piece, bool first, bool last);
    // Once the last piece is in: the file takes its name.
    void commit();

private:
    Books& m_books;
    std::string m_fmt;
    std::unique_ptr<PartFile> m_file;
    std::unique_ptr<plat::PageCanvas> m_document;
    std::unique_ptr<GdiPage> m_page;
    std::unique_ptr<ReportDrawing> m_drawing;
    std::string m_text; // a piece's text for the file
};
