#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brovan {

// A sale parked at the counter: its lines by local product id, its customer by local
// id, and the manual discount. Promotions are not kept: they are worked out again when
// the lines come back.
struct HeldCart {
    QString key; // "hold_" + microseconds since the epoch
    QDateTime createdAt; // local time
    std::optional<QString> customerName;
    std::optional<qint64> customerId;
    struct Item {
        qint64 productId = 0;
        QString name;
        double qty = 0;
        double price = 0;
        double vatRate = 0;
    };
    std::vector<Item> items;
    double discount = 0;

    QJsonObject toJson() const;
    // Throws HeldCartsError when a member has the wrong kind.
    static HeldCart fromJson(const QJsonObject& o);
    // The sum of quantity x price (no VAT, discount or promotion).
    double itemsTotal() const;
};

// The store could not be read (its value is no list) or written.
class HeldCartsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The held carts in the preference store, one list per database scope: a cart names
// local ids, which mean other rows in another company's file, so each scope sees only
// its own, and a reset of the scope's database wipes them. Elements that cannot be read
// are skipped (and counted), so one bad element never hides the others, and kept in
// the store as they are.
class HeldCartsStore {
public:
    static constexpr auto keyPrefix = "pos_held_carts";

    struct Loaded {
        std::vector<HeldCart> carts;
        int skipped = 0; // elements that were no object or had members of the wrong kind
    };

    // The preference key of the current database scope.
    static QString storeKey();
    // Throws HeldCartsError when the stored value is not a JSON array.
    static Loaded load();
    // Each throws HeldCartsError when the store cannot be read or written; the store is
    // then left as it was.
    static void hold(const HeldCart& cart);
    static void remove(const QString& key);
    // The carts of the company whose database file was emptied go (by then a sign-out
    // may have forgotten the tenant, so the file names the company).
    static void wipeScopeOfDatabase(const QString& databaseFile);

    // A fresh key: "hold_" and the current time in microseconds; never the same twice
    // in this process.
    static QString newKey();
};

} // namespace brovan
