#!/usr/bin/python3
"""Writes statements of producers and layouts no other fixture uses, each
beside a CSV of what every row really is (the columns of
make_producer_statements.py), with the rows of make_heldout_statements.py:

  perl_canara   Perl's PDF::Builder with its core Helvetica: the head block's
                period and opening balance on one line ("From 01-04-2026 To
                30-06-2026 Opening Balance : 3,14,159.20"), narrations wrapped
                at blanks and after slashes, the heading on every page, a page
                number under each page
  lua_sbi       LuaLaTeX with pdflscape and longtable: a landscape statement
                stored as portrait pages turned by /Rotate 90, the table drawn
                turned a quarter; dates as 01 Apr 2026, the value date after
                the transaction date, "Ref No./Cheque No."
  prawn_hdfc    Ruby's Prawn with prawn-table, rewritten by qpdf into object
                streams: dates as dd/mm/yy, "Chq./Ref.No." before "Value Dt",
                "Withdrawal Amt." and "Deposit Amt.", "Closing Balance"

Run once from the repository's root with the system's Python (needs
libpdf-builder-perl, texlive-luatex with texlive-latex-recommended,
ruby-prawn-table and qpdf):

  /usr/bin/python3 tests/import/statements/make_further_statements.py tests/data/statements
"""
import datetime
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_producer_statements import indian, money, write_truth  # noqa: E402
from make_heldout_statements import make_rows  # noqa: E402

APRIL = datetime.date(2026, 4, 1)


def rows_file(tmp, name, rows, date_format):
    """The rows as tab-separated fields for a producer's own script: date, value date, narration, reference,
    withdrawal, deposit, balance."""
    path = os.path.join(tmp, name + ".tsv")
    with open(path, "w", encoding="utf-8") as f:
        for day, value, narration, ref, amount, balance in rows:
            w, d, b = money(amount, balance)
            f.write("\t".join([day.strftime(date_format), value.strftime(date_format), narration, ref, w, d, b]) + "\n")
    return path


PERL_CANARA = r'''
use strict;
use warnings;
use PDF::Builder;
my ($rows_path, $out, $opening, $closing) = @ARGV;
open(my $in, '<', $rows_path) or die;
my @rows = map { chomp; [split /\t/, $_, -1] } <$in>;
my $pdf = PDF::Builder->new(-compress => 'flate');
$pdf->info(Producer => 'PDF::Builder');
my $font = $pdf->corefont('Helvetica');
my $bold = $pdf->corefont('Helvetica-Bold');
my $size = 7;
my @left = (30, 76, 278);
my @right = (410, 478, 560);
my $room = 192;
sub wrap {
    my ($s) = @_;
    my @lines;
    my $line = '';
    # Break at blanks (the blank dropped) and after slashes.
    for my $tok ($s =~ m{([^ /]*/|[^ /]+ ?| )}g) {
        my $try = $line . $tok;
        (my $bare = $try) =~ s/ $//;
        if ($line ne '' && $font->width($bare) * $size > $room) {
            $line =~ s/ $//;
            push @lines, $line;
            $line = $tok;
        } else {
            $line = $try;
        }
    }
    $line =~ s/ $//;
    push @lines, $line;
    return @lines;
}
my ($page, $text, $y);
my @pages;
sub new_page {
    $page = $pdf->page();
    $page->mediabox('A4');
    $text = $page->text();
    push @pages, $page;
    $y = 800;
    if (@pages == 1) {
        $text->font($bold, 11);
        $text->translate(30, $y);
        $text->text('CANARA BANK');
        $text->font($font, $size);
        $text->translate(30, $y -= 14);
        $text->text('Account Holder : SHREE SAI TRADERS     Account No : 0412201004567     IFSC : CNRB0000412');
        $text->translate(30, $y -= 10);
        $text->text('Branch : JAYANAGAR 4TH BLOCK, BENGALURU');
        $text->translate(30, $y -= 10);
        $text->text("From 01-04-2026 To 30-06-2026 Opening Balance : $opening");
        $y -= 22;
    }
    $text->font($bold, $size);
    my @head = ('Date', 'Particulars', 'Chq/Ref No', 'Withdrawals', 'Deposits', 'Balance');
    for my $i (0 .. 2) { $text->translate($left[$i], $y); $text->text($head[$i]); }
    for my $i (0 .. 2) { $text->translate($right[$i], $y); $text->text_right($head[$i + 3]); }
    my $g = $page->gfx();
    $g->linewidth(0.5);
    $g->move(30, $y - 3);
    $g->hline(562);
    $g->stroke();
    $text->font($font, $size);
    $y -= 13;
}
new_page();
for my $r (@rows) {
    my ($date, $value, $narration, $ref, $w, $d, $b) = @$r;
    my @lines = wrap($narration);
    if ($y - 8.5 * @lines < 50) { new_page(); }
    $text->translate($left[0], $y); $text->text($date);
    for my $k (0 .. $#lines) { $text->translate($left[1], $y - 8.5 * $k); $text->text($lines[$k]); }
    if ($ref ne '') { $text->translate($left[2], $y); $text->text($ref); }
    my @amounts = ($w, $d, $b);
    for my $i (0 .. 2) {
        next if $amounts[$i] eq '';
        $text->translate($right[$i], $y);
        $text->text_right($amounts[$i]);
    }
    $y -= 8.5 * @lines + 3;
}
$y -= 10;
new_page() if $y < 60;
$text->translate(30, $y);
$text->text("Closing Balance : $closing");
$text->translate(30, $y - 10);
$text->text('This is a computer generated statement and does not require a signature.');
my $n = @pages;
for my $i (0 .. $n - 1) {
    my $t = $pages[$i]->text();
    $t->font($font, 6.5);
    $t->translate(297, 28);
    $t->text_center('Page ' . ($i + 1) . ' of ' . $n);
}
$pdf->saveas($out);
'''


def perl_canara(out, tmp):
    rows, opening = make_rows(160, 1301, APRIL)
    # The head block prints an opening balance of 3,14,159.20.
    shift = 31_415_920 - opening
    rows = [(d, v, n, r, a, b + shift) for d, v, n, r, a, b in rows]
    opening = 31_415_920
    assert min(r[5] for r in rows) > 0 and rows[-1][0] <= datetime.date(2026, 6, 30)
    script = os.path.join(tmp, "canara.pl")
    open(script, "w").write(PERL_CANARA)
    subprocess.run(["perl", script, rows_file(tmp, "canara", rows, "%d-%m-%Y"), os.path.join(out, "perl_canara.pdf"),
                    indian(opening), indian(rows[-1][5])], check=True)
    write_truth(os.path.join(out, "perl_canara.csv"), rows, opening)


def tex(s):
    out = ""
    for ch in s:
        if ch in "&%$#_{}":
            out += "\\" + ch
        elif ch == "\\":
            out += "\\textbackslash{}"
        elif ch == "~":
            out += "\\textasciitilde{}"
        elif ch == "^":
            out += "\\textasciicircum{}"
        elif ch in "/-":
            out += ch + "\\allowbreak{}"
        else:
            out += ch
    return out


def lua_sbi(out, tmp):
    rows, opening = make_rows(150, 1302, APRIL)
    lines = []
    for day, value, narration, ref, amount, balance in rows:
        w, d, b = money(amount, balance)
        lines.append("%s & %s & %s & %s & %s & %s & %s \\\\" % (day.strftime("%d %b %Y"), value.strftime("%d %b %Y"),
                                                              tex(narration), tex(ref), w, d, b))
    src = r"""\documentclass[10pt]{article}
\usepackage[a4paper,margin=1.4cm]{geometry}
\usepackage{pdflscape,longtable,array}
\setlength{\LTpre}{4pt}
\setlength{\tabcolsep}{4pt}
\pagestyle{plain}
\begin{document}
\begin{landscape}
\footnotesize
{\large\bfseries STATE BANK OF INDIA}\par\medskip
Account Name : SHREE SAI TRADERS\par
Account Number : 00000039876543210\par
IFSC Code : SBIN0001234\par
Statement from 1 Apr 2026 to 30 Jun 2026\par
Balance as on 1 Apr 2026 : %s\par
\begin{longtable}{@{}l l >{\raggedright\arraybackslash}p{9.6cm} >{\raggedright\arraybackslash}p{3.6cm} r r r@{}}
\bfseries Txn Date & \bfseries Value Date & \bfseries Description & \bfseries Ref No./Cheque No. & \bfseries Debit & \bfseries Credit & \bfseries Balance\\
\hline
\endhead
%s
\end{longtable}
Closing Balance : %s\par
\end{landscape}
\end{document}
""" % (indian(opening), "\n".join(lines), indian(rows[-1][5]))
    path = os.path.join(tmp, "lua_sbi.tex")
    open(path, "w").write(src)
    for _ in range(2):
        subprocess.run(["lualatex", "-interaction=nonstopmode", "-halt-on-error", "lua_sbi.tex"], cwd=tmp, check=True,
                       stdout=subprocess.DEVNULL)
    os.replace(os.path.join(tmp, "lua_sbi.pdf"), os.path.join(out, "lua_sbi.pdf"))
    write_truth(os.path.join(out, "lua_sbi.csv"), rows, opening)


PRAWN_HDFC = r'''
require 'prawn'
require 'prawn/table'
rows_path, out, opening, closing = ARGV
rows = File.readlines(rows_path, chomp: true).map { |l| l.split("\t", -1) }
data = [['Date', 'Narration', 'Chq./Ref.No.', 'Value Dt', 'Withdrawal Amt.', 'Deposit Amt.', 'Closing Balance']]
rows.each { |d, v, n, r, w, c, b| data << [d, n, r, v, w, c, b] }
Prawn::Document.generate(out, page_size: 'A4', margin: [40, 28, 40, 28], info: { Producer: 'Prawn' }) do |pdf|
  pdf.font_size 7
  pdf.text 'HDFC BANK LTD', size: 11, style: :bold
  pdf.move_down 4
  pdf.text 'M/S. SHREE SAI TRADERS'
  pdf.text 'Account No : 50200012345678        A/C Open Date : 12/05/2019'
  pdf.text 'RTGS/NEFT IFSC : HDFC0001234        Branch : KORAMANGALA'
  pdf.text 'Statement From : 01/04/2026  To : 30/06/2026'
  pdf.move_down 8
  pdf.table(data, header: true, column_widths: [38, 196, 92, 38, 59, 59, 57],
            cell_style: { padding: [2, 3, 2, 3], borders: [:bottom], border_width: 0.3, size: 7 }) do
    row(0).font_style = :bold
    columns(4..6).align = :right
  end
  pdf.move_down 8
  pdf.text "Opening Balance : #{opening}      Closing Balance : #{closing}"
  pdf.number_pages 'Page <page> of <total>', at: [pdf.bounds.right - 120, -12], width: 120, align: :right, size: 6.5
end
'''


def prawn_hdfc(out, tmp):
    rows, opening = make_rows(150, 1303, APRIL)
    script = os.path.join(tmp, "hdfc.rb")
    open(script, "w").write(PRAWN_HDFC)
    plain = os.path.join(tmp, "prawn_hdfc.pdf")
    subprocess.run(["ruby", script, rows_file(tmp, "hdfc", rows, "%d/%m/%y"), plain, indian(opening),
                    indian(rows[-1][5])], check=True)
    subprocess.run(["qpdf", "--object-streams=generate", "--compress-streams=y", "--deterministic-id", plain,
                    os.path.join(out, "prawn_hdfc.pdf")], check=True)
    write_truth(os.path.join(out, "prawn_hdfc.csv"), rows, opening)


def main():
    out = sys.argv[1]
    only = sys.argv[2:]
    with tempfile.TemporaryDirectory() as tmp:
        for make in (perl_canara, lua_sbi, prawn_hdfc):
            if not only or make.__name__ in only:
                make(out, tmp)


if __name__ == "__main__":
    main()
