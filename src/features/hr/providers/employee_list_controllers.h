#pragma once

#include "core/database/generated/hr.g.h"
#include "features/hr/providers/employee_view.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

template <class T>
class LiveQuery;

// The HR hub's two figures: "—" while a list loads or after it failed.
class HrHubController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString activeStaff READ activeStaff NOTIFY changed)
    Q_PROPERTY(QString pendingLeave READ pendingLeave NOTIFY changed)
public:
    explicit HrHubController(QObject* parent = nullptr);
    QString activeStaff() const;
    QString pendingLeave() const;
signals:
    void changed();

private:
    LiveQuery<std::vector<Employee>>* m_active = nullptr;
    LiveQuery<std::vector<LeaveRequest>>* m_pending = nullptr;
};

// The employee list: every employee by name, the search as typed, and the selected one
// looked up in the whole list.
class EmployeeListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(qint64 selectedId READ selectedId WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY selectionChanged)
public:
    explicit EmployeeListController(QObject* parent = nullptr);
    QVariantList rows() const { return m_view; }
    bool loading() const;
    QString loadError() const;
    qint64 selectedId() const { return m_selected; }
    void select(qint64 id);
    QVariantMap selected() const;
    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void retry();
    // The rows the list shows for a search (what each keystroke costs).
    static QVariantList rowsFor(const EmployeeSearchIndex& index, const QString& query, qint64 selected);
signals:
    void rowsChanged();
    void selectionChanged();

private:
    void rebuild();
    LiveQuery<std::vector<Employee>>* m_live = nullptr;
    EmployeeSearchIndex m_index;
    QString m_query;
    QVariantList m_view;
    qint64 m_selected = 0;
};

// The employee picker: active employees with a server id, filtered as the user types.
class EmployeePickerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
public:
    explicit EmployeePickerController(QObject* parent = nullptr);
    QVariantList rows() const { return m_view; }
    bool loading() const;
    QString loadError() const;
    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void retry();
    // The employee of that local id as the list holds it now (empty when gone).
    Q_INVOKABLE QVariantMap employee(qint64 id) const;
    static QVariantList rowsFor(const EmployeeSearchIndex& index, const QString& query);
signals:
    void rowsChanged();

private:
    void rebuild();
    LiveQuery<std::vector<Employee>>* m_live = nullptr;
    EmployeeSearchIndex m_index;
    QString m_query;
    QVariantList m_view;
};

} // namespace brovan
