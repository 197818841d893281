#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The serial actions of the stock screen and its edit dialog: each checks the right,
// then refreshes every serial list on success.
class EleSerialActions : public FormController {
    Q_OBJECT
    QML_ELEMENT
public:
    using FormController::FormController;
    Q_INVOKABLE void edit(const QString& id, const QString& serialNumber, const QString& imei, const QString& notes)
    {
        runEdit(id, serialNumber, imei, notes);
    }
    Q_INVOKABLE void markReturned(const QString& id) { runChange(id, true); }
    Q_INVOKABLE void remove(const QString& id) { runChange(id, false); }
    Q_INVOKABLE QString imeiWarning(const QString& imei) const;
    QCoro::Task<bool> runEdit(QString id, QString serialNumber, QString imei, QString notes);
    QCoro::Task<bool> runChange(QString id, bool markReturned);
};

// The add serials screen: the product, the rows (serial number and IMEI each, a
// warning per IMEI), the bulk paste, the purchase reference and unit cost, the save.
class AddSerialsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    // The rows change only when rows come or go (so a row's fields keep their focus while
    // typed into); counts and warnings follow every keystroke.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QStringList warnings READ warnings NOTIFY textsChanged)
    Q_PROPERTY(int unitCount READ unitCount NOTIFY textsChanged)
    Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY textsChanged)
    Q_PROPERTY(QString purchaseRef MEMBER m_purchaseRef NOTIFY textsChanged)
    Q_PROPERTY(QString unitCost MEMBER m_unitCost NOTIFY textsChanged)
    Q_PROPERTY(QString unitCostError READ unitCostError NOTIFY textsChanged)
public:
    explicit AddSerialsController(QObject* parent = nullptr);

    QVariantList rows() const;
    QStringList warnings() const;
    int unitCount() const;
    QString productId() const { return m_productId; }
    void setProductId(const QString& id);
    QString unitCostError() const { return m_unitCostError; }

    Q_INVOKABLE void addRow();
    Q_INVOKABLE void removeRow(int index);
    Q_INVOKABLE void setSerial(int index, const QString& text);
    Q_INVOKABLE void setImei(int index, const QString& text);
    // A scanned code into a row's field ("serial" or "imei"); the last row gains a new
    // empty row after it.
    Q_INVOKABLE void scanned(int index, const QString& field, const QString& code);
    // Pasted text: blank rows go, one row per unit, then one empty row.
    Q_INVOKABLE int pasteBulk(const QString& text);
    // Checks and sends; with IMEI warnings it asks first (`confirmWarnings`) unless
    // `confirmed`.
    Q_INVOKABLE void save(bool confirmed = false) { runSave(confirmed); }
    QCoro::Task<bool> runSave(bool confirmed);

signals:
    void rowsChanged();
    void textsChanged();
    void confirmWarnings(int count);

private:
    struct Row {
        QString serial;
        QString imei;
    };
    // A row's field as typed: the rows stay (a field keeps its focus), the counts and
    // warnings follow; a row gone or a text unchanged tells nothing.
    void setRowText(int index, QString Row::*field, const QString& text);
    QList<Row> m_rows;
    QString m_productId;
    QString m_purchaseRef;
    QString m_unitCost;
    QString m_unitCostError;
};

} // namespace brovan
