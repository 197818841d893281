#include "features/deliveries/data/todo_service.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

TodoService TodoService::forCurrentDatabase()
{
    return TodoService(databaseProvider());
}

const QStringList& TodoService::priorities()
{
    static const QStringList list{u"high"_s, u"medium"_s, u"low"_s};
    return list;
}

LiveQuery<std::vector<Todo>>* TodoService::watchTodos(QObject* parent) const
{
    return m_db->watch(TodosTable(), u"ORDER BY created_at DESC"_s, {}, parent);
}

QCoro::Task<qint64> TodoService::createTodo(
    QString title, std::optional<QString> description, QString priority, std::optional<qint64> assignee) const
{
    TodosCompanion rest;
    rest.description = description;
    rest.priority = priority;
    rest.assignedToId = assignee;
    // The caller has no way to give a due date, so the column is handed an empty one.
    rest.dueDate = std::optional<QDateTime>();
    const TodosCompanion record = TodosCompanion::insert(title, rest);
    return m_db->run([record](DbConnection& c) { return c.insert(record); });
}

QCoro::Task<void> TodoService::toggleTodoStatus(qint64 id, bool completed) const
{
    // Taken before the work is handed over, so updated_at is the time of the call in epoch
    // seconds, not the time the statement runs.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return m_db->run([id, completed, now](DbConnection& c) {
        c.execute(u"UPDATE todos SET is_completed = ?, updated_at = ? WHERE id = ?"_s, {completed ? 1 : 0, now, id});
    });
}

QCoro::Task<void> TodoService::deleteTodo(qint64 id) const
{
    // An id that is gone matches no row and deletes nothing.
    return m_db->run([id](DbConnection& c) { c.execute(u"DELETE FROM todos WHERE id = ?"_s, {id}); });
}

} // namespace brovan
