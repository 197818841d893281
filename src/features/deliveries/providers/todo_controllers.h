#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/hr.g.h"
#include "core/database/live_query.h"
#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QVariantList>

namespace brovan {

// The active employees a to-do can be given to, and their names by id.
class TodoEmployeesController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY employeesChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY employeesChanged)
    // {value: id, label: full name}, by name.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY employeesChanged)
public:
    explicit TodoEmployeesController(QObject* parent = nullptr);
    bool loading() const { return !m_live->isReady() && m_live->error().isEmpty(); }
    QString loadError() const { return m_live->error(); }
    QVariantList choices() const;
    QString nameOf(qint64 id) const;

signals:
    void employeesChanged();

private:
    LiveQuery<std::vector<Employee>>* m_live = nullptr;
};

// The to-do board: pending and completed columns in the list's order (newest first).
// A toggle or a deletion acts on the to-do's id and shows a failure.
class TodoBoardController : public TodoEmployeesController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool todosLoading READ todosLoading NOTIFY todosChanged)
    Q_PROPERTY(QString todosError READ todosError NOTIFY todosChanged)
    Q_PROPERTY(int total READ total NOTIFY todosChanged)
    // {id, title, description, completed, assignee (name or empty)}
    Q_PROPERTY(QVariantList pending READ pending NOTIFY todosChanged)
    Q_PROPERTY(QVariantList completed READ completed NOTIFY todosChanged)
public:
    explicit TodoBoardController(QObject* parent = nullptr);
    bool todosLoading() const { return !m_todos->isReady() && m_todos->error().isEmpty(); }
    QString todosError() const { return m_todos->error(); }
    int total() const { return int(m_todos->value().size()); }
    QVariantList pending() const { return column(false); }
    QVariantList completed() const { return column(true); }
    Q_INVOKABLE void toggle(qint64 id, bool completed) { toggleAsync(id, completed); }
    Q_INVOKABLE void remove(qint64 id) { removeAsync(id); }
    QCoro::Task<bool> toggleAsync(qint64 id, bool completed);
    QCoro::Task<bool> removeAsync(qint64 id);

signals:
    void todosChanged();

private:
    QVariantList column(bool done) const;
    LiveQuery<std::vector<Todo>>* m_todos = nullptr;
};

// The new-to-do form: a title; blank descriptions become none. The page closes once
// the to-do is stored, and stays open with a failure.
class TodoFormController : public TodoEmployeesController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title MEMBER m_title NOTIFY inputChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY inputChanged)
    Q_PROPERTY(QString priority MEMBER m_priority NOTIFY inputChanged)
    Q_PROPERTY(qint64 assignee MEMBER m_assignee NOTIFY inputChanged) // 0: the user's own
public:
    explicit TodoFormController(QObject* parent = nullptr);
    Q_INVOKABLE QVariantList priorities() const;
    Q_INVOKABLE void save() { saveAsync(); }
    QCoro::Task<bool> saveAsync();

signals:
    void inputChanged();

private:
    QString m_title, m_description;
    QString m_priority = QStringLiteral("medium");
    qint64 m_assignee = 0;
};

} // namespace brovan
