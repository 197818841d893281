#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/hr.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// The installation's own task list. Local only: nothing here is ever queued for the
// server or read from the change log, and remote_id stays empty.
class TodoService {
public:
    explicit TodoService(AppDatabase& db) : m_db(&db) { }
    static TodoService forCurrentDatabase();

    static const QStringList& priorities(); // in the order the form offers them

    // Newest first by creation time alone (rows of one second in the file's order).
    LiveQuery<std::vector<Todo>>* watchTodos(QObject* parent) const;

    QCoro::Task<qint64> createTodo(QString title, std::optional<QString> description, QString priority,
        std::optional<qint64> assignee) const;
    // Sets the flag and the time of the change; an id that is gone changes nothing.
    QCoro::Task<void> toggleTodoStatus(qint64 id, bool completed) const;
    QCoro::Task<void> deleteTodo(qint64 id) const;

private:
    AppDatabase* m_db;
};

} // namespace brovan
