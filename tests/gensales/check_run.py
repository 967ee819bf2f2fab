#!/usr/bin/env python3
"""Checks a company file after a Generate Sales run, reading it with sqlite3 alone:
no item falls below 0 at the end of any date, each generated sale's GST is within one
paisa of its lines times their rates, and every generated sale is narrated and linked.
Prints each breach; exits 1 when there is one."""
import sqlite3
import sys
from collections import defaultdict

DIRECTION = {"Purchase": 1, "Sales": -1, "Credit Note": 1, "Debit Note": -1,
             "Receipt Note": 1, "Delivery Note": -1, "Rejections In": 1, "Rejections Out": -1}


def rate_on(hist, applicable, date, default):
    """The rate field of the item's GST history entry in force on the date."""
    if not applicable:
        return 0.0
    if not hist.strip():
        return default
    entries = []
    for part in hist.split(";"):
        fields = part.split("|")
        if part.strip() and fields[0].strip().lstrip("-").isdigit():
            entries.append((int(fields[0]), fields[1:]))
    entries.sort(key=lambda e: e[0])
    chosen = entries[0] if entries else None
    for e in entries:
        if e[0] <= date:
            chosen = e
    try:
        return float(chosen[1][0]) if chosen and chosen[1] and chosen[1][0].strip() else default
    except ValueError:
        return 0.0


def main(path):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    bad = []

    moves = defaultdict(lambda: defaultdict(float))
    for item, qty in db.execute("SELECT item, qty FROM item_openings"):
        moves[item][0] += qty
    rows = db.execute("SELECT i.item, i.qty, i.role, v.date, t.base FROM inv i JOIN vouchers v ON v.id=i.voucher "
                      "JOIN vtypes t ON t.id=v.vtype WHERE v.optional=0 AND v.cancelled=0 "
                      "AND COALESCE(i.tracking_no,'')=''")
    for item, qty, role, date, base in rows:
        if base in ("Stock Journal", "Manufacturing Journal"):
            moves[item][date] += qty if role == 2 else -qty if role == 1 else 0
        else:
            moves[item][date] += DIRECTION.get(base, 0) * qty
    for item, by_date in moves.items():
        held = 0.0
        for date in sorted(by_date):
            held += by_date[date]
            if held < -1e-6:
                bad.append(f"item {item} stands at {held:g} on {date}")
                break

    items = {i: (h, a, r) for i, h, a, r in
             db.execute("SELECT id, COALESCE(gst_hist,''), COALESCE(gst_app,1), COALESCE(gst_rate,0) FROM items")}
    duty = {i for (i,) in db.execute("SELECT id FROM ledgers WHERE tax_type='GST' AND duty_head IN "
                                     "('CGST','SGST/UTGST','SGST','IGST')")}
    linked = {s for (s,) in db.execute("SELECT sale FROM gen_links")}
    narrated = set()
    for vid, date, narration in db.execute("SELECT id, date, COALESCE(narration,'') FROM vouchers"):
        generated = narration == "Sale (generated)"
        if generated:
            narrated.add(vid)
        if vid in linked and not generated:
            bad.append(f"voucher {vid} is linked but not narrated as generated")
        if not generated:
            continue
        if vid not in linked:
            bad.append(f"generated sale {vid} has no gen_links row")
        want = 0.0
        for item, amount in db.execute("SELECT item, amount FROM inv WHERE voucher=?", (vid,)):
            hist, applicable, default = items[item]
            want += amount * rate_on(hist, applicable, date, default) / 100.0
        got = -sum(a for l, a in db.execute("SELECT ledger, amount FROM entries WHERE voucher=?", (vid,)) if l in duty)
        if abs(got - want) > 1.0 + 1e-6:
            bad.append(f"generated sale {vid}: GST {got} against {want:.2f} from its lines")
        total = db.execute("SELECT SUM(amount) FROM entries WHERE voucher=?", (vid,)).fetchone()[0]
        if total != 0:
            bad.append(f"generated sale {vid} does not balance ({total})")
    if not narrated:
        bad.append("no generated sale")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
