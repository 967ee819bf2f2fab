#!/usr/bin/env python3
"""Writes the producer statements of tests/data/statements: each a bank
statement laid out by a program banks hand their pages to, beside a CSV of
what every row really is.

  wk_hdfc      wkhtmltopdf (Qt WebKit), whose fonts map the space glyph to a
               TAB; a row broken across pages with no heading repeated (Qt
               without wkhtmltopdf's patches); a total line
  chrome_sbi   headless Chromium; justified narrations cut anywhere
               (overflow-wrap), the reference a cell's padding after them;
               the heading's "Date" under "Value" on a line of its own on
               every page; a total line
  weasy_axis   WeasyPrint; blanks kerned narrow; a total line
  latex_pnb    pdflatex with longtable; justified narrations in a paragraph
               column, two-line headings on every page, a total line
  rl_kotak     ReportLab table with flowed paragraphs in narrow columns
  lo_canara    LibreOffice Writer's table of an HTML page with no cell padding:
               a justified narration line runs up to the reference after it

Run once from the repository's root (needs wkhtmltopdf, chromium,
weasyprint, pdflatex, python3-reportlab, qpdf and LibreOffice Writer):

  python3 tests/import/statements/make_producer_statements.py tests/data/statements

CSV columns as the other statement fixtures: date (yyyy-mm-dd), narration
(as printed, on one line), ref, debit, credit, balance; the heading's last
cell holds the opening balance.
"""
import csv
import datetime
import html
import os
import random
import shutil
import subprocess
import sys
import tempfile

PARTIES = [
    ("NARESH PATIL", "naresh.patil@okaxis", "SBIN", "SBIN0000960"),
    ("VENKATESHWARA AGENCIES", "venkateshwara.ag@okhdfcbank", "HDFC", "HDFC0000240"),
    ("LAKSHMI NARAYANAN", "lnarayanan@ybl", "IOBA", "IOBA0001182"),
    ("NEW INDIA HARDWARE", "newindiahw@okicici", "ICIC", "ICIC0006621"),
    ("HARIPRASAD YADAV", "hariprasadyadav63@paytm", "PYTM", "PYTM0123456"),
    ("GURU KRUPA MEDICAL AND GENERAL STORES", "gurukrupa@ibl", "BARB", "BARB0VJMAHA"),
    ("ANNAPURNA KIRANA", "9876543210@paytm", "PYTM", "PYTM0123456"),
    ("SHREE GANESH TRADING COMPANY", "sgtco@axl", "UTIB", "UTIB0000123"),
    ("THIRUMALAI MURUGAN", "tmurugan@oksbi", "IDIB", "IDIB000T045"),
    ("DEEPAK ELECTRICALS", "deepakelec@okaxis", "KKBK", "KKBK0000958"),
    ("AVANI TEXTILES", "avanitex@ybl", "YESB", "YESB0000012"),
]
REMARKS = ["Payment from Phone", "NA", "Paid via PhonePe", "rent for june", "INV 2231", "NA", "advance"]
CITIES = ["MUMBAI", "PUNE", "CHENNAI", "HYDERABAD", "NAGPUR"]


def indian(paise):
    rupees, p = divmod(abs(paise), 100)
    s = str(rupees)
    if len(s) > 3:
        head, tail = s[:-3], s[-3:]
        groups = []
        while len(head) > 2:
            groups.insert(0, head[-2:])
            head = head[:-2]
        if head:
            groups.insert(0, head)
        s = ",".join(groups) + "," + tail
    return "%s.%02d" % (s, p)


def digits(rng, n):
    return str(rng.randint(1, 9)) + "".join(str(rng.randint(0, 9)) for _ in range(n - 1))


def make_rows(n, seed, first=datetime.date(2026, 4, 1)):
    """n rows: (date, value date, narration, reference, paise signed), and the opening."""
    rng = random.Random(seed)
    day = first
    rows = []
    balance = rng.randint(5_000_000, 30_000_000)
    opening = balance
    for i in range(n):
        if i and rng.random() < 0.4:
            day += datetime.timedelta(days=1)
        value = day + datetime.timedelta(days=1) if rng.random() < 0.2 else day
        kind = rng.choice(["upi_cr", "upi_cr", "upi_dr", "upi_dr", "neft", "imps", "chq", "atm", "nach", "charge",
                           "interest"])
        name, vpa, bank, ifsc = rng.choice(PARTIES)
        ref = ""
        if kind in ("upi_cr", "upi_dr"):
            ref = digits(rng, 12)
            narration = "UPI/%s/%s/%s/%s/%s/%s" % ("CR" if kind == "upi_cr" else "DR", ref, name, bank, vpa,
                                                   rng.choice(REMARKS))
            amount = rng.randint(1000, 4_000_000)
            sign = 1 if kind == "upi_cr" else -1
        elif kind == "neft":
            ref = "%sN%s" % (bank, digits(rng, 11))
            narration = "NEFT/%s/%s/%s" % (ref, name, ifsc)
            amount, sign = rng.randint(500_000, 30_000_000), rng.choice([1, -1])
        elif kind == "imps":
            ref = digits(rng, 12)
            narration = "IMPS/P2A/%s/%s/%s" % (ref, name, ifsc)
            amount, sign = rng.randint(10_000, 5_000_000), rng.choice([1, -1])
        elif kind == "chq":
            ref = "%06d" % rng.randint(1, 999999)
            narration = "CHQ PAID-MICR CTS-%s-%s" % (rng.choice(CITIES), name)
            amount, sign = rng.randint(100_000, 20_000_000), -1
        elif kind == "atm":
            narration = "ATM WDL/%s/%s" % (digits(rng, 6), rng.choice(CITIES))
            amount, sign = rng.choice([200_000, 500_000, 1_000_000]), -1
        elif kind == "nach":
            ref = "NACH" + digits(rng, 10)
            narration = "NACH DR %s BAJAJ FINANCE LTD" % ref
            amount, sign = rng.randint(300_000, 2_000_000), -1
        elif kind == "charge":
            narration = rng.choice(["SMS ALERT CHARGES", "DEBIT CARD ANNUAL FEE", "CASH HANDLING CHARGES"])
            amount, sign = rng.randint(1_000, 90_000), -1
        else:
            narration = "CREDIT INTEREST"
            amount, sign = rng.randint(1_000, 400_000), 1
        if sign < 0 and balance - amount < 0:
            sign = 1
        balance += sign * amount
        rows.append((day, value, narration, ref, sign * amount, balance))
    return rows, opening


def write_truth(path, rows, opening):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["date", "narration", "ref", "debit", "credit", "balance", "opening=" + indian(opening)])
        for day, _, narration, ref, amount, balance in rows:
            w.writerow([day.isoformat(), narration, ref, *money(amount, balance)])


def totals(rows):
    return indian(sum(-r[4] for r in rows if r[4] < 0)), indian(sum(r[4] for r in rows if r[4] > 0))


def esc(s):
    return html.escape(s, quote=False)


def money(amount, balance):
    """The withdrawal, the deposit (one of them empty) and the balance as printed."""
    return indian(-amount) if amount < 0 else "", indian(amount) if amount > 0 else "", indian(balance)


def html_row(date, cells, amounts, attr):
    """A table row: the date's cells, the other cells (attribute, text) and the amounts, each with attr."""
    tds = [("", d) for d in date] + cells + [(attr, m) for m in amounts]
    return "<tr>" + "".join("<td%s>%s</td>" % (a, t) for a, t in tds) + "</tr>"


def head_html(bank, ifsc, account, style):
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><style>%s</style></head><body>"
            "<h3>%s</h3><p>Account No : %s &nbsp; IFSC : %s<br>Statement of account from 01-04-2026</p>"
            % (style, bank, account, ifsc))


def wk_hdfc(out, tmp):
    rows, opening = make_rows(70, 961)
    style = ("body{font-family:'DejaVu Sans';font-size:7pt} table{border-collapse:collapse;width:100%}"
             "thead{display:table-header-group} tr{page-break-inside:avoid}"
             "td,th{border:0.5pt solid #888;padding:2pt;vertical-align:top} td.n{text-align:right}")
    h = head_html("HDFC BANK LTD", "HDFC0000240", "50100234567812", style)
    h += ("<table><colgroup><col style='width:8%'><col style='width:35%'><col style='width:14%'>"
          "<col style='width:7%'><col style='width:12%'><col style='width:12%'><col style='width:12%'></colgroup>"
          "<thead><tr><th>Date</th><th>Narration</th><th>Chq./Ref.No.</th><th>Value<br>Date</th>"
          "<th>Withdrawal</th><th>Deposit</th><th>Balance</th></tr></thead><tbody>")
    for day, value, narration, ref, amount, balance in rows:
        h += html_row([day.strftime("%d/%m/%y")], [("", esc(narration)), ("", ref), ("", value.strftime("%d/%m/%y"))],
                      money(amount, balance), " class=n")
    debit, credit = totals(rows)
    h += ("<tr><td></td><td colspan=3><b>TRANSACTION TOTAL</b></td><td class=n>%s</td><td class=n>%s</td><td></td></tr>"
          "</tbody></table><p>This is a computer generated statement.</p></body></html>" % (debit, credit))
    src = os.path.join(tmp, "wk.html")
    open(src, "w").write(h)
    subprocess.run(["wkhtmltopdf", "-q", "-s", "A4", src, os.path.join(out, "wk_hdfc.pdf")], check=True)
    write_truth(os.path.join(out, "wk_hdfc.csv"), rows, opening)


def chrome_sbi(out, tmp):
    rows, opening = make_rows(70, 962)
    style = ("@page{size:A4;margin:12mm} body{font-family:'Liberation Sans';font-size:8pt}"
             "table{border-collapse:collapse;width:100%;table-layout:fixed} thead{display:table-header-group}"
             "tr{break-inside:avoid} th{text-align:left;border-bottom:0.5pt solid #000;padding:1pt 2pt}"
             "td{padding:1pt 2pt;vertical-align:top} td.p{text-align:justify;overflow-wrap:anywhere;padding-right:0}"
             "td.r{overflow-wrap:anywhere;padding-left:4pt} td.n{text-align:right}")
    h = head_html("STATE BANK OF INDIA", "SBIN0004321", "00000031234567890", style)
    h += ("<table><colgroup><col style='width:9%'><col style='width:9%'><col style='width:33%'>"
          "<col style='width:16%'><col style='width:11%'><col style='width:11%'><col style='width:11%'></colgroup>"
          "<thead><tr><th>Txn Date</th><th>Value<br>Date</th><th>Description</th><th>Ref No.</th>"
          "<th>Debit</th><th>Credit</th><th>Balance</th></tr></thead><tbody>")
    for day, value, narration, ref, amount, balance in rows:
        h += html_row([day.strftime("%-d %b %Y"), value.strftime("%-d %b %Y")],
                      [(" class=p", esc(narration)), (" class=r", ref)], money(amount, balance), " class=n")
    debit, credit = totals(rows)
    h += ("<tr><td colspan=4>TRANSACTION TOTAL</td><td class=n>%s</td><td class=n>%s</td><td></td></tr>"
          "</tbody></table></body></html>" % (debit, credit))
    src = os.path.join(tmp, "chrome.html")
    open(src, "w").write(h)
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                    "--user-data-dir=" + os.path.join(tmp, "chrome-profile"),
                    "--print-to-pdf=" + os.path.join(out, "chrome_sbi.pdf"), "file://" + src],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Chromium tags every cell: the structure is packed into object streams to keep the file small.
    packed = os.path.join(tmp, "chrome.pdf")
    subprocess.run(["qpdf", "--object-streams=generate", "--compression-level=9", "--recompress-flate",
                    os.path.join(out, "chrome_sbi.pdf"), packed], check=True)
    shutil.copy(packed, os.path.join(out, "chrome_sbi.pdf"))
    write_truth(os.path.join(out, "chrome_sbi.csv"), rows, opening)


def weasy_axis(out, tmp):
    rows, opening = make_rows(70, 963)
    style = ("@page{size:A4;margin:12mm} body{font-family:'Liberation Sans Narrow','Liberation Sans';font-size:8pt;"
             "font-kerning:normal} table{border-collapse:collapse;width:100%;table-layout:fixed}"
             "th{text-align:left;border-bottom:0.5pt solid #000;padding:1pt 2pt} td{padding:1.5pt 2pt;vertical-align:top}"
             "td.p{word-spacing:-0.9pt} td.n{text-align:right}")
    h = head_html("AXIS BANK", "UTIB0000123", "917020034567123", style)
    h += ("<table><colgroup><col style='width:10%'><col style='width:42%'><col style='width:15%'>"
          "<col style='width:11%'><col style='width:11%'><col style='width:11%'></colgroup>"
          "<thead><tr><th>Tran Date</th><th>Particulars</th><th>Chq No</th><th>Debit</th><th>Credit</th>"
          "<th>Balance</th></tr></thead><tbody>")
    for day, value, narration, ref, amount, balance in rows:
        h += html_row([day.strftime("%d-%m-%Y")], [(" class=p", esc(narration)), ("", ref)], money(amount, balance),
                      " class=n")
    debit, credit = totals(rows)
    h += ("<tr><td></td><td colspan=2>TRANSACTION TOTAL</td><td class=n>%s</td><td class=n>%s</td><td></td></tr>"
          "</tbody></table></body></html>" % (debit, credit))
    src = os.path.join(tmp, "weasy.html")
    open(src, "w").write(h)
    subprocess.run(["weasyprint", "-q", src, os.path.join(out, "weasy_axis.pdf")], check=True)
    write_truth(os.path.join(out, "weasy_axis.csv"), rows, opening)


def tex(s):
    out = ""
    for c in s:
        if c in "&%$#_{}":
            out += "\\" + c
        elif c == "/":
            out += "/\\allowbreak{}"
        elif c == "@":
            out += "@"
        else:
            out += c
    return out


def latex_pnb(out, tmp):
    rows, opening = make_rows(70, 964)
    t = (r"""\documentclass[8pt]{extarticle}
\usepackage[a4paper,margin=14mm]{geometry}
\usepackage{longtable,array}
\renewcommand{\familydefault}{\sfdefault}
\hyphenpenalty=10000 \exhyphenpenalty=10000 \sloppy
\pagestyle{plain}
\begin{document}
\textbf{PUNJAB NATIONAL BANK}\\ Account No : 0123000100045678 \quad IFSC : PUNB0012300\\[4pt]
\begin{longtable}{@{}p{13mm}p{13mm}p{52mm}p{22mm}>{\raggedleft\arraybackslash}p{18mm}>{\raggedleft\arraybackslash}p{18mm}>{\raggedleft\arraybackslash}p{20mm}@{}}
\hline
Txn & Value & & Cheque/ & Withdrawal & Deposit & \\
Date & Date & Narration & Ref. No. & Amount & Amount & Balance\\ \hline
\endhead
""")
    for day, value, narration, ref, amount, balance in rows:
        t += " & ".join([day.strftime("%d-%m-%Y"), value.strftime("%d-%m-%Y"), tex(narration), ref,
                         *money(amount, balance)]) + "\\\\\n"
    debit, credit = totals(rows)
    t += "\\hline\n & & TRANSACTION TOTAL & & %s & %s & \\\\ \\hline\n\\end{longtable}\n\\end{document}\n" % (debit,
                                                                                                          credit)
    typeset("pdflatex", t, "latex_pnb", out, tmp, rows, opening)


def typeset(engine, source, name, out, tmp, rows, opening):
    """Runs the TeX engine twice over the source and keeps its PDF as name, with the truth beside it."""
    open(os.path.join(tmp, name + ".tex"), "w").write(source)
    for _ in range(2):
        subprocess.run([engine, "-interaction=batchmode", name + ".tex"], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL)
    shutil.copy(os.path.join(tmp, name + ".pdf"), os.path.join(out, name + ".pdf"))
    write_truth(os.path.join(out, name + ".csv"), rows, opening)


def rl_kotak(out, tmp):
    from reportlab.lib.pagesizes import A4
    from reportlab.lib.styles import ParagraphStyle
    from reportlab.lib.units import mm
    from reportlab.platypus import Paragraph, SimpleDocTemplate, Table, TableStyle
    rows, opening = make_rows(70, 965)
    cell = ParagraphStyle("cell", fontName="Helvetica", fontSize=7, leading=8.5, splitLongWords=1)
    num = ParagraphStyle("num", parent=cell, alignment=2)
    data = [["Date", "Narration", "Chq/Ref No", "Withdrawal (Dr)", "Deposit (Cr)", "Balance"]]
    for day, value, narration, ref, amount, balance in rows:
        data.append([day.strftime("%d %b %Y"), Paragraph(esc(narration), cell), Paragraph(ref, cell)] +
                    [Paragraph(m, num) for m in money(amount, balance)])
    table = Table(data, colWidths=[20 * mm, 72 * mm, 24 * mm, 22 * mm, 22 * mm, 24 * mm], repeatRows=1)
    table.setStyle(TableStyle([("FONT", (0, 0), (-1, -1), "Helvetica", 7), ("VALIGN", (0, 0), (-1, -1), "TOP"),
                               ("LINEBELOW", (0, 0), (-1, 0), 0.5, "black")]))
    doc = SimpleDocTemplate(os.path.join(out, "rl_kotak.pdf"), pagesize=A4, leftMargin=12 * mm, rightMargin=12 * mm,
                            topMargin=12 * mm, bottomMargin=12 * mm)
    head = ParagraphStyle("head", fontName="Helvetica", fontSize=9, leading=11)
    doc.build([Paragraph("KOTAK MAHINDRA BANK<br/>Account No : 1234567890 IFSC : KKBK0000958", head), table])
    write_truth(os.path.join(out, "rl_kotak.csv"), rows, opening)


def lo_canara(out, tmp):
    rows, opening = make_rows(70, 966)
    h = ("<!DOCTYPE html><html><head><meta charset='utf-8'><style>body{font-family:'Liberation Sans';font-size:7pt}"
         "td,th{font-size:6.2pt;vertical-align:top}</style></head><body><p><b>CANARA BANK</b></p>"
         "<p>Account No : 0512101012345 IFSC : CNRB0000512</p>"
         "<table border='0' cellspacing='0' cellpadding='0' width='100%'><colgroup><col width='58'><col width='170'>"
         "<col width='76'><col width='58'><col width='60'><col width='60'><col width='66'></colgroup>"
         "<thead><tr><th align='left'>Txn Date</th><th align='left'>Description</th><th align='left'>Ref No.</th>"
         "<th align='left'>Value Date</th><th align='right'>Debit</th><th align='right'>Credit</th>"
         "<th align='right'>Balance</th></tr></thead><tbody>")
    for day, value, narration, ref, amount, balance in rows:
        h += html_row([day.strftime("%d-%m-%Y")],
                      [(" align='justify'", esc(narration)), ("", ref), ("", value.strftime("%d-%m-%Y"))],
                      money(amount, balance), " align='right'")
    h += "</tbody></table></body></html>"
    open(os.path.join(tmp, "canara.html"), "w").write(h)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(tmp, "lo-profile"), "--headless",
                    "--infilter=HTML (StarWriter)", "--convert-to", "pdf:writer_pdf_Export", "--outdir", tmp,
                    os.path.join(tmp, "canara.html")], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, HOME=tmp))
    shutil.copy(os.path.join(tmp, "canara.pdf"), os.path.join(out, "lo_canara.pdf"))
    write_truth(os.path.join(out, "lo_canara.csv"), rows, opening)


MAKERS = {"wk_hdfc": wk_hdfc, "chrome_sbi": chrome_sbi, "weasy_axis": weasy_axis, "latex_pnb": latex_pnb,
          "rl_kotak": rl_kotak, "lo_canara": lo_canara}

def run(makers):
    """Writes the statements named on the command line (all by default) into its folder."""
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "tests/data/statements")
    only = sys.argv[2:] or list(makers)
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name in only:
            makers[name](out, tmp)
            print(name, os.path.getsize(os.path.join(out, name + ".pdf")), "bytes")


if __name__ == "__main__":
    run(MAKERS)
