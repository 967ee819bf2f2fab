// Report files written piece by piece.
#include "print/report_stream.h"

#include <stdexcept>

#include "platform/page_canvas.h"
#include "print/device_page.h"
#include "print/output.h"
#include "print/paper.h"
#include "print/printing.h"
#include "print/report_files.h"
#include "print/report_layout.h"
#include "reports/csv.h"

namespace {

bool begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}

std::string report_file_extension(const std::string& fmt)
{
    if (fmt == "PDF") return ".pdf";
    if (fmt == "HTML") return ".html";
    if (begins(fmt, "Excel")) return ".xls";
    if (begins(fmt, "XML")) return ".xml";
    return ".csv";
}

ReportFileStream::ReportFileStream(Books& books, const std::string& path, const std::string& fmt)
    : m_books(books), m_fmt(fmt), m_file(std::make_unique<PartFile>(path))
{
    if (m_fmt != "PDF") return;
    // The paper of the print settings, as a report's PDF file has it; drawn in the printer's
    // units, so text lands where it would on paper.
    GdiPage sized(nullptr, 1, 1, 0, 0);
    page_size(sized, books, true);
    m_document = plat::PageCanvas::document(m_file->temp(), sized.width, sized.height, kPrinterDpi);
    if (!m_document || !m_document->ok()) throw std::runtime_error("Cannot write " + path);
    m_page = std::make_unique<GdiPage>(m_document.get(), kPrinterDpi / 72.0, kPrinterDpi / 72.0, 0, 0);
    m_page->fixed_size = true;
    m_page->width = sized.width;
    m_page->height = sized.height;
    m_drawing = std::make_unique<ReportDrawing>(*m_page, books);
}

ReportFileStream::~ReportFileStream()
{
    // An unfinished document is closed before its temporary file goes.
    m_drawing.reset();
    m_page.reset();
    m_document.reset();
}

void ReportFileStream::piece(const RTable& piece, bool first, bool last)
{
    if (m_drawing) {
        m_drawing->piece(piece, first, last);
        if (!m_document->ok()) throw std::runtime_error("Cannot write " + m_file->path());
        return;
    }
    // One buffer for every piece's text: it keeps its room from piece to piece.
    std::string& out = m_text;
    out.clear();
    if (m_fmt == "HTML")
        report_html_piece(out, m_books, piece, first, last);
    else if (begins(m_fmt, "Excel") || begins(m_fmt, "XML"))
        report_xml_2003_piece(out, m_books, piece, first, last);
    else {
        if (first) out = "\xEF\xBB\xBF";
        csv_piece(out, piece, first, last);
    }
    m_file->put(out);
}

void ReportFileStream::commit()
{
    if (m_document) {
        m_drawing.reset();
        m_page.reset();
        const bool written = m_document->finish();
        m_document.reset();
        if (!written) throw std::runtime_error("Cannot write " + m_file->path() + " (is it open in another program?)");
    }
    m_file->commit();
}
