#!/usr/bin/python3
"""Writes statements of producers and layouts kept apart from the reader's
making, each beside a CSV of what every row really is (the columns of
make_producer_statements.py), with parties and narrations of their own:

  gropdf_federal  groff's -ms macros with tbl straight to PDF (gropdf): a
                  boxed table, the heading repeated on every page, dates as
                  dd/mm/yy, narrations filled in a narrow block (breaks after
                  "/" and "-"), the balance with a "Cr" suffix
  cairo_icici     cairo drawing its own layout: a serial number column, two
                  value and transaction dates, centred two-line headings
                  repeated on every page, dates as 01-APR-2026, remarks cut at
                  the cell's width anywhere in a word, a page total and a page
                  number under each page's rows
  adoc_kotak      asciidoctor-pdf: a striped table with a serial number,
                  dates as 01-Apr-2026, descriptions wrapped at blanks and
                  slashes, "Withdrawal (Dr)" and "Deposit (Cr)"
  rst_baroda      rst2pdf's csv-table: TRAN DATE and VALUE DATE, upper-case
                  headings in narrow columns, the cheque number column between
                  the narration and the amounts

  calc_indian     LibreOffice Calc printing a sheet laid out as a statement:
                  bordered cells, POST DATE before VALUE DATE, details wrapped
                  by the cell (long words cut where the cell ends), the heading
                  row repeated on every page, the balance with " CR" in its
                  cell, a page number in the page's footer

Run once from the repository's root with the system's Python (needs groff,
python3-cairo, ruby-asciidoctor-pdf, rst2pdf, LibreOffice Calc):

  /usr/bin/python3 tests/import/statements/make_heldout_statements.py tests/data/statements
"""
import csv
import datetime
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_producer_statements import digits, indian, money, write_truth  # noqa: E402

PARTIES = [
    ("SRI VINAYAKA ENTERPRISES", "srivinayaka.ent@okicici", "ICIC", "ICIC0001453"),
    ("MOHAMMED IRFAN SHAIKH", "irfanshaikh88@ybl", "MAHB", "MAHB0000412"),
    ("BALAJI AUTO SPARES", "balajiautospares@okhdfcbank", "HDFC", "HDFC0001876"),
    ("KAVITHA RAMACHANDRAN", "kavitha.rc@oksbi", "SBIN", "SBIN0007788"),
    ("JAI AMBE FABRICATORS", "jaiambefab@axisbank", "UTIB", "UTIB0002219"),
    ("PRIYA DARSHINI CATERERS", "9845012345@paytm", "PYTM", "PYTM0123456"),
    ("SUNRISE PHARMA DISTRIBUTORS", "sunrisepharma@icici", "ICIC", "ICIC0000104"),
    ("RAJESHWARI SILKS AND SAREES", "rajeshwarisilks@okaxis", "CNRB", "CNRB0002671"),
    ("GOPAL KRISHNA DAIRY", "gkdairy@ibl", "BKID", "BKID0008023"),
    ("ARUNACHALAM PILLAI", "arunpillai@okhdfcbank", "IOBA", "IOBA0000321"),
    ("NEELKANTH COLD STORAGE", "neelkanthcs@upi", "PUNB", "PUNB0123400"),
    ("THE NILGIRI DAIRY FARM", "nilgiris@kotak", "KKBK", "KKBK0008123"),
]
REMARKS = ["Payment", "UPI", "Sent using Paytm", "bill no 4471", "NA", "Oct rent", "goods", "advance 2nd"]
PLACES = ["MG ROAD BANGALORE", "ANDHERI EAST MUMBAI", "T NAGAR CHENNAI", "SECTOR 18 NOIDA", "KOREGAON PARK PUNE"]
SHOPS = ["RELIANCE SMART BAZAAR", "DMART AVENUE SUPERMARTS", "HP PETROL PUMP SAI", "APOLLO PHARMACY",
         "MORE RETAIL LTD"]


def make_rows(n, seed, first=datetime.date(2026, 7, 1)):
    """n rows: (date, value date, narration, reference, paise signed, balance), and the opening."""
    rng = random.Random(seed)
    day = first
    rows = []
    balance = rng.randint(8_000_000, 40_000_000)
    opening = balance
    for i in range(n):
        if i and rng.random() < 0.45:
            day += datetime.timedelta(days=1)
        value = day + datetime.timedelta(days=1) if rng.random() < 0.15 else day
        kind = rng.choice(["upi_cr", "upi_cr", "upi_dr", "upi_dr", "upi_dr", "neft", "rtgs", "imps", "chq", "chq_dep",
                           "atm", "pos", "ach", "charge", "interest", "cash"])
        name, vpa, bank, ifsc = rng.choice(PARTIES)
        ref = ""
        if kind in ("upi_cr", "upi_dr"):
            ref = digits(rng, 12)
            narration = "UPI/%s/%s/%s/%s/%s/%s" % ("CR" if kind == "upi_cr" else "DR", ref, name, bank, vpa,
                                                   rng.choice(REMARKS))
            amount, sign = rng.randint(500, 2_500_000), 1 if kind == "upi_cr" else -1
        elif kind == "neft":
            ref = "%sN%s" % (bank, digits(rng, 12))
            narration = "NEFT-%s-%s-%s" % (ref, name, ifsc)
            amount, sign = rng.randint(500_000, 25_000_000), rng.choice([1, -1])
        elif kind == "rtgs":
            ref = "%sR5%s" % (bank, digits(rng, 15))
            narration = "RTGS/%s/%s/%s" % (ref, name, ifsc)
            amount, sign = rng.randint(20_000_000, 90_000_000), rng.choice([1, -1])
        elif kind == "imps":
            ref = digits(rng, 12)
            narration = "IMPS-%s-%s-%s-XXXXXXX%04d-%s" % (ref, name, bank, rng.randint(0, 9999), rng.choice(REMARKS))
            amount, sign = rng.randint(10_000, 4_000_000), rng.choice([1, -1])
        elif kind == "chq":
            ref = "%06d" % rng.randint(1, 999999)
            narration = "TO CLG CHQ NO %s %s" % (ref, name)
            amount, sign = rng.randint(100_000, 15_000_000), -1
        elif kind == "chq_dep":
            ref = "%06d" % rng.randint(1, 999999)
            narration = "BY CLG %s-%s" % (ifsc, name)
            amount, sign = rng.randint(100_000, 15_000_000), 1
        elif kind == "atm":
            narration = "ATM WDL-ATM CASH %s %s" % (digits(rng, 4), rng.choice(PLACES))
            amount, sign = rng.choice([100_000, 200_000, 500_000, 1_000_000]), -1
        elif kind == "pos":
            narration = "POS %sXXXXXX%04d %s" % (digits(rng, 6), rng.randint(0, 9999), rng.choice(SHOPS))
            amount, sign = rng.randint(5_000, 900_000), -1
        elif kind == "ach":
            ref = "ACH" + digits(rng, 9)
            narration = "ACH D- TP ACH LIC OF INDIA-%s" % ref
            amount, sign = rng.randint(200_000, 3_000_000), -1
        elif kind == "charge":
            narration = rng.choice(["CHRG: SMS ALERT QTR ENDED 30.06.26 INCL GST", "DEBIT CARD AMC 2026-27",
                                    "CHQ BOOK ISSUE CHARGES", "MIN BAL CHARGES JUN 2026 + GST"])
            amount, sign = rng.randint(1_000, 120_000), -1
        elif kind == "interest":
            narration = "INT.PD:01-04-2026 TO 30-06-2026"
            amount, sign = rng.randint(1_000, 500_000), 1
        else:
            narration = "CASH DEPOSIT BY SELF BR: %s" % rng.choice(PLACES)
            amount, sign = rng.randint(100_000, 5_000_000), 1
        if sign < 0 and balance - amount < 0:
            sign = 1
        balance += sign * amount
        rows.append((day, value, narration, ref, sign * amount, balance))
    return rows, opening


# groff -ms with tbl, straight to PDF.
def troff_text(s):
    s = s.replace("\\", "\\e")
    # Break points after slashes and hyphens, as the narrow block wraps them.
    return s.replace("/", "/\\:").replace("-", "-\\:")


def gropdf_federal(out, tmp):
    rows, opening = make_rows(140, 1201)
    src = [".nr PS 7", ".nr VS 8.5", ".nr LL 7.4i", ".nr PO 0.45i", ".nr HM 0.5i", ".nr FM 0.6i", ".LP",
           ".ps 11", "\\fBTHE FEDERAL BANK LTD\\fP", ".ps 7", ".br",
           "Account No : 13450100098765   IFSC : FDRL0001345   Branch : ERNAKULAM SOUTH", ".br",
           "Statement for the period 01/07/26 to 30/09/26   Opening Balance : %s Cr" % indian(opening), ".sp 0.5",
           ".TS H", "box tab(@);",
           "cb | cb | cb | cb | cb | cb", "l | lw(2.3i) | l | r | r | r.",
           "Date@Particulars@Chq/Ref No@Withdrawals@Deposits@Balance", "_", ".TH"]
    for day, value, narration, ref, amount, balance in rows:
        w, d, b = money(amount, balance)
        src.append("%s@T{\n.na\n.nh\n%s\nT}@%s@%s@%s@%s Cr" % (day.strftime("%d/%m/%y"), troff_text(narration), ref, w, d, b))
    src += [".TE", ".sp", "Closing Balance : %s Cr" % indian(rows[-1][5]), ".br",
            "This is a system generated statement and needs no signature."]
    path = os.path.join(tmp, "federal.ms")
    open(path, "w").write("\n".join(src) + "\n")
    with open(os.path.join(out, "gropdf_federal.pdf"), "wb") as f:
        subprocess.run(["groff", "-t", "-ms", "-Tpdf", "-P-pa4", path], stdout=f, check=True)
    write_truth(os.path.join(out, "gropdf_federal.csv"), rows, opening)


# cairo drawing its own layout.
def cairo_icici(out, tmp):
    import cairo
    rows, opening = make_rows(130, 1202)
    W, H = 595.0, 842.0
    surface = cairo.PDFSurface(os.path.join(out, "cairo_icici.pdf"), W, H)
    cr = cairo.Context(surface)
    size = 7.0
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size)
    # Columns: (left, right, heading lines, alignment).
    cols = [(28, 44, ["S", "No."], "c"), (47, 93, ["Value", "Date"], "l"), (96, 142, ["Transaction", "Date"], "l"),
            (146, 236, ["Cheque", "Number"], "l"), (240, 384, ["Transaction Remarks", ""], "l"),
            (386, 438, ["Withdrawal", "Amount (INR )"], "r"), (442, 496, ["Deposit", "Amount (INR )"], "r"),
            (500, 566, ["Balance", "(INR )"], "r")]

    def width(s):
        return cr.text_extents(s).x_advance

    def draw(s, left, right, align, y):
        x = left if align == "l" else right - width(s) if align == "r" else (left + right - width(s)) / 2
        cr.move_to(x, y)
        cr.show_text(s)

    def wrap(s, room):
        # Cut at the cell's width wherever the text reaches it.
        lines, line = [], ""
        for ch in s:
            if line and width(line + ch) > room:
                lines.append(line)
                line = ""
            line += ch
        return lines + [line]

    def heading(y):
        cr.set_line_width(0.6)
        cr.move_to(28, y - 8)
        cr.line_to(566, y - 8)
        cr.stroke()
        cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        for left, right, lines, _ in cols:
            for k, t in enumerate(lines):
                if t:
                    draw(t, left, right, "c", y + k * 8.5)
        cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        cr.move_to(28, y + 12)
        cr.line_to(566, y + 12)
        cr.stroke()
        return y + 22

    def date(d):
        return d.strftime("%d-%b-%Y").upper()

    pages = []
    page, y = [], 0
    # Lay the rows out first to number the pages.
    laid, top, bottom, line_h = [], 150.0, 780.0, 8.5
    y = top
    for i, r in enumerate(rows):
        day, value, narration, ref, amount, balance = r
        lines = wrap(narration, cols[4][1] - cols[4][0])
        need = len(lines) * line_h + 3
        if y + need > bottom:
            pages.append(page)
            page, y = [], 70.0
        page.append((i, r, lines, y))
        y += need
    pages.append(page)
    for n, page in enumerate(pages):
        cr.set_font_size(size)
        if n == 0:
            cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
            cr.set_font_size(12)
            draw("ICICI BANK LIMITED", 28, 566, "c", 50)
            cr.set_font_size(size)
            cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
            draw("DETAILED STATEMENT", 28, 566, "c", 64)
            draw("Account Number : 004501567890 ( INR ) - SHREE SAI TRADERS", 28, 566, "l", 84)
            draw("Transaction Date from : 01/07/2026 To : 30/09/2026", 28, 566, "l", 94)
            draw("Opening Balance : %s" % indian(opening), 28, 566, "l", 104)
            y0 = 128
        else:
            y0 = 48
        heading(y0)
        shift = (150.0 if n == 0 else 70.0) - (y0 + 22)
        dr = cr_total = 0
        for i, (day, value, narration, ref, amount, balance), lines, y in page:
            y -= shift
            w, d, b = money(amount, balance)
            draw(str(i + 1), *cols[0][:2], "c", y)
            draw(date(value), cols[1][0], cols[1][1], "l", y)
            draw(date(day), cols[2][0], cols[2][1], "l", y)
            draw(ref, cols[3][0], cols[3][1], "l", y)
            for k, t in enumerate(lines):
                draw(t, cols[4][0], cols[4][1], "l", y + k * line_h)
            draw(w, cols[5][0], cols[5][1], "r", y)
            draw(d, cols[6][0], cols[6][1], "r", y)
            draw(b, cols[7][0], cols[7][1], "r", y)
            if amount < 0:
                dr -= amount
            else:
                cr_total += amount
        cr.set_line_width(0.4)
        cr.move_to(28, 790)
        cr.line_to(566, 790)
        cr.stroke()
        draw("Page Total", cols[4][0], cols[4][1], "l", 800)
        draw(indian(dr), cols[5][0], cols[5][1], "r", 800)
        draw(indian(cr_total), cols[6][0], cols[6][1], "r", 800)
        draw("Page %d of %d" % (n + 1, len(pages)), 28, 566, "c", 818)
        cr.show_page()
    surface.finish()
    write_truth(os.path.join(out, "cairo_icici.csv"), rows, opening)


# asciidoctor-pdf.
def adoc_cell(s):
    s = s.replace("|", "{vbar}")
    # Allow breaks after slashes as a browser does, drawn as nothing.
    return s.replace("/", "/\u200b")


def adoc_kotak(out, tmp):
    rows, opening = make_rows(130, 1203)
    doc = ["= KOTAK MAHINDRA BANK", ":doctype: article", ":notitle:", ":pdf-page-size: A4", "",
           "*KOTAK MAHINDRA BANK*", "",
           "Account No. 8412345678 +", "Period 01-Jul-2026 to 30-Sep-2026 +",
           "Opening Balance %s" % indian(opening), "",
           '[%header,cols="4,8,30,14,11,11,12",options="header",frame=all,grid=all,stripes=even]',
           "|==="
           , "^|# |Date |Description |Chq/Ref No. >|Withdrawal (Dr) >|Deposit (Cr) >|Balance"]
    for i, (day, value, narration, ref, amount, balance) in enumerate(rows):
        w, d, b = money(amount, balance)
        doc.append("^|%d |%s |%s |%s >|%s >|%s >|%s" % (i + 1, day.strftime("%d-%b-%Y"), adoc_cell(narration),
                                                      ref, w, d, b))
    doc += ["|===", "", "Closing Balance %s" % indian(rows[-1][5])]
    theme = os.path.join(tmp, "kotak-theme.yml")
    open(theme, "w").write("extends: default\nbase:\n  font-size: 7\n  line-height: 1.15\npage:\n  margin: [30, 30, 36, 30]\n"
                           "table:\n  cell-padding: [2, 3, 2, 3]\n  font-size: 7\n")
    path = os.path.join(tmp, "kotak.adoc")
    open(path, "w", encoding="utf-8").write("\n".join(doc) + "\n")
    subprocess.run(["asciidoctor-pdf", "-a", "pdf-theme=" + theme, "-o", os.path.join(out, "adoc_kotak.pdf"), path],
                   check=True)
    write_truth(os.path.join(out, "adoc_kotak.csv"), rows, opening)


# rst2pdf's csv-table.
def rst_baroda(out, tmp):
    rows, opening = make_rows(130, 1204)
    buf = []
    for day, value, narration, ref, amount, balance in rows:
        w, d, b = money(amount, balance)
        buf.append([day.strftime("%d-%m-%Y"), value.strftime("%d-%m-%Y"), narration, ref, w, d, b])
    import io
    s = io.StringIO()
    csv.writer(s).writerows(buf)
    body = "\n".join("   " + line for line in s.getvalue().splitlines())
    doc = ("BANK OF BARODA\n==============\n\nAccount No : 27150100012345  IFSC : BARB0VJANDH\n\n"
           "Opening Balance : %s\n\n"
           ".. csv-table::\n   :header: \"TRAN DATE\", \"VALUE DATE\", \"NARRATION\", \"CHQ.NO.\", "
           "\"WITHDRAWAL(DR)\", \"DEPOSIT(CR)\", \"BALANCE(INR)\"\n   :widths: 11, 11, 34, 10, 12, 11, 12\n\n%s\n\n"
           "Closing Balance : %s\n" % (indian(opening), body, indian(rows[-1][5])))
    style = os.path.join(tmp, "baroda.yaml")
    open(style, "w").write(
        "pageSetup:\n  size: A4\n  margin-top: 1.2cm\n  margin-bottom: 1.2cm\n  margin-left: 1cm\n  margin-right: 1cm\n"
        "styles:\n  base:\n    fontSize: 7\n    leading: 8.5\n  table-heading:\n    fontSize: 7\n"
        "  table-body:\n    fontSize: 7\n  heading1:\n    fontSize: 11\n")
    path = os.path.join(tmp, "baroda.rst")
    open(path, "w").write(doc)
    subprocess.run(["rst2pdf", "-s", style, path, "-o", os.path.join(out, "rst_baroda.pdf")], check=True)
    write_truth(os.path.join(out, "rst_baroda.csv"), rows, opening)


# LibreOffice Calc printing a flat OpenDocument sheet.
def calc_indian(out, tmp):
    from xml.sax.saxutils import escape
    rows, opening = make_rows(130, 1205)
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')
    widths = ["1.75cm", "1.75cm", "5.5cm", "3.2cm", "2.1cm", "2.1cm", "2.6cm"]
    cell = ('<style:style style:name="%s" style:family="table-cell"><style:table-cell-properties '
            'fo:border="0.5pt solid #000000" fo:wrap-option="wrap" style:vertical-align="top" fo:padding="0.04cm"/>'
            '<style:paragraph-properties fo:text-align="%s"/><style:text-properties fo:font-size="7pt" '
            'style:font-name="Liberation Sans" fo:font-weight="%s"/></style:style>')
    x = ['<?xml version="1.0" encoding="UTF-8"?>',
         '<office:document %s office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">' % ns,
         '<office:font-face-decls><style:font-face style:name="Liberation Sans" svg:font-family="Liberation Sans" '
         'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/></office:font-face-decls>',
         '<office:automatic-styles>']
    x += ['<style:style style:name="co%d" style:family="table-column"><style:table-column-properties '
          'style:column-width="%s"/></style:style>' % (i, w) for i, w in enumerate(widths)]
    x += [cell % ("left", "start", "normal"), cell % ("right", "end", "normal"), cell % ("head", "center", "bold"),
          '<style:style style:name="title" style:family="table-cell"><style:text-properties fo:font-size="10pt" '
          'style:font-name="Liberation Sans" fo:font-weight="bold"/></style:style>',
          '<style:style style:name="plain" style:family="table-cell"><style:text-properties fo:font-size="7pt" '
          'style:font-name="Liberation Sans"/></style:style>',
          '<style:style style:name="ta1" style:family="table" style:master-page-name="Statement">'
          '<style:table-properties table:display="true"/></style:style>',
          '<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" '
          'fo:page-height="29.7cm" fo:margin-left="1cm" fo:margin-right="1cm" fo:margin-top="1cm" '
          'fo:margin-bottom="1cm" style:scale-to="100%"/><style:footer-style><style:header-footer-properties '
          'fo:min-height="0.5cm"/></style:footer-style></style:page-layout>',
          '</office:automatic-styles>',
          '<office:master-styles><style:master-page style:name="Statement" style:page-layout-name="pm1">'
          '<style:header style:display="false"/><style:footer><text:p>Page <text:page-number>1</text:page-number>'
          '</text:p></style:footer></style:master-page></office:master-styles>',
          '<office:body><office:spreadsheet><table:table table:name="Statement" table:style-name="ta1">']
    x += ['<table:table-column table:style-name="co%d"/>' % i for i in range(len(widths))]

    def row(cells):
        return "<table:table-row>" + "".join(
            '<table:table-cell office:value-type="string" table:style-name="%s"><text:p>%s</text:p></table:table-cell>'
            % (style, escape(text)) if text else '<table:table-cell table:style-name="%s"/>' % style
            for style, text in cells) + "</table:table-row>"

    x.append(row([("title", "INDIAN BANK")]))
    x.append(row([("plain", "Account Number : 6012345678  IFSC : IDIB000T045  Branch : T NAGAR, CHENNAI")]))
    x.append(row([("plain", "Statement from 01/07/2026 to 30/09/2026   Opening Balance : %s CR" % indian(opening))]))
    x.append(row([("plain", "")]))
    x.append("<table:table-header-rows>" + row([("head", h) for h in (
        "POST DATE", "VALUE DATE", "DETAILS", "REF NO./CHEQUE NO.", "DEBIT", "CREDIT", "BALANCE")]) +
        "</table:table-header-rows>")
    for day, value, narration, ref, amount, balance in rows:
        w, d, b = money(amount, balance)
        x.append(row([("left", day.strftime("%d/%m/%Y")), ("left", value.strftime("%d/%m/%Y")), ("left", narration),
                      ("left", ref), ("right", w), ("right", d), ("right", b + " CR")]))
    x.append(row([("plain", "")]))
    x.append(row([("plain", "Closing Balance : %s CR" % indian(rows[-1][5]))]))
    x.append("</table:table></office:spreadsheet></office:body></office:document>")
    src = os.path.join(tmp, "calc_indian.fods")
    open(src, "w", encoding="utf-8").write("\n".join(x))
    profile = "file://" + os.path.join(tmp, "lo-profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf", "--outdir", tmp,
                    src], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.replace(os.path.join(tmp, "calc_indian.pdf"), os.path.join(out, "calc_indian.pdf"))
    write_truth(os.path.join(out, "calc_indian.csv"), rows, opening)


def main():
    out = sys.argv[1]
    only = sys.argv[2:]
    with tempfile.TemporaryDirectory() as tmp:
        for make in (gropdf_federal, cairo_icici, adoc_kotak, rst_baroda, calc_indian):
            if not only or make.__name__ in only:
                make(out, tmp)


if __name__ == "__main__":
    main()
