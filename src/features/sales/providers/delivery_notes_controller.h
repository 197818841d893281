#pragma once

#include "features/sales/data/sales_order_models.h"
#include "features/sales/providers/server_list_controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The delivery notes screen: the server's notes with a search, the status of each
// (reversal row, active, reversed) and the reversal of an active note. Several notes can
// be in reversal at once; a finished one fetches the notes and the orders again.
class DeliveryNotesController : public ServerListController {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DeliveryNotesController(QObject* parent = nullptr);

    int totalCount() const override { return int(m_notes.size()); }
    bool isReversing(const QString& noteId) const { return isBusy(noteId); }

    Q_INVOKABLE void retry();
    // What the reverse dialog answered: the date and the trimmed reason (may be empty).
    Q_INVOKABLE void reverse(const QString& noteId, const QDateTime& date, const QString& reason)
    {
        runReverse(noteId, date, reason);
    }
    QCoro::Task<bool> runReverse(QString noteId, QDateTime date, QString reason);

private:
    void rebuild() override;

    QList<DeliveryNoteModel> m_notes;
};

} // namespace brovan
