#pragma once

#include "core/database/app_database.h"
#include "features/sales/data/local_document.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// What tells one kind of local document (a quotation, a sales order, a purchase order)
// from the others where they are written alike: its outbox entity, the payload's keys of
// its own date and its second date, and the members of its rows that hold its party, its
// second date and a line's header id.
template <typename Header, typename Line>
struct LocalDocumentKind {
    QString entityType; // "Quotation" / "SalesOrder" / "PurchaseOrder"
    QString dateKey;
    QString secondDateKey;
    std::optional<qint64> Header::*party;
    std::optional<QDateTime> Header::*secondDate;
    Value<qint64> Line::Companion::*parent;
};

// The repository of one kind of local document, whose `Derived` class gives its facts as
// `static const LocalDocumentKind<Header, Line> kind`: a new document is written with its
// lines and its CREATE in one transaction (writeLocalDocument), and its outbox payload is
// built from the stored rows (localDocumentJson).
template <typename Derived, typename Header, typename Line>
class LocalDocumentRepository {
public:
    using HeaderC = typename Header::Companion;
    using LineC = typename Line::Companion;

    explicit LocalDocumentRepository(AppDatabase& db) : m_db(&db) { }

    // Gives the new document's local id.
    QCoro::Task<qint64> createWithItems(HeaderC header, std::vector<LineC> lines) const
    {
        return m_db->transaction([header, lines](DbConnection& c) { return write(c, header, lines); });
    }

    // On the worker, inside the caller's transaction: the whole write of a new document.
    static qint64 write(DbConnection& c, const HeaderC& header, const std::vector<LineC>& lines)
    {
        return writeLocalDocument(c, Derived::kind.entityType, header, lines,
            [](LineC& line, qint64 id) { line.*Derived::kind.parent = id; }, &payload);
    }

    // The outbox payload of a stored document and its lines. A party or a product without
    // a server id yet is left out; the push fills it in once it has one.
    static QJsonObject payload(DbConnection& c, const Header& header, const std::vector<Line>& lines)
    {
        const auto& kind = Derived::kind;
        return localDocumentJson(
            c, header, header.*kind.party, lines, kind.dateKey, kind.secondDateKey, header.*kind.secondDate);
    }

protected:
    AppDatabase* m_db;
};

} // namespace brovan
