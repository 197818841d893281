#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace brovan {

// A screen's asynchronous work run once per key: given the same key again (a rebuild,
// a provider change) it keeps what it has and runs nothing; a different key (compared
// by equality) runs the work again. Its state is waiting, done with a value or done
// with an error; `changed` follows every change of it. It holds only the key and the
// result, for as long as the screen that owns it.
class CachedFutureBuilder : public QObject {
    Q_OBJECT
public:
    using Work = std::function<QCoro::Task<QVariant>(QVariant key)>;
    enum class State { None, Waiting, Done, Failed };

    explicit CachedFutureBuilder(Work work, QObject* parent = nullptr);

    void setKey(const QVariant& key);
    // Runs the work again for the kept key (the error view's retry).
    void retry();

    QVariant key() const { return m_key; }
    State state() const { return m_state; }
    bool waiting() const { return m_state == State::Waiting; }
    QVariant value() const { return m_value; }
    QString error() const { return m_error; }
    int runs() const { return m_runs; }

signals:
    void changed();

private:
    QCoro::Task<> run(int generation);

    Work m_work;
    QVariant m_key;
    bool m_hasKey = false;
    State m_state = State::None;
    QVariant m_value;
    QString m_error;
    int m_generation = 0;
    int m_runs = 0;
};

} // namespace brovan
