/*
 * Declares the controller a page drives by setting remoteId first and then opening the settlement
 * or terminating, both of which act on that id.
 */
#pragma once

#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_online_providers.h"

#include <QCoroTask>
#include <QDate>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// Leaving: the termination (online, "hr.employee.manage") and the final settlement.
class LeavingController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString remoteId READ remoteId WRITE setRemoteId NOTIFY remoteIdChanged)
    Q_PROPERTY(QVariantMap settlement READ settlement NOTIFY settlementChanged)
public:
    explicit LeavingController(QObject* parent = nullptr);
    QString remoteId() const { return m_remoteId; }
    void setRemoteId(const QString& id);
    // {state, error, lines: [{label, amount}], net}
    QVariantMap settlement() const;
    Q_INVOKABLE void openSettlement();
    Q_INVOKABLE void closeSettlement();
    Q_INVOKABLE void terminate(const QDate& lastDay);
    QCoro::Task<bool> terminateAsync(QDate lastDay);
signals:
    void remoteIdChanged();
    void settlementChanged();

private:
    // Empty until set; with an empty id no settlement is watched and terminateAsync() returns
    // false.
    QString m_remoteId;
    // Read when the settlement is watched, so a change here needs a rewatch() to follow.
    bool m_open = false;
    HeldServerValue m_settlement;
};

} // namespace brovan
