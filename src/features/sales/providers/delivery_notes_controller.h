#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"
#include "features/sales/data/sales_order_models.h"
#include "features/sales/providers/sales_order_providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The delivery notes screen: the server's notes with a search, the status of each
// (reversal row, active, reversed) and the reversal of an active note. Several notes can
// be in reversal at once; a finished one fetches the notes and the orders again.
class DeliveryNotesController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool hasList READ hasList NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int listedCount READ listedCount NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
public:
    explicit DeliveryNotesController(QObject* parent = nullptr);

    bool loading() const { return SalesOrderProviders::isLoading(m_value); }
    QString loadError() const { return SalesOrderProviders::loadErrorOf(m_value); }
    bool hasList() const { return SalesOrderProviders::holdsList(m_value); }
    QVariantList rows() const { return m_rows; }
    int listedCount() const { return int(m_rows.size()); }
    int totalCount() const { return int(m_notes.size()); }
    QString searchQuery() const { return m_query; }
    void setSearchQuery(const QString& q);
    bool isReversing(const QString& noteId) const { return m_reversing.contains(noteId); }

    Q_INVOKABLE void retry();
    // What the reverse dialog answered: the date and the trimmed reason (may be empty).
    Q_INVOKABLE void reverse(const QString& noteId, const QDateTime& date, const QString& reason)
    {
        runReverse(noteId, date, reason);
    }
    QCoro::Task<bool> runReverse(QString noteId, QDateTime date, QString reason);

signals:
    void changed();

private:
    void rebuild();

    QPointer<RemoteValue> m_value;
    QList<DeliveryNoteModel> m_notes;
    QVariantList m_rows;
    QString m_query;
    QSet<QString> m_reversing;
};

} // namespace brovan
