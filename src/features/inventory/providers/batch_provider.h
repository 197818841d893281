#pragma once

#include "core/database/picked_row.h"
#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "core/ui/live_list_controller.h"
#include "features/inventory/data/batch_repository.h"

#include <QDate>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// Every batch, earliest expiry first (undated last), then the newest; owned by parent.
LiveQuery<std::vector<Batch>>* batchesStreamProvider(QObject* parent);

// The batch list: the rows with their expiry tone, the expired and soon-expiring
// counts, and the status changes and deletes, awaited and their failures shown.
// Its rows (row(int)): id, batchNumber, productName, expiryText, status, statusLabel,
// qtyText, qtyWhole, synced, tone ("muted", "expired", "soon", "fine"), and the actions
// it offers (canRecall, canExpire, canActivate).
class BatchListController : public LiveListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int expired READ expired NOTIFY rowsChanged)
    Q_PROPERTY(int expiringSoon READ expiringSoon NOTIFY rowsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit BatchListController(QObject* parent = nullptr);
    int expired() const { return summary().expired; }
    int expiringSoon() const { return summary().expiringSoon; }
    bool canManage() const;

    // The actions sheet opens on a batch: its id with the file it was listed from.
    Q_INVOKABLE void pickBatch(qint64 batchId);
    // Each acts on the batch the sheet opened on, while that file is still open.
    Q_INVOKABLE void setStatus(qint64 batchId, const QString& status);
    Q_INVOKABLE void deleteBatch(qint64 batchId);
    QCoro::Task<bool> setStatusAsync(qint64 batchId, QString status);
    QCoro::Task<bool> deleteBatchAsync(qint64 batchId);

    static QString statusLabel(const QString& status);
    static QString tone(const Batch& b, const QDateTime& now);
    static QVariantMap rowOf(const Batch& b, const QDateTime& now);

private:
    // The counts as of now, for a batch can expire while the list stands still.
    BatchExpirySummary summary() const;
    bool mayManage();
    LiveQuery<std::vector<Batch>>* m_live = nullptr;
    QTimer m_clock; // the tones and counts move with time
    PickedRow m_pick;
};

// The batch entry form.
class CreateBatchController : public FormController {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit CreateBatchController(QObject* parent = nullptr);
    // The page's product was taken from the picker, in the file open now.
    Q_INVOKABLE void choose() { m_choiceDropped = false; }
    // The product as the picker gives it; a date may be null (none).
    Q_INVOKABLE void submit(const QVariantMap& product, const QString& batchNumber, const QString& quantity,
        const QString& rate, const QString& notes, const QVariant& manufactured, const QVariant& expires);
    QCoro::Task<bool> submitAsync(QVariantMap product, QString batchNumber, QString quantity, QString rate, QString notes,
        QDate manufactured, QDate expires);

signals:
    // The database changed: the product picked before names another product, or none.
    void choiceDropped();

private:
    bool m_choiceDropped = false;
};

} // namespace brovan
