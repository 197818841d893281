#pragma once

#include "core/ui/form_controller.h"

#include <QDate>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// A leave request being filled in: its type and its first and last days, today for
// both at the start. `changed` follows each of them.
class LeaveDaysForm : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString leaveType READ leaveType WRITE setLeaveType NOTIFY changed)
public:
    QString leaveType() const { return m_type; }
    // An empty type is ignored.
    void setLeaveType(const QString& type);

    // A start after the end moves the end to it; the end is taken as picked, not
    // compared with the start.
    Q_INVOKABLE void pickStart(const QDate& day);
    Q_INVOKABLE void pickEnd(const QDate& day);

signals:
    void changed();

protected:
    LeaveDaysForm(QString type, QDate today, QObject* parent);

    QString m_type;
    QDate m_start;
    QDate m_end;
};

} // namespace brovan
