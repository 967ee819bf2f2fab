-- Every item's stock in every godown, and in every batch of a godown for an item kept in
-- batches, at the end of each date it moved (openings on date 0), read from the stock lines
-- alone: prints item, godown (and batch), date and quantity wherever one stands below 0,
-- nothing when none does.
WITH moves(item, godown, batch, date, qty) AS (
    SELECT item, COALESCE(godown, 0), COALESCE(batch, ''), 0, qty FROM item_openings
    UNION ALL
    SELECT i.item, COALESCE(i.godown, 0), COALESCE(i.batch, ''), v.date,
           CASE
               WHEN t.base IN ('Stock Journal', 'Manufacturing Journal') THEN
                   CASE COALESCE(i.role, 0) WHEN 2 THEN i.qty WHEN 1 THEN -i.qty ELSE 0 END
               WHEN t.base IN ('Purchase', 'Credit Note', 'Receipt Note', 'Rejections In') THEN i.qty
               WHEN t.base IN ('Sales', 'Debit Note', 'Delivery Note', 'Rejections Out') THEN -i.qty
               ELSE 0
           END
    FROM inv i JOIN vouchers v ON v.id = i.voucher JOIN vtypes t ON t.id = v.vtype
    WHERE v.optional = 0 AND v.cancelled = 0 AND COALESCE(i.tracking_no, '') = ''
),
daily AS (SELECT item, godown, date, SUM(qty) AS qty FROM moves GROUP BY item, godown, date),
held AS (
    SELECT item, godown, date, SUM(qty) OVER (PARTITION BY item, godown ORDER BY date) AS held FROM daily
),
batch_daily AS (
    SELECT item, godown, batch, date, SUM(qty) AS qty FROM moves
    WHERE item IN (SELECT id FROM items WHERE batches = 1)
    GROUP BY item, godown, batch, date
),
batch_held AS (
    SELECT item, godown, batch, date,
           SUM(qty) OVER (PARTITION BY item, godown, batch ORDER BY date) AS held FROM batch_daily
)
SELECT line FROM (
    SELECT item, godown, '' AS batch, date,
           COALESCE((SELECT name FROM items WHERE id = held.item), held.item) || ' in ' ||
           COALESCE((SELECT name FROM godowns WHERE id = held.godown), held.godown) || ' on ' || date || ': ' ||
           round(held, 3) AS line
    FROM held WHERE held < -1e-6
    UNION ALL
    SELECT item, godown, batch, date,
           COALESCE((SELECT name FROM items WHERE id = batch_held.item), batch_held.item) || ' in ' ||
           COALESCE((SELECT name FROM godowns WHERE id = batch_held.godown), batch_held.godown) || ', batch ''' ||
           batch || ''' on ' || date || ': ' || round(held, 3)
    FROM batch_held WHERE held < -1e-6
) ORDER BY item, godown, batch, date;
