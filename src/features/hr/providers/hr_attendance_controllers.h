#pragma once

#include "core/utils/business_day.h"
#include "core/ui/form_controller.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace brovan {

class LiveQueryBase;

class RemoteValue;

namespace hr_attendance_controllers {
struct RosterIndex;
}

// The roster's rows for the list view: the employees the search keeps, each with the
// day's mark. A mark changes its one row in place, so the view keeps its scroll
// position in a long roster; only a new search or a new employee list resets it.
class AttendanceRosterModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the roster controller")
public:
    enum Role { RowIdRole = Qt::UserRole + 1, NameRole, SubtitleRole, InitialRole, StatusRole };
    explicit AttendanceRosterModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class AttendanceRosterController;
    std::function<int()> m_count;
    std::function<QVariant(int, int)> m_data;
    void reset(const std::function<void()>& change);
    void statusChanged(int row);
};

// The day's attendance roster: every active employee with the day's mark, filtered by
// the search as typed. A tapped mark shows at once and is written locally (one row per
// employee and day, queued for the server); a failed one goes back to what the
// database holds and says why. Marking needs "hr.attendance.manage".
class AttendanceRosterController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime selectedDate READ selectedDate NOTIFY dateChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY dateChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(AttendanceRosterModel* model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool noEmployees READ noEmployees NOTIFY changed)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY changed)
    Q_PROPERTY(bool canMark READ canMark NOTIFY changed)
public:
    explicit AttendanceRosterController(QObject* parent = nullptr);
    ~AttendanceRosterController() override;

    QDateTime selectedDate() const { return m_date; }
    QString dateLabel() const;
    QVariantList rows() const;
    AttendanceRosterModel* model() { return &m_model; }
    bool loading() const;
    QString loadError() const;
    bool noEmployees() const;
    bool noMatch() const;
    bool canMark() const;

    Q_INVOKABLE void setSearch(const QString& text);
    // The picked day, at its local midnight.
    Q_INVOKABLE void pickDate(const QDate& day);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void mark(qint64 employeeId, const QString& status);
    QCoro::Task<bool> markAsync(qint64 employeeId, QString status);

    // The day in the shared form (Fmt::date).
    static QString dayMonthYear(const QDate& d);

signals:
    void changed();
    void dateChanged();

private:
    void watchDay();
    void reindex();
    void refilter();
    QString statusOf(qint64 employeeId) const;
    // Runs a change of the marks and tells the model the rows whose mark it moved.
    void changeMarks(const std::function<void()>& change);
    QDateTime m_date;
    QString m_search;
    QPointer<LiveQueryBase> m_employees;
    QPointer<LiveQueryBase> m_day;
    std::unique_ptr<hr_attendance_controllers::RosterIndex> m_index;
    // The last marks the day's query delivered (kept while it loads again or fails),
    // and the taps that are not written yet.
    QHash<qint64, QString> m_marks;
    QHash<qint64, QString> m_pending;
    // The entries the search keeps (indexes into the roster index), the model's rows.
    std::vector<int> m_shown;
    QHash<qint64, int> m_rowOf;
    AttendanceRosterModel m_model;
};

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
};

// Rows of a list view as maps (role "entry"), replaced by the smallest middle range that
// changed: a view keeps its scroll position when one record changes.
class HrEntryRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by controllers")
public:
    explicit HrEntryRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "entry"}}; }
    void setRows(const QVariantList& rows);

private:
    QVariantList m_rows;
};

// Every leave request, newest first, with approve and reject for the pending ones
// (both need "hr.leave.approve"; each awaits its write and reports a failure).
class LeaveScreenController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList requests READ requests NOTIFY changed)
    Q_PROPERTY(HrEntryRowsModel* model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool canDecide READ canDecide NOTIFY changed)
public:
    explicit LeaveScreenController(QObject* parent = nullptr);
    ~LeaveScreenController() override;

    QVariantList requests() const;
    HrEntryRowsModel* model() { return &m_model; }
    bool loading() const;
    QString loadError() const;
    bool canDecide() const;

    Q_INVOKABLE void approve(qint64 id);
    Q_INVOKABLE void reject(qint64 id, const QString& reason);
    QCoro::Task<bool> decideAsync(qint64 id, bool approved, QString reason);

    static QString statusLabel(const QString& status);
    static QString typeLabel(const QString& type);
    // "d/M": day and month without leading zeros or year.
    static QString dayMonth(const QDateTime& t);

signals:
    void changed();

private:
    QPointer<LiveQueryBase> m_list;
    HrEntryRowsModel m_model;
};

// The side form of the leave screen: an active employee, a type, two days (held at
// their local midnights, so the count is the calendar days whichever was picked) and
// an optional reason; saved locally as a pending request.
class LeaveFormController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList employees READ employees NOTIFY employeesChanged)
    Q_PROPERTY(bool employeesReady READ employeesReady NOTIFY employeesChanged)
    Q_PROPERTY(qint64 employeeId READ employeeId WRITE setEmployeeId NOTIFY changed)
    Q_PROPERTY(QString leaveType READ leaveType WRITE setLeaveType NOTIFY changed)
    Q_PROPERTY(QDate startDate READ startDate NOTIFY changed)
    Q_PROPERTY(QDate endDate READ endDate NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
public:
    explicit LeaveFormController(QObject* parent = nullptr);
    ~LeaveFormController() override;

    QVariantList employees() const;
    bool employeesReady() const;
    qint64 employeeId() const { return m_employee; }
    void setEmployeeId(qint64 id);
    QString leaveType() const { return m_type; }
    void setLeaveType(const QString& type);
    QDate startDate() const { return BusinessDay::dayOf(m_start); }
    QDate endDate() const { return BusinessDay::dayOf(m_end); }
    QString startLabel() const;
    QString endLabel() const;
    int dayCount() const;
    bool canSubmit() const { return m_employee > 0 && !busy(); }

    // A start after the end moves the end to it.
    Q_INVOKABLE void pickStart(const QDate& day);
    Q_INVOKABLE void pickEnd(const QDate& day);
    Q_INVOKABLE void submit(const QString& reason);
    QCoro::Task<bool> submitAsync(QString reason);

signals:
    void changed();
    void employeesChanged();

private:
    QPointer<LiveQueryBase> m_employees;
    qint64 m_employee = 0;
    QString m_type = QStringLiteral("casual");
    QDateTime m_start;
    QDateTime m_end;
};

// The signed-in user's own HR page, read from the server: name, this month's counts,
// leave balances and payslips. Any failure reads as "not linked".
class MyHrController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString employeeId READ employeeId NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString designation READ designation NOTIFY changed)
    Q_PROPERTY(QVariantList attendance READ attendance NOTIFY changed)
    Q_PROPERTY(QVariantList balances READ balances NOTIFY changed)
    Q_PROPERTY(QVariantList payslips READ payslips NOTIFY changed)
public:
    explicit MyHrController(QObject* parent = nullptr);
    ~MyHrController() override;

    bool loading() const;
    bool failed() const;
    QString employeeId() const;
    QString name() const;
    QString designation() const;
    QVariantList attendance() const;
    QVariantList balances() const;
    QVariantList payslips() const;

    Q_INVOKABLE void refresh();

    // Whole numbers without decimals, others to one decimal.
    static QString days(double value);
    // The month clamped into 1..12, its short English name, a blank and the year.
    static QString payslipTitle(qint64 month, qint64 year);
    static QString payslipStatusLabel(const QString& status);

signals:
    void changed();

private:
    QObject m_watcher;
    RemoteValue* m_value = nullptr;
};

// The apply-leave dialog of the user's own page: sent to the server at once.
class ApplyLeaveController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString employeeId READ employeeId WRITE setEmployeeId NOTIFY changed)
    Q_PROPERTY(QString leaveType READ leaveType WRITE setLeaveType NOTIFY changed)
    Q_PROPERTY(QDate startDate READ startDate NOTIFY changed)
    Q_PROPERTY(QDate endDate READ endDate NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
public:
    explicit ApplyLeaveController(QObject* parent = nullptr);
    ~ApplyLeaveController() override;

    QString employeeId() const { return m_employeeId; }
    void setEmployeeId(const QString& id);
    QString leaveType() const { return m_type; }
    void setLeaveType(const QString& type);
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    QString startLabel() const;
    QString endLabel() const;

    Q_INVOKABLE void pickStart(const QDate& day);
    // Taken as picked, not compared with the start.
    Q_INVOKABLE void pickEnd(const QDate& day);
    Q_INVOKABLE void submit(const QString& reason);
    QCoro::Task<bool> submitAsync(QString reason);

signals:
    void changed();

private:
    QString m_employeeId;
    QString m_type = QStringLiteral("annual");
    QDate m_start;
    QDate m_end;
};

} // namespace brovan
