// Stock vouchers written straight into the tables (see stock_rows.h).
#include "tests/kit/stock_rows.h"

#include "core/books.h"

#include <sqlite3.h>

#include <stdexcept>

namespace kit {

int64_t stock_voucher(Books& b, const std::string& type, int date, const std::vector<StockLine>& lines,
                      StockVoucherFlags flags)
{
    // Looking the type up before the transaction opens means an unknown name throws with nothing
    // written.
    const VoucherType* vt = b.vtype_by_name(type);
    if (!vt) throw std::runtime_error("kit: no voucher type " + type);
    Tx tx(b.db);
    {
        Stmt st(b.db, "INSERT INTO vouchers(vtype,number,date,posting,optional,cancelled) VALUES(?,?,?,0,?,?)");
        st.bind_int(vt->id).bind_text("").bind_int(date).bind_int(flags.optional).bind_int(flags.cancelled);
        st.run();
    }
    // Read before the lines go in, because an insert into inv would move the connection's last
    // rowid away from the voucher.
    const int64_t id = sqlite3_last_insert_rowid(b.db.handle());
    Stmt ins(b.db, "INSERT INTO inv(voucher,seq,item,godown,batch,qty,rate,amount,role,tracking_no) "
                   "VALUES(?,?,?,?,?,?,?,?,?,?)");
    int seq = 0;
    for (const StockLine& l : lines) {
        // The amount is in paise and the rate in rupees a unit: 5000 paise for 10 gives 5000 / 100
        // / 10 = 5. A zero quantity takes rate 0 rather than dividing by it.
        const double rate = l.qty != 0 ? static_cast<double>(l.amount) / 100.0 / l.qty : 0;
        ins.bind_int(id).bind_int(seq++).bind_int(l.item).bind_int(l.godown).bind_text(l.batch);
        ins.bind_double(l.qty).bind_double(rate).bind_int(l.amount).bind_int(l.role).bind_text(l.tracking_no);
        ins.run();
    }
    tx.commit();
    return id;
}

}
