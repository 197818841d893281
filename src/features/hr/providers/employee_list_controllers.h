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

// Employees searched as the user types: one live query of them, its search index, the
// query and the rows it leaves, all told by `rowsChanged` (a failed read too).
class EmployeeSearchList : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
public:
    QVariantList rows() const { return m_view; }
    bool loading() const;
    QString loadError() const;
    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void retry();
signals:
    void rowsChanged();

protected:
    // The employees of that status, or all of them.
    EmployeeSearchList(const std::optional<QString>& status, QObject* parent);
    // The rows the list shows for the index and query as they are now.
    virtual QVariantList shownRows() const = 0;
    void rebuild();

    LiveQuery<std::vector<Employee>>* m_live = nullptr;
    EmployeeSearchIndex m_index;
    QString m_query;

private:
    QVariantList m_view;
};

// The employee list: every employee by name, the search as typed, and the selected one
// looked up in the whole list.
class EmployeeListController : public EmployeeSearchList {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 selectedId READ selectedId WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY selectionChanged)
public:
    explicit EmployeeListController(QObject* parent = nullptr);
    qint64 selectedId() const { return m_selected; }
    void select(qint64 id);
    QVariantMap selected() const;
    // The rows the list shows for a search (what each keystroke costs).
    static QVariantList rowsFor(const EmployeeSearchIndex& index, const QString& query, qint64 selected);
signals:
    void selectionChanged();

private:
    QVariantList shownRows() const override { return rowsFor(m_index, m_query, m_selected); }
    qint64 m_selected = 0;
};

// The employee picker: active employees with a server id, filtered as the user types.
class EmployeePickerController : public EmployeeSearchList {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit EmployeePickerController(QObject* parent = nullptr);
    // The employee of that local id as the list holds it now (empty when gone).
    Q_INVOKABLE QVariantMap employee(qint64 id) const;
    static QVariantList rowsFor(const EmployeeSearchIndex& index, const QString& query);

private:
    QVariantList shownRows() const override { return rowsFor(m_index, m_query); }
};

} // namespace brovan
