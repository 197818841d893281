/*
 * Backs the to-do pages: an employee list for choosing an assignee, a board split into pending and
 * completed columns, and a form that stores a new to-do. The board and the form build on the
 * employee controller, whose live query gives names by id. Board actions go through writeFromRow,
 * so they do not mark the page busy, while the form's save uses runWrite and stops when the page
 * is busy.
 */
#include "features/deliveries/providers/todo_controllers.h"

#include "features/deliveries/data/todo_service.h"
#include "features/deliveries/providers/chosen_row.h"
#include "core/ui/row_write.h"
#include "features/hr/providers/hr_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

TodoEmployeesController::TodoEmployeesController(QObject* parent) : FormController(parent)
{
    // The HR area's shared list: it lives with the database, not with this form.
    m_live = HrProviders::employeesStreamProvider(u"active"_s);
    connect(m_live, &LiveQueryBase::changed, this, &TodoEmployeesController::employeesChanged);
    // An error also ends `loading`, so it has to announce the same properties as a change of the
    // rows.
    connect(m_live, &LiveQueryBase::errorChanged, this, &TodoEmployeesController::employeesChanged);
}

QVariantList TodoEmployeesController::choices() const
{
    QVariantList out;
    for (const Employee& e : m_live->value())
        out.append(QVariantMap{{u"value"_s, e.id}, {u"label"_s, e.fullName}});
    return out;
}

QString TodoEmployeesController::nameOf(qint64 id) const
{
    // An id missing from the active employees gives an empty name, so the board shows such a to-do
    // without an assignee.
    for (const Employee& e : m_live->value())
        if (e.id == id)
            return e.fullName;
    return {};
}

TodoBoardController::TodoBoardController(QObject* parent) : TodoEmployeesController(parent)
{
    m_todos = TodoService::forCurrentDatabase().watchTodos(this);
    connect(m_todos, &LiveQueryBase::changed, this, &TodoBoardController::todosChanged);
    connect(m_todos, &LiveQueryBase::errorChanged, this, &TodoBoardController::todosChanged);
    // Names follow the employee list.
    connect(this, &TodoEmployeesController::employeesChanged, this, &TodoBoardController::todosChanged);
}

QVariantList TodoBoardController::column(bool done) const
{
    QVariantList out;
    for (const Todo& t : m_todos->value()) {
        if (t.isCompleted != done)
            continue;
        out.append(QVariantMap{{u"id"_s, t.id}, {u"title"_s, t.title}, {u"description"_s, t.description.value_or(QString())},
            {u"completed"_s, t.isCompleted}, {u"assignee"_s, t.assignedToId ? nameOf(*t.assignedToId) : QString()}});
    }
    return out;
}

QCoro::Task<bool> TodoBoardController::toggleAsync(qint64 id, bool completed)
{
    // The lambda is itself a coroutine and reads its captures after suspending. writeFromRow keeps
    // it as a by-value parameter, which holds those captures alive until the write ends.
    co_return co_await writeFromRow(this, u"auto.save_failed"_s, [id, completed]() -> QCoro::Task<> {
        co_await TodoService::forCurrentDatabase().toggleTodoStatus(id, completed);
    });
}

QCoro::Task<bool> TodoBoardController::removeAsync(qint64 id)
{
    co_return co_await writeFromRow(this, u"auto.delete_failed"_s, [id]() -> QCoro::Task<> {
        co_await TodoService::forCurrentDatabase().deleteTodo(id);
    });
}

QVariantList TodoFormController::priorities() const
{
    return {QVariantMap{{u"value"_s, u"high"_s}, {u"label"_s, t(u"auto.high_urgent"_s)}},
        QVariantMap{{u"value"_s, u"medium"_s}, {u"label"_s, t(u"auto.medium"_s)}},
        QVariantMap{{u"value"_s, u"low"_s}, {u"label"_s, t(u"auto.low_normal"_s)}}};
}

TodoFormController::TodoFormController(QObject* parent) : TodoEmployeesController(parent)
{
    // The assignee is an employee's local id.
    dropChoiceWithDatabase(this, m_assignee, [this] { emit inputChanged(); });
}

QCoro::Task<bool> TodoFormController::saveAsync()
{
    // A second press during a running save returns here, before it could create the same to-do
    // twice.
    if (busy())
        co_return false;
    const QString title = m_title.trimmed();
    if (title.isEmpty()) {
        showError(t(u"auto.please_give_title"_s));
        co_return false;
    }
    const QString description = m_description.trimmed();
    co_return co_await runWrite(
        [title, description = description.isEmpty() ? std::nullopt : std::optional<QString>(description),
            priority = TodoService::priorities().contains(m_priority) ? m_priority : u"medium"_s,
            assignee = m_assignee > 0 ? std::optional<qint64>(m_assignee) : std::nullopt]() -> QCoro::Task<> {
            co_await TodoService::forCurrentDatabase().createTodo(title, description, priority, assignee);
        },
        {.failureKey = u"auto.save_failed"_s, .saved = QVariant(true)});
}

} // namespace brovan
