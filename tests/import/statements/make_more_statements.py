#!/usr/bin/env python3
"""Writes more producer statements of tests/data/statements, each beside a CSV
of what every row really is (the columns of make_producer_statements.py):

  ps_passbook   a passbook printed in Courier in fixed columns by enscript and
                Ghostscript's ps2pdf: the narration cut every 30 characters
                (inside words too), the cheque column (cheque numbers only)
                one blank to its right, the heading and a dash rule repeated
                on every page, a dash rule under the last row
  fop_boi       Apache FOP (XSL-FO): "Txn Date / Value Date" with the value
                date under the date in the same cell, justified narrations in
                a narrow cell with the cheque number a few points after them,
                a rule of dashes under the last row
  js_union      jsPDF with its autotable plugin: a two-line heading ("Tran"
                over "Type") repeated on every page, a Tran Type column (TFR,
                CLG, CASH) right of the narration, "INR" drawn apart before
                every amount, UPI party names cut across lines
  pdfbox_sbi    Apache PDFBox drawing each field on its own in Liberation Mono
                (a composite font): narrations cut every 30 characters, the
                reference one blank to the right, "Cheque No." alone on the
                heading's second line on every page
  xe_hdfc       XeLaTeX's longtable in an OpenType font (Nimbus Sans):
                narrations justified in a 108 pt cell, the reference a few
                points after a full line
  gs_fop_boi    fop_boi's layout (other rows, dates as "01 Apr 2026", the value
                date under the date) re-distilled by Ghostscript, fonts embedded

Run once from the repository's root (needs enscript, ghostscript, fop,
libpdfbox2-java with a JDK, fonts-liberation2, texlive-xetex with
texlive-latex-recommended, and node with the npm packages jspdf and
jspdf-autotable on NODE_PATH):

  python3 tests/import/statements/make_more_statements.py tests/data/statements

A Tran Type is kept after the narration as " / TFR" in the truth, as the
reader keeps a second text column.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_producer_statements import esc, indian, make_rows, money, run, tex, typeset, write_truth  # noqa: E402


def cut(text, width):
    return [text[i:i + width] for i in range(0, len(text), width)] or [""]


def ps_passbook(out, tmp):
    rows, opening = make_rows(130, 971)
    # The cheque column holds cheque numbers only.
    rows = [(d, v, n, r if n.startswith("CHQ") else "", a, b) for d, v, n, r, a, b in rows]
    head = "%-10s  %-30s %-16s%15s%15s%16s" % ("Date", "Narration", "Chq.No.", "Withdrawal", "Deposit", "Balance")
    rule = "-" * len(head)
    top = ["INDIAN OVERSEAS BANK                       PASSBOOK", "A/c No : 118201000012345   IFSC : IOBA0001182",
           "Opening balance : %s" % indian(opening), ""]
    pages, lines = [], top + [head, rule]
    per_page = 72
    for day, value, narration, ref, amount, balance in rows:
        parts = cut(narration, 30)
        if len(lines) + len(parts) > per_page:
            pages.append(lines)
            lines = [head, rule]
        w, d, b = money(amount, balance)
        lines.append("%-10s  %-30s %-16s%15s%15s%16s" % (day.strftime("%d-%m-%Y"), parts[0], ref, w, d, b))
        for p in parts[1:]:
            lines.append("%-10s  %s" % ("", p))
    lines.append(rule)
    pages.append(lines)
    src = os.path.join(tmp, "passbook.txt")
    open(src, "w").write("\f".join("\n".join(p) + "\n" for p in pages))
    ps = os.path.join(tmp, "passbook.ps")
    subprocess.run(["enscript", "-q", "-B", "-f", "Courier7.4", "--margins=36:36:30:30", "-o", ps, src], check=True)
    subprocess.run(["ps2pdf", "-sPAPERSIZE=a4", ps, os.path.join(out, "ps_passbook.pdf")], check=True)
    write_truth(os.path.join(out, "ps_passbook.csv"), rows, opening)


def fo_table(rows, opening, bank, date_format):
    cell = "padding-left='1pt' padding-right='1pt' padding-top='1pt' padding-bottom='1pt'"
    fo = ("<?xml version='1.0' encoding='utf-8'?>"
          "<fo:root xmlns:fo='http://www.w3.org/1999/XSL/Format' font-family='Helvetica' font-size='7pt'>"
          "<fo:layout-master-set><fo:simple-page-master master-name='A4' page-height='297mm' page-width='210mm' "
          "margin='12mm'><fo:region-body/></fo:simple-page-master></fo:layout-master-set>"
          "<fo:page-sequence master-reference='A4'><fo:flow flow-name='xsl-region-body'>"
          "<fo:block font-size='10pt' font-weight='bold'>%s</fo:block>"
          "<fo:block>Account No : 802310110004567  IFSC : BKID0008023  Opening balance : %s</fo:block>"
          "<fo:block space-after='4pt'>Statement of account from 01-04-2026</fo:block>"
          "<fo:table table-layout='fixed' width='186mm'>" % (bank, indian(opening)))
    widths = ["44pt", "108pt", "62pt", "62pt", "62pt", "68pt"]
    fo += "".join("<fo:table-column column-width='%s'/>" % w for w in widths)
    heads = [("Txn Date /<fo:block/>Value Date", "start"), ("Description", "start"), ("Cheque No", "start"),
             ("Debit", "end"), ("Credit", "end"), ("Balance", "end")]
    fo += "<fo:table-header><fo:table-row font-weight='bold' border-bottom='0.5pt solid black'>"
    fo += "".join("<fo:table-cell %s><fo:block text-align='%s'>%s</fo:block></fo:table-cell>" % (cell, a, t)
                  for t, a in heads)
    fo += "</fo:table-row></fo:table-header><fo:table-body>"
    for day, value, narration, ref, amount, balance in rows:
        # Breaks allowed after each "/" as a browser would, drawn as nothing.
        text = esc(narration).replace("/", "/&#x200B;")
        fo += "<fo:table-row keep-together.within-page='always'>"
        fo += "<fo:table-cell %s><fo:block>%s</fo:block><fo:block>%s</fo:block></fo:table-cell>" % (
            cell, day.strftime(date_format), value.strftime(date_format))
        fo += ("<fo:table-cell padding-left='1pt' padding-right='0pt' padding-top='1pt'><fo:block text-align='justify' "
               "hyphenate='false'>%s</fo:block></fo:table-cell>" % text)
        fo += "<fo:table-cell padding-left='4pt' padding-top='1pt'><fo:block>%s</fo:block></fo:table-cell>" % ref
        fo += "".join("<fo:table-cell %s><fo:block text-align='end'>%s</fo:block></fo:table-cell>" % (cell, m)
                      for m in money(amount, balance))
        fo += "</fo:table-row>"
    fo += "</fo:table-body></fo:table>"
    fo += "<fo:block font-family='Courier' font-size='7pt' space-before='0pt'>%s</fo:block>" % ("-" * 104)
    fo += "<fo:block space-before='6pt'>This is a computer generated statement.</fo:block>"
    fo += "</fo:flow></fo:page-sequence></fo:root>"
    return fo


def fop_boi(out, tmp, name="fop_boi", seed=972, date_format="%d-%m-%Y"):
    rows, opening = make_rows(120, seed)
    src = os.path.join(tmp, name + ".fo")
    open(src, "w").write(fo_table(rows, opening, "BANK OF INDIA", date_format))
    subprocess.run(["fop", "-q", "-fo", src, "-pdf", os.path.join(out, name + ".pdf")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    write_truth(os.path.join(out, name + ".csv"), rows, opening)


def gs_fop_boi(out, tmp):
    fop_boi(tmp, tmp, "gs_src", 974, "%d %b %Y")
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/prepress",
                    "-sOutputFile=" + os.path.join(out, "gs_fop_boi.pdf"), os.path.join(tmp, "gs_src.pdf")], check=True)
    shutil.copy(os.path.join(tmp, "gs_src.csv"), os.path.join(out, "gs_fop_boi.csv"))


def tran_type(narration):
    for prefix, kind in (("UPI/", "TFR"), ("NEFT/", "TFR"), ("IMPS/", "TFR"), ("CHQ ", "CLG"), ("ATM ", "CASH")):
        if narration.startswith(prefix):
            return kind
    return "TFR"


JS = r"""
const { jsPDF } = require('jspdf');
const autoTable = require('jspdf-autotable').default || require('jspdf-autotable');
const fs = require('fs');
const data = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const doc = new jsPDF({ unit: 'pt', format: 'a4', compress: true });
doc.setFont('helvetica');
doc.setFontSize(11);
doc.text('UNION BANK OF INDIA', 34, 40);
doc.setFontSize(7.5);
doc.text('Account No : 520101234567890   IFSC : UBIN0552011   Opening balance : ' + data.opening, 34, 54);
const money = new Set([4, 5, 6]);
autoTable(doc, {
  startY: 64,
  margin: { left: 34, right: 34 },
  head: [['Date', 'Particulars', 'Chq / Ref No', 'Tran', 'Withdrawals', 'Deposits', 'Balance'],
         ['', '', '', 'Type', '', '', '']],
  body: data.rows,
  showHead: 'everyPage',
  theme: 'plain',
  styles: { font: 'helvetica', fontSize: 7.5, cellPadding: { top: 2, bottom: 2, left: 3, right: 3 }, valign: 'top' },
  headStyles: { fontStyle: 'bold' },
  columnStyles: {
    0: { cellWidth: 50 }, 1: { cellWidth: 148 }, 2: { cellWidth: 78 }, 3: { cellWidth: 30 },
    4: { cellWidth: 75, halign: 'right' }, 5: { cellWidth: 75, halign: 'right' }, 6: { cellWidth: 68, halign: 'right' },
  },
  didDrawCell: (d) => {
    if (d.section === 'body' && money.has(d.column.index) && d.cell.raw !== '') {
      doc.setFontSize(7.5);
      doc.text('INR', d.cell.x + 3, d.cell.y + d.cell.padding('top') + 7.5 * 0.8);
    }
    if (d.section === 'head' && d.row.index === 1) {
      doc.setLineWidth(0.5);
      doc.line(d.cell.x, d.cell.y + d.cell.height, d.cell.x + d.cell.width, d.cell.y + d.cell.height);
    }
  },
});
fs.writeFileSync(process.argv[3], Buffer.from(doc.output('arraybuffer')));
"""


def js_union(out, tmp):
    import json
    rows, opening = make_rows(130, 973)
    body, truth = [], []
    for day, value, narration, ref, amount, balance in rows:
        kind = tran_type(narration)
        body.append([day.strftime("%d/%m/%Y"), narration, ref, kind, *money(amount, balance)])
        truth.append((day, value, narration + " / " + kind, ref, amount, balance))
    src = os.path.join(tmp, "union.json")
    json.dump({"opening": indian(opening), "rows": body}, open(src, "w"))
    js = os.path.join(tmp, "union.js")
    open(js, "w").write(JS)
    subprocess.run(["node", js, src, os.path.join(out, "js_union.pdf")], check=True)
    write_truth(os.path.join(out, "js_union.csv"), truth, opening)


JAVA = r"""
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Paths;
import org.apache.pdfbox.pdmodel.PDDocument;
import org.apache.pdfbox.pdmodel.PDPage;
import org.apache.pdfbox.pdmodel.PDPageContentStream;
import org.apache.pdfbox.pdmodel.common.PDRectangle;
import org.apache.pdfbox.pdmodel.font.PDType0Font;

public class Draw {
    public static void main(String[] args) throws Exception {
        try (PDDocument doc = new PDDocument()) {
            PDType0Font font = PDType0Font.load(doc, new File(args[1]));
            PDPageContentStream cs = null;
            for (String line : Files.readAllLines(Paths.get(args[0]))) {
                String[] f = line.split("\t", 4);
                if (f[0].equals("page")) {
                    if (cs != null) cs.close();
                    PDPage page = new PDPage(PDRectangle.A4);
                    doc.addPage(page);
                    cs = new PDPageContentStream(doc, page);
                } else if (f[0].equals("rule")) {
                    cs.setLineWidth(0.5f);
                    cs.moveTo(Float.parseFloat(f[1]), Float.parseFloat(f[3]));
                    cs.lineTo(Float.parseFloat(f[2]), Float.parseFloat(f[3]));
                    cs.stroke();
                } else {
                    cs.beginText();
                    cs.setFont(font, Float.parseFloat(f[0]));
                    cs.newLineAtOffset(Float.parseFloat(f[1]), Float.parseFloat(f[2]));
                    cs.showText(f[3]);
                    cs.endText();
                }
            }
            cs.close();
            doc.save(args[2]);
        }
    }
}
"""


def pdfbox_sbi(out, tmp):
    rows, opening = make_rows(130, 975)
    size, pitch, left, step = 7.0, 4.2, 40.0, 9.0
    draws = []

    def text(col, y, s, right=False):
        if s:
            x = left + pitch * (col - len(s) if right else col)
            draws.append("%.1f\t%.2f\t%.2f\t%s" % (size, x, y, s))

    def heading(y):
        for col, s in ((0, "Txn Date"), (11, "Value Date"), (22, "Description"), (53, "Ref No./")):
            text(col, y, s)
        for col, s in ((84, "Debit"), (99, "Credit"), (115, "Balance")):
            text(col, y, s, True)
        text(53, y - step, "Cheque No.")
        draws.append("rule\t%.1f\t%.1f\t%.1f" % (left, left + pitch * 115, y - step - 3))
        return y - 2 * step - 6

    draws.append("page")
    text(0, 800, "STATE BANK OF INDIA")
    text(0, 790, "Account No : 00000031234567890  IFSC : SBIN0004321  Opening balance : %s" % indian(opening))
    y = heading(770)
    for day, value, narration, ref, amount, balance in rows:
        parts = cut(narration, 30)
        if y - step * len(parts) < 40:
            draws.append("page")
            y = heading(800)
        text(0, y, day.strftime("%d-%m-%Y"))
        text(11, y, value.strftime("%d-%m-%Y"))
        text(53, y, ref)
        for col, m in zip((84, 99, 115), money(amount, balance)):
            text(col, y, m, True)
        for p in parts:
            text(22, y, p)
            y -= step
    src = os.path.join(tmp, "sbi.txt")
    open(src, "w").write("\n".join(draws) + "\n")
    java = os.path.join(tmp, "Draw.java")
    open(java, "w").write(JAVA)
    jars = ":".join("/usr/share/java/%s.jar" % j for j in ("pdfbox2", "fontbox2", "commons-logging"))
    subprocess.run(["javac", "-cp", jars, "-d", tmp, java], check=True)
    subprocess.run(["java", "-cp", tmp + ":" + jars, "Draw", src,
                    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                    os.path.join(out, "pdfbox_sbi.pdf")], check=True)
    write_truth(os.path.join(out, "pdfbox_sbi.csv"), rows, opening)


def xe_hdfc(out, tmp):
    rows, opening = make_rows(120, 976)
    t = (r"""\documentclass[8pt]{extarticle}
\usepackage[a4paper,margin=12mm]{geometry}
\usepackage{fontspec,longtable,array}
\setmainfont{Nimbus Sans}
\hyphenpenalty=10000 \exhyphenpenalty=10000 \sloppy
\setlength{\tabcolsep}{2pt}
\pagestyle{empty}
\begin{document}
\textbf{HDFC BANK LIMITED}\\ Account No : 50100234567812 \quad IFSC : HDFC0000240 \quad Opening balance : %s\\[4pt]
\begin{longtable}{@{}p{13mm}p{38mm}p{30mm}p{13mm}>{\raggedleft\arraybackslash}p{22mm}>{\raggedleft\arraybackslash}p{22mm}>{\raggedleft\arraybackslash}p{24mm}@{}}
Date & Narration & Chq./Ref.No. & Value Dt & Withdrawal Amt. & Deposit Amt. & Closing Balance\\[1pt] \hline
\noalign{\vskip 2pt}
\endhead
""" % indian(opening))
    for day, value, narration, ref, amount, balance in rows:
        t += " & ".join([day.strftime("%d/%m/%y"), tex(narration), ref, value.strftime("%d/%m/%y"),
                         *money(amount, balance)]) + "\\\\\n"
    t += "\\end{longtable}\n\\end{document}\n"
    typeset("xelatex", t, "xe_hdfc", out, tmp, rows, opening)


MAKERS = {"ps_passbook": ps_passbook, "fop_boi": fop_boi, "js_union": js_union, "gs_fop_boi": gs_fop_boi,
          "pdfbox_sbi": pdfbox_sbi, "xe_hdfc": xe_hdfc}

if __name__ == "__main__":
    run(MAKERS)
