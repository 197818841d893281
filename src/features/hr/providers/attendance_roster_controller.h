#pragma once

#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_list_screen.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace brovan {

class LiveQueryBase;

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
// The list shown (m_list) is the active employees.
class AttendanceRosterController : public HrListScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime selectedDate READ selectedDate NOTIFY dateChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY dateChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(AttendanceRosterModel* model READ model CONSTANT)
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
    bool noEmployees() const;
    bool noMatch() const;
    bool canMark() const;

    Q_INVOKABLE void setSearch(const QString& text);
    // The picked day, at its local midnight.
    Q_INVOKABLE void pickDate(const QDate& day);
    Q_INVOKABLE void mark(qint64 employeeId, const QString& status);
    QCoro::Task<bool> markAsync(qint64 employeeId, QString status);

    // The day in the shared form (Fmt::date).
    static QString dayMonthYear(const QDate& d);

signals:
    void dateChanged();

private:
    void watchDay();
    // The roster index, from the employees as they stand and worded in the page's language.
    void rebuild() override { reindex(); }
    void reindex();
    void refilter();
    QString statusOf(qint64 employeeId) const;
    // Runs a change of the marks and tells the model the rows whose mark it moved.
    void changeMarks(const std::function<void()>& change);
    QDateTime m_date;
    QString m_search;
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

} // namespace brovan
