// Masters read again when another connection changed the books: another copy of the program,
// or a worker, committed since this connection read them. Kept figures are worked out only
// from masters as new as the snapshot they read.
#pragma once

class Books;

// The company's particulars kept in meta into `books.info`.
void read_company_info(Books& books);

// The particulars and every master read again when another connection has committed since
// the masters were last read whole (`Books::load_masters`); true when they were.
bool reload_masters_changed_elsewhere(Books& books);
