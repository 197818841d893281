#pragma once

#include <QString>
#include <stdexcept>

namespace brovan {

// A failure of the local database: an engine error (with its result code), a refused
// write, a missing row. The message never holds a key or bound values.
class DatabaseError : public std::runtime_error {
public:
    enum class Kind { Engine, InvalidData, NoRow, TooManyRows, Closed };

    DatabaseError(Kind kind, const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_code(code), m_message(message)
    {
    }

    Kind kind() const { return m_kind; }
    int code() const { return m_code; } // SQLite's (extended) result code for engine errors
    QString message() const { return m_message; }

private:
    Kind m_kind;
    int m_code;
    QString m_message;
};

} // namespace brovan
