#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <optional>

namespace brovan {

// What returns made on this device took back of each line of a document, for a server
// whose document does not say what was already returned. Kept in the preference store
// under the database scope, as the money writes in doubt are: it outlives a restart,
// each company has its own, and it goes when that company's database is emptied.
class ReturnsKnownHere {
public:
    static ReturnsKnownHere& sales();
    // Goods sent back to suppliers, by goods received note.
    static ReturnsKnownHere& purchases();

    // A line of a document is known by its product id, else by its description.
    static QString lineKey(const std::optional<QString>& productId, const QString& description);

    void add(const QString& document, const QString& lineKey, double quantity);
    // Every line of a return's body as the server booked it ("items", each named by its
    // "productId", else its "description", with its "quantity").
    void addSent(const QString& document, const QJsonObject& body);
    double returned(const QString& document, const QString& lineKey) const;
    // A looked-up document's lines: where the server's document does not say what earlier
    // returns took back of a line (`returnedGiven` false), the returns made here count.
    template <class Items>
    void fillReturned(const QString& document, Items& lines) const
    {
        for (auto& line : lines)
            if (!line.returnedGiven)
                line.quantityReturned = returned(document, lineKey(line.productId, line.description));
    }
    // What the returns of a product took back is the product's, not a line's: the server
    // caps a return by product and gives each line of it that figure, and the returns made
    // here are kept by product too. So a document with one product on two lines has the
    // figure (once: every line of it carries the same) taken off its lines in turn, each
    // at most what the line holds (`held`: what it sold or received). Otherwise each line
    // counted the whole, and once one line was back the other's could not come back. Run
    // once, after `fillReturned`.
    template <class Items, class Line>
    static void shareAcrossLines(Items& lines, double Line::*held)
    {
        QHash<QString, double> left;
        for (const auto& line : std::as_const(lines)) {
            const QString key = lineKey(line.productId, line.description);
            left[key] = std::max(left.value(key, 0.0), line.quantityReturned);
        }
        for (auto& line : lines) {
            double& rest = left[lineKey(line.productId, line.description)];
            const double taken = std::clamp(rest, 0.0, std::max(line.*held, 0.0));
            line.quantityReturned = taken;
            rest -= taken;
        }
    }
    // Forgets what the scope in force holds.
    void clear();
    // Forgets what the scope a database file belongs to holds, of sales and purchases
    // alike: the company's database goes as a whole.
    static void wipeScopeOfDatabase(const QString& databaseFile);

private:
    explicit ReturnsKnownHere(QString storeName) : m_storeName(std::move(storeName)) { }
    QString storeKey(const QString& digest) const;
    QString m_storeName;
};

} // namespace brovan
