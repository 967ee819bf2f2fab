#!/usr/bin/env python3
"""Checks a company file after a saved Generate Sales run, reading it with sqlite3 alone.

    check_generated.py BOOKS SLOTS PROFIT_PCT MOST_LINES

SLOTS is the run's plan, one slot a line: "date amount receipt" (amount in paise, receipt 0
for none), in the order the slots were filled. Breaches printed, one a line:
  - a godown of an item below 0 at the end of any date (every voucher and opening counted);
  - a generated invoice whose total is not the amount of the next slot of its date (slots
    whose invoice was not made are passed over), or a receipt whose invoices do not add
    up to it to the paisa;
  - an invoice of more lines than MOST_LINES;
  - a line priced below its cost or above cost + twice PROFIT_PCT (cost: the average of
    every receipt into stock up to the invoice's date, openings included).
Exits 1 when there is a breach."""
import sqlite3
import sys
from collections import defaultdict

DIRECTION = {"Purchase": 1, "Sales": -1, "Credit Note": 1, "Debit Note": -1,
             "Receipt Note": 1, "Delivery Note": -1, "Rejections In": 1, "Rejections Out": -1}


def main(path, slots_path, profit, most_lines):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    bad = []

    # Stock by item and godown, and every receipt into stock for the cost.
    moves = defaultdict(lambda: defaultdict(float))
    inward = defaultdict(list)  # item -> [(date, qty, paise)]
    for item, godown, qty, amount in db.execute(
            "SELECT item, COALESCE(godown,0), qty, COALESCE(amount,0) FROM item_openings"):
        moves[(item, godown)][0] += qty
        if qty > 0:
            inward[item].append((0, qty, amount))
    for item, godown, qty, amount, role, date, base in db.execute(
            "SELECT i.item, COALESCE(i.godown,0), i.qty, COALESCE(i.amount,0), COALESCE(i.role,0), v.date, t.base "
            "FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
            "WHERE v.optional=0 AND v.cancelled=0 AND COALESCE(i.tracking_no,'')=''"):
        if base in ("Stock Journal", "Manufacturing Journal"):
            signed = qty if role == 2 else -qty if role == 1 else 0
        else:
            signed = DIRECTION.get(base, 0) * qty
        moves[(item, godown)][date] += signed
        if signed > 0 and role == 0:
            inward[item].append((date, signed, amount))
    for (item, godown), by_date in sorted(moves.items()):
        held = 0.0
        for date in sorted(by_date):
            held += by_date[date]
            if held < -1e-6:
                bad.append(f"item {item} in godown {godown} stands at {held:g} on {date}")
                break

    std_rate = {i: r for i, r in db.execute("SELECT id, COALESCE(std_rate,0) FROM items")}

    def cost_on(item, date):
        qty = sum(q for d, q, a in inward[item] if d <= date)
        value = sum(a for d, q, a in inward[item] if d <= date) / 100.0
        return value / qty if qty > 0 and value > 0 else std_rate.get(item, 0.0)

    slots = []
    with open(slots_path) as f:
        for line in f:
            if line.strip():
                d, a, r = line.split()
                slots.append((int(d), int(a), int(r)))

    receipt_of = {s: r for s, r in db.execute("SELECT sale, receipt FROM gen_links")}
    invoices = db.execute("SELECT v.id, v.date, v.party FROM vouchers v WHERE v.narration='Sale (generated)' "
                          "ORDER BY v.id").fetchall()
    if not invoices:
        bad.append("no generated sale")
    at = 0
    by_receipt = defaultdict(int)
    for vid, date, party in invoices:
        total = db.execute("SELECT amount FROM entries WHERE voucher=? AND ledger=? ORDER BY seq LIMIT 1",
                           (vid, party)).fetchone()[0]
        receipt = receipt_of.get(vid, 0)
        while at < len(slots) and not (slots[at][0] == date and slots[at][1] == total and slots[at][2] == receipt):
            at += 1
        if at == len(slots):
            bad.append(f"invoice {vid} of {date}: {total} is no slot's amount")
            at = 0
        else:
            at += 1
        if receipt:
            by_receipt[receipt] += total

        lines = db.execute("SELECT item, qty, amount FROM inv WHERE voucher=?", (vid,)).fetchall()
        if len(lines) > most_lines:
            bad.append(f"invoice {vid} holds {len(lines)} lines")
        for item, qty, amount in lines:
            cost = cost_on(item, date)
            low = cost * qty * 100.0
            high = cost * (1 + 2 * profit / 100.0) * qty * 100.0
            if amount < low - 0.5 or amount > high + 0.5:
                bad.append(f"invoice {vid}: item {item} x {qty:g} at {amount} paise, outside {low:.2f} - {high:.2f}")

    for receipt, sold in by_receipt.items():
        row = db.execute("SELECT COALESCE(SUM(amount),0) FROM entries WHERE voucher=? AND amount>0",
                         (receipt,)).fetchone()
        if row[0] != sold:
            bad.append(f"receipt {receipt} of {row[0]} sold for {sold}")

    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])))
