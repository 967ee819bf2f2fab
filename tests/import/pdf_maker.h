// Small PDF files made in the tests: numbered object bodies joined with a
// correct cross-reference table, so each test states only the objects it is about.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pdftest {

// Object 1 is the catalog unless the caller says otherwise; bodies are the text
// between "N 0 obj" and "endobj".
inline std::string make_pdf(const std::map<int, std::string>& bodies, const std::string& trailer_extra = "",
                            int root = 1)
{
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    int size = bodies.empty() ? 1 : bodies.rbegin()->first + 1;
    std::vector<long> offsets(size, 0);
    for (const auto& [num, body] : bodies) {
        offsets[num] = static_cast<long>(out.size());
        out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    long xref = static_cast<long>(out.size());
    out += "xref\n0 " + std::to_string(size) + "\n";
    char line[32];
    for (int i = 0; i < size; ++i) {
        if (offsets[i]) std::snprintf(line, sizeof line, "%010ld 00000 n \n", offsets[i]);
        else std::snprintf(line, sizeof line, "%010d 65535 f \n", 0);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) + " 0 R " + trailer_extra +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// A stream object body with its /Length.
inline std::string stream_body(const std::string& data, const std::string& dict_extra = "")
{
    return "<< /Length " + std::to_string(data.size()) + " " + dict_extra + " >>\nstream\n" + data + "\nendstream";
}

// A one-page file: content shown with font F1 (a simple font with no widths
// that names no standard font, so each glyph advances half the font size),
// page size given as a media box.
inline std::string one_page(const std::string& content, const std::string& media_box = "[0 0 595 842]",
                            const std::string& font = "<< /Type /Font /Subtype /Type1 /BaseFont /PlainSans >>")
{
    return make_pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox " + media_box +
                " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"},
        {4, stream_body(content)},
        {5, font},
    });
}

}
