-- A company file of an older structure, before the later columns, the history table,
-- stock categories, budgets and change capture existed. Its ledgers were caught half way
-- through the depreciation upgrade: dep_on is there, dep_rate, dep_method and dep_half not.
PRAGMA foreign_keys=ON;
CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT);
CREATE TABLE groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  parent INTEGER NOT NULL DEFAULT 0, nature TEXT NOT NULL, gross INTEGER NOT NULL DEFAULT 0,
  reserved INTEGER NOT NULL DEFAULT 0, subledger INTEGER NOT NULL DEFAULT 0, sortkey INTEGER NOT NULL DEFAULT 0);
CREATE TABLE ledgers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  grp INTEGER NOT NULL, opening INTEGER NOT NULL DEFAULT 0, billwise INTEGER DEFAULT 0, credit_days INTEGER DEFAULT 0,
  cost_centres INTEGER DEFAULT 0, interest INTEGER DEFAULT 0, int_rate REAL DEFAULT 0, inventory INTEGER DEFAULT 0,
  roundoff INTEGER DEFAULT 0, reserved INTEGER DEFAULT 0, address TEXT, state TEXT, gstin TEXT, pan TEXT,
  reg_type TEXT, hsn TEXT, tax_type TEXT, duty_head TEXT, payhead_type TEXT, payhead_calc TEXT, bank_acno TEXT,
  ifsc TEXT, phone TEXT, email TEXT, gst_applicable INTEGER DEFAULT 0, gst_rate REAL DEFAULT 0,
  duty_rate REAL DEFAULT 0, dep_on INTEGER DEFAULT 0);
CREATE TABLE vtypes(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, base TEXT NOT NULL,
  abbr TEXT, numbering TEXT, prefix TEXT, suffix TEXT, width INTEGER DEFAULT 0, start INTEGER DEFAULT 1,
  prevent_dup INTEGER DEFAULT 1, active INTEGER DEFAULT 1, effective_date INTEGER DEFAULT 0,
  common_narr INTEGER DEFAULT 1, narr_each INTEGER DEFAULT 0, print_after INTEGER DEFAULT 0,
  single_entry INTEGER DEFAULT 1);
CREATE TABLE units(id INTEGER PRIMARY KEY, symbol TEXT NOT NULL UNIQUE COLLATE NOCASE, formal TEXT,
  decimals INTEGER DEFAULT 0);
CREATE TABLE stock_groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0, addable INTEGER DEFAULT 1);
CREATE TABLE godowns(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, parent INTEGER DEFAULT 0,
  address TEXT);
CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  grp INTEGER DEFAULT 0, unit INTEGER DEFAULT 0, hsn TEXT, valuation TEXT, part_no TEXT, gst_rate REAL DEFAULT 0,
  std_rate REAL DEFAULT 0, reorder REAL DEFAULT 0, batches INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);
CREATE TABLE item_openings(id INTEGER PRIMARY KEY, item INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  godown INTEGER, batch TEXT, qty REAL, rate REAL, amount INTEGER);
CREATE TABLE cost_centres(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0, employee INTEGER DEFAULT 0, joining INTEGER DEFAULT 0, dob INTEGER DEFAULT 0,
  designation TEXT, emp_no TEXT, gender TEXT, pan TEXT, aadhaar TEXT, uan TEXT, pf TEXT, esi TEXT, bank TEXT,
  phone TEXT, email TEXT, address TEXT);
CREATE TABLE vouchers(id INTEGER PRIMARY KEY, vtype INTEGER NOT NULL REFERENCES vtypes(id), number TEXT,
  date INTEGER NOT NULL, ref_no TEXT, ref_date INTEGER DEFAULT 0, party INTEGER DEFAULT 0, narration TEXT,
  posting INTEGER NOT NULL DEFAULT 1, optional INTEGER DEFAULT 0, postdated INTEGER DEFAULT 0,
  cancelled INTEGER DEFAULT 0, addl_pct REAL DEFAULT 0, created TEXT DEFAULT (datetime('now','localtime')),
  altered TEXT);
CREATE TABLE entries(id INTEGER PRIMARY KEY, voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE,
  seq INTEGER, ledger INTEGER NOT NULL REFERENCES ledgers(id), amount INTEGER NOT NULL);
CREATE TABLE bills(id INTEGER PRIMARY KEY, ledger INTEGER NOT NULL,
  voucher INTEGER REFERENCES vouchers(id) ON DELETE CASCADE, entry INTEGER REFERENCES entries(id) ON DELETE CASCADE,
  kind TEXT, name TEXT, date INTEGER, due INTEGER, amount INTEGER);
CREATE TABLE cc_allocs(id INTEGER PRIMARY KEY, entry INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE,
  cc INTEGER NOT NULL, amount INTEGER NOT NULL);
CREATE TABLE inv(id INTEGER PRIMARY KEY, voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE,
  entry INTEGER REFERENCES entries(id) ON DELETE CASCADE, seq INTEGER, item INTEGER NOT NULL REFERENCES items(id),
  godown INTEGER DEFAULT 0, batch TEXT, qty REAL, rate REAL, disc REAL, amount INTEGER, role INTEGER DEFAULT 0,
  order_no TEXT, tracking_no TEXT, due INTEGER DEFAULT 0, mfg INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);
CREATE INDEX ix_v_date ON vouchers(date);
CREATE INDEX ix_e_v ON entries(voucher);

INSERT INTO meta VALUES('name','Old Traders'),('state','Rajasthan'),('cfg.data_ver','3'),('today','20250510');
INSERT INTO groups(id,name,nature,reserved) VALUES(1,'Capital Account','L',1),(2,'Sundry Debtors','A',1),
  (3,'Sales Accounts','I',1),(4,'Cash-in-Hand','A',1),(5,'My Debtors','A',0);
INSERT INTO ledgers(id,name,grp,opening,dep_on) VALUES(1,'Cash',4,500000,0),(2,'Profit & Loss A/c',1,0,0),
  (3,'Sharma Stores',5,-1250050,0),(4,'Sales',3,0,0);
INSERT INTO vtypes(id,name,base,prefix) VALUES(1,'Sales','Sales',NULL),(2,'Receipt','Receipt',NULL),
  (3,'Counter Sale','Sales','CS/');
INSERT INTO units(id,symbol,formal,decimals) VALUES(1,'Nos','Numbers',0),(2,'Kg','Kilograms',3);
INSERT INTO stock_groups(id,name) VALUES(1,'Grocery');
INSERT INTO godowns(id,name) VALUES(1,'Main Location');
INSERT INTO items(id,name,grp,unit,hsn,gst_rate) VALUES(1,'Basmati Rice',1,2,'1006',5),(2,'Sugar',1,2,'1701',5);
INSERT INTO item_openings(item,godown,qty,rate,amount) VALUES(1,1,100,80,800000);
INSERT INTO cost_centres(id,name) VALUES(1,'Shop');
INSERT INTO vouchers(id,vtype,number,date,party) VALUES(1,1,'1',20250402,3),(2,3,'CS/1',20250403,0);
INSERT INTO entries(id,voucher,seq,ledger,amount) VALUES(1,1,0,3,105000),(2,1,1,4,-105000),
  (3,2,0,1,4000),(4,2,1,4,-4000);
INSERT INTO inv(voucher,entry,seq,item,godown,qty,rate,amount) VALUES(1,2,0,1,1,10,100,100000);
INSERT INTO bills(ledger,voucher,entry,kind,name,date,amount) VALUES(3,1,1,'New Ref','1',20250402,105000);
