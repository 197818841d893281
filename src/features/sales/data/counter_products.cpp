#include "features/sales/data/counter_products.h"

#include "core/database/app_database.h"
#include "core/database/db_connection.h"
#include "core/database/statement.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::vector<CounterProduct> readCounterProducts(DbConnection& c)
{
    // No count first to size the list: counting walks a whole index, a decrypted page
    // at a time, which costs more than the list's growing.
    std::vector<CounterProduct> out;
    // One pass along the table (the flag is tested here): a WHERE on it may send SQLite
    // through an index and back to the table row by row, ten times slower.
    Statement st = c.prepare(u"SELECT id, remote_id, sku, barcode, name, sale_price, wholesale_price, vat_rate, is_active "
                             "FROM products ORDER BY id"_s);
    while (st.step()) {
        if (st.isNull(8) || st.readInt64(8, u"is_active") == 0)
            continue;
        CounterProduct p;
        p.id = st.readInt64(0, u"id");
        p.remoteId = st.readTextOpt(1);
        p.sku = st.readTextOpt(2);
        p.barcode = st.readTextOpt(3);
        p.name = st.readText(4, u"name");
        p.salePrice = st.isNull(5) ? 0 : st.readDouble(5, u"sale_price");
        p.wholesalePrice = st.isNull(6) ? 0 : st.readDouble(6, u"wholesale_price");
        p.vatRate = st.isNull(7) ? 0 : st.readDouble(7, u"vat_rate");
        out.push_back(std::move(p));
    }
    return out;
}

Product CounterProduct::toProduct() const
{
    Product p;
    p.id = id;
    p.remoteId = remoteId;
    p.sku = sku;
    p.barcode = barcode;
    p.name = name;
    p.salePrice = salePrice;
    p.wholesalePrice = wholesalePrice;
    p.vatRate = vatRate;
    p.isActive = true;
    return p;
}

LiveQuery<std::vector<CounterProduct>>* watchCounterProducts(AppDatabase& db, QObject* parent)
{
    return db.watchQuery<std::vector<CounterProduct>>([](DbConnection& c) { return readCounterProducts(c); }, parent);
}

} // namespace brovan
