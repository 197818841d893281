#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace brovan {

// What returns made on this device took back of each line of a document, for a server
// whose document does not say what was already returned. Held for the open database
// only: it empties when another database takes its place.
class ReturnsKnownHere {
public:
    static ReturnsKnownHere& sales();

    // A line of a document is known by its product id, else by its description.
    static QString lineKey(const std::optional<QString>& productId, const QString& description);

    void add(const QString& document, const QString& lineKey, double quantity);
    double returned(const QString& document, const QString& lineKey) const;
    void clear() { m_returned.clear(); }

private:
    ReturnsKnownHere() = default;
    QHash<QString, double> m_returned;
};

} // namespace brovan
