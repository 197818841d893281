#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class LiveQueryBase;

// The signed-in user's own check-in and check-out for today, straight to the server.
// Shown only when the server links the user to an employee. What it says of the day
// comes from today's attendance row of that employee, the roster's own source (a day
// marked by a manager reads "present" on both), and from its own check-in or check-out
// until that row arrives.
class MyAttendanceCardController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString checkInTime READ checkInTime NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
public:
    explicit MyAttendanceCardController(QObject* parent = nullptr);
    ~MyAttendanceCardController() override;

    bool linked() const { return !m_employeeId.isEmpty(); }
    QString name() const { return m_name; }
    QString checkInTime() const;
    QString dayText() const;

    Q_INVOKABLE void checkIn();
    Q_INVOKABLE void checkOut();
    QCoro::Task<> loadAsync();
    QCoro::Task<bool> checkInAsync();
    QCoro::Task<bool> checkOutAsync();

    // The server's "message" of an error answer, else the card's own failure text.
    static QString failureText(std::exception_ptr error);
    static QString twoDigits(int n);
    static QString isoOf(const QDate& d);
    static QString nowTime();

signals:
    void changed();

private:
    void watchToday();
    void readToday();
    void armDayTurn();

    QString m_employeeId;
    QString m_name;
    QString m_checkIn;
    QString m_checkOut; // this card's own check-out of today
    QPointer<LiveQueryBase> m_staff;
    QPointer<LiveQueryBase> m_today;
    // Today's row of the employee, as the roster reads it (empty: none).
    QString m_dayStatus;
    QString m_dayCheckIn;
    QString m_dayCheckOut;
    QDate m_checkInDay; // the local day of m_checkIn: the day its check-out is booked on
    QDate m_day;        // the shop's day whose row is read
    QTimer m_dayTurn;   // looks for the shop's next day, so a card left open moves on to it
};

} // namespace brovan
