/*
 * Turns lists of parties, products and invoices into translated column titles and rows of cells
 * for a CSV file. Each table method fills its header through translated() and then appends one row
 * per item in the same column order. The value() and money2() overloads accept plain or optional
 * fields, so one template serves either kind of row class. Nothing is encoded or written here, and
 * no state is kept between calls.
 */
#pragma once

#include "core/export/csv.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "platform/platform.h"

#include <QDateTime>
#include <QHash>
#include <optional>

namespace brovan {

// Header and rows of the list exports. Templates over the row classes of the
// catalogue, parties and invoices (any row with the named fields serves), so that the
// exports do not depend on how a nullable column is represented.
class ListCsv {
public:
    // Position alone ties a cell to its title, so a column added to or moved in a header must
    // change in the rows too.
    struct Table {
        QStringList header;
        QList<CsvBuilder::Row> rows;
    };

    // stem + "-" + today's date + ".csv"
    static QString filename(const QString& stem)
    {
        return stem + u'-' + Fmt::isoDate(Platform::clock().now()) + QStringLiteral(".csv");
    }

    // Money values go out as numbers taken to 2 decimals (1234.567 → 1234.57), rounded
    // half up the way the screens show them.
    static QVariant money2(double v) { return Rounding::halfAway(Rounding::finiteOr0(v), 2); }
    // An absent amount stays an invalid QVariant and does not become 0, so a missing credit limit
    // differs from a limit of zero.
    static QVariant money2(const std::optional<double>& v) { return v ? money2(*v) : QVariant(); }

    // An empty string stays a valid value; of the value() overloads, those for optionals give an
    // invalid QVariant, and only for nullopt.
    static QVariant value(const QString& v) { return v; }
    static QVariant value(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }
    // Not rounded, unlike money2(): 7.125 stays 7.125 here, where money2() would give 7.13.
    static QVariant value(double v) { return v; }
    static QVariant value(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
    static QVariant value(int v) { return v; }
    static QVariant value(qint64 v) { return v; }
    static QVariant value(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(); }
    static QVariant value(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }

    template <class Party> static Table parties(const QList<Party>& list)
    {
        Table t;
        t.header = translated({"export.col_name", "export.col_type", "export.col_phone", "export.col_email",
            "export.col_address", "export.col_area", "export.col_bin", "export.col_balance", "export.col_credit_limit"});
        for (const auto& p : list)
            t.rows.append({value(p.name), value(p.contactType), value(p.phone), value(p.email), value(p.address),
                value(p.areaZone), value(p.taxId), money2(p.openingBalance), money2(p.creditLimit)});
        return t;
    }

    template <class Product> static Table products(const QList<Product>& list)
    {
        Table t;
        t.header = translated({"export.col_sku", "export.col_barcode", "export.col_name", "export.col_name_bn",
            "export.col_brand", "export.col_unit", "export.col_cost_price", "export.col_sale_price",
            "export.col_wholesale_price", "export.col_vat_rate", "export.col_stock", "export.col_reorder_level",
            "export.col_active"});
        // Both words are looked up once, before the loop, and reused for each product.
        const QString yes = Localization::instance().t(QStringLiteral("export.yes"));
        const QString no = Localization::instance().t(QStringLiteral("export.no"));
        for (const auto& p : list)
            t.rows.append({value(p.sku), value(p.barcode), value(p.name), value(p.nameBn), value(p.brand), value(p.unit),
                money2(p.costPrice), money2(p.salePrice), money2(p.wholesalePrice), value(p.vatRate), value(p.currentStock),
                value(p.reorderLevel), p.isActive ? yes : no});
        return t;
    }

    // Amounts in the invoice's own currency; nothing is converted.
    template <class Invoice, class Id>
    static Table invoices(const QList<Invoice>& list, const QHash<Id, QString>& names, const QHash<Id, QString>& phones)
    {
        Table t;
        t.header = translated({"export.col_invoice_no", "export.col_date", "export.col_customer", "export.col_phone",
            "export.col_subtotal", "export.col_discount", "export.col_total", "export.col_paid", "export.col_due",
            "export.col_status"});
        const QString walkIn = Localization::instance().t(QStringLiteral("auto.walk_in"));
        for (const auto& inv : list) {
            const std::optional<Id> customer = idOf<Id>(inv.customerId);
            // The walk-in name stands both for an invoice without a customer and for a customer
            // whose id is not in names.
            const QString name = customer && names.contains(*customer) ? names.value(*customer) : walkIn;
            // Looked up apart from the name, so a customer without a known phone keeps the name
            // and gets an empty phone cell.
            const QVariant phone = customer && phones.contains(*customer) ? QVariant(phones.value(*customer)) : QVariant();
            // The date is the local day: an invoice made at 20:30 UTC falls on the next day at
            // UTC+6. The due amount is subtracted before rounding, so it can differ by 0.01 from
            // the rounded columns: 10.006 less 5.004 gives 5.00, beside a total of 10.01 and 5.00
            // paid. An overpaid invoice shows a negative due.
            t.rows.append({value(inv.invoiceNumber), Fmt::isoDate(inv.createdAt.toLocalTime()), name, phone,
                money2(inv.subTotal), money2(inv.discount), money2(inv.grandTotal), money2(inv.paidAmount),
                money2(inv.grandTotal - inv.paidAmount), value(inv.status)});
        }
        return t;
    }

private:
    // The order of the keys becomes the order of the columns.
    static QStringList translated(std::initializer_list<const char*> keys)
    {
        QStringList out;
        for (const char* k : keys)
            out << Localization::instance().t(QString::fromLatin1(k));
        return out;
    }
    // Chosen over the plain overload for optional fields; the explicit Id(*v) converts the row's
    // id to the key type of the hashes.
    template <class Id, class T> static std::optional<Id> idOf(const std::optional<T>& v)
    {
        return v ? std::optional<Id>(Id(*v)) : std::nullopt;
    }
    // A plain id counts as present whatever its value, even 0, so only a failed lookup in names
    // leads to the walk-in name.
    template <class Id, class T> static std::optional<Id> idOf(const T& v) { return Id(v); }
};

} // namespace brovan
