#pragma once

#include <QObject>

namespace brovan {

// Counts the moments at which the rows of the process-wide database stop being the
// ones that local ids in memory point to: the database replaced by another, or emptied
// by a reset (logout with wipe, another company, the server's reset). State that holds
// local ids outside the database (carts, held sales, kept form lines) listens and
// empties itself, so a sale never books another company's products.
class DbEpoch : public QObject {
    Q_OBJECT
public:
    static DbEpoch& instance();
    quint64 value() const { return m_value; }
    // On the UI thread; emits advanced().
    static void advance();

signals:
    void advanced();

private:
    DbEpoch() = default;
    quint64 m_value = 0;
};

} // namespace brovan
