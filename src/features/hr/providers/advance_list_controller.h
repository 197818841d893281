#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class LiveQueryBase;

// Salary advances by status tab, the selected one, the issue sheet and the cancel.
class AdvanceListController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    Q_PROPERTY(double outstanding READ outstanding NOTIFY changed)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY changed)
    Q_PROPERTY(bool canRun READ canRun NOTIFY changed)
public:
    explicit AdvanceListController(QObject* parent = nullptr);
    ~AdvanceListController() override;
    QString status() const { return m_status; }
    void setStatus(const QString& s);
    QVariantList rows() const;
    bool ready() const;
    QString listError() const;
    double outstanding() const;
    QVariantMap selected() const;
    bool canRun() const;

    Q_INVOKABLE void select(const QString& remoteId);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void cancel(const QString& remoteId);
    // `employee` is the employee map of the HR employee picker; it is issued to by its
    // server id ("remoteId"), and one without it cannot be.
    Q_INVOKABLE bool canSave(const QVariantMap& employee, const QString& amountText) const;
    Q_INVOKABLE void issue(const QVariantMap& employee, const QString& amountText, const QDateTime& date,
        const QString& instalmentText, const QString& method, const QString& notes);
    QCoro::Task<bool> cancelAsync(QString remoteId);
    QCoro::Task<bool> issueAsync(QVariantMap employee, QString amountText, QDateTime date, QString instalmentText,
        QString method, QString notes);
    QCoro::Task<> refreshAsync(QString status);

signals:
    void changed();
    void dialogDone(const QString& dialog);

private:
    void watch();
    QString m_status = QStringLiteral("active");
    QString m_selected;
    LiveQueryBase* m_query = nullptr;
    LiveQueryBase* m_employees = nullptr; // every local employee, to name each advance's
};

} // namespace brovan
