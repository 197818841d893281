#pragma once

#include "core/domain/unit_library.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

namespace brovan {

// What a document form's line shows and edits: one product's quantity and unit price.
struct LineValues {
    qint64 productId = 0;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double total = 0;
    std::optional<QString> baseUnit; // the product's base unit, none when unknown
};

// Where a row writes its commits: the sales cart, a purchase cart.
struct LineActions {
    std::function<void(qint64 productId, double quantity)> setQuantity;
    std::function<void(qint64 productId, double unitPrice)> setPrice;
    std::function<void(qint64 productId)> remove;
    // Optional: told of every committed price, changed or not (a purchase counts a cost
    // the user confirmed as set by hand).
    std::function<void(qint64 productId)> priceCommitted = nullptr;
};

// The commit rules of one editable line (sales and purchase forms alike). Quantity:
// every change of the text that reads above 0 goes to the cart at once, so the totals
// follow the typing, but a text reading 0 ("0" on the way to "0.5") removes the line
// only when committed (Enter, Tab, F9, any loss of focus). A quantity that does not
// read ("1,5", "abc", "-5") keeps the line's quantity and is refused with its reason,
// counted and weighed lines alike. Price: committed
// on every loss of focus and on Enter, so what the field shows is what the sale
// carries; a negative or infinite price is refused and the old one shown again. A
// field that has focus is never overwritten by a change made elsewhere.
class LineRowController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qint64 productId READ productId CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY valuesChanged)
    Q_PROPERTY(double quantity READ quantity NOTIFY valuesChanged)
    Q_PROPERTY(double unitPrice READ unitPrice NOTIFY valuesChanged)
    Q_PROPERTY(double total READ total NOTIFY valuesChanged)
    Q_PROPERTY(QString quantityText READ quantityText NOTIFY quantityTextChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY priceTextChanged)
    Q_PROPERTY(bool hasSubUnit READ hasSubUnit NOTIFY valuesChanged)
    Q_PROPERTY(QString baseQuantityText READ baseQuantityText NOTIFY valuesChanged)
    Q_PROPERTY(bool quantityFocused READ quantityFocused WRITE setQuantityFocused NOTIFY focusChanged)
    Q_PROPERTY(bool priceFocused READ priceFocused WRITE setPriceFocused NOTIFY focusChanged)
public:
    LineRowController(LineValues values, QList<Conversion> conversions, LineActions actions, QObject* parent = nullptr);

    qint64 productId() const { return m_values.productId; }
    QString name() const { return m_values.name; }
    double quantity() const { return m_values.quantity; }
    double unitPrice() const { return m_values.unitPrice; }
    double total() const { return m_values.total; }
    QString quantityText() const { return m_qtyText; }
    QString priceText() const { return m_priceText; }
    bool hasSubUnit() const { return m_sub.has_value(); }
    QString baseQuantityText() const;
    bool quantityFocused() const { return m_qtyFocused; }
    bool priceFocused() const { return m_priceFocused; }
    // Losing focus commits the field.
    void setQuantityFocused(bool on);
    void setPriceFocused(bool on);

    // New values from the cart; a focused field keeps its text.
    void update(const LineValues& values, const QList<Conversion>& conversions);

    Q_INVOKABLE void editQuantity(const QString& text);
    Q_INVOKABLE void commitQuantity();
    Q_INVOKABLE void editPrice(const QString& text);
    // False when the price was refused (the old one is back in the field).
    Q_INVOKABLE bool commitPrice();
    Q_INVOKABLE void remove();

    // Quantity to text: "2-500" with a sub-unit of 1,000 to the base unit, else 2
    // decimals when fractional and none otherwise.
    static QString formatQuantity(double quantity, const std::optional<SubUnit>& sub);
    static QString formatPrice(double price);
    // The sub-unit a line offers: none for a count unit or without a conversion above 1.
    static std::optional<SubUnit> subUnitFor(const std::optional<QString>& baseUnit, const QList<Conversion>& conversions);
    // The quantity a text reads as, none when it does not read (without a sub-unit).
    static TypedNumber readQuantity(const QString& text, const std::optional<SubUnit>& sub);
    static std::optional<double> readDecimal(const QString& text);

signals:
    void valuesChanged();
    void quantityTextChanged();
    void priceTextChanged();
    void focusChanged();
    // A refused input, as a translation key ("auto.price_cannot_be_negative").
    void refused(const QString& messageKey);

private:
    void setQtyText(const QString& t);
    void setPriceText(const QString& t);
    LineValues m_values;
    QList<Conversion> m_conversions;
    std::optional<SubUnit> m_sub;
    LineActions m_actions;
    QString m_qtyText;
    QString m_priceText;
    bool m_qtyFocused = false;
    bool m_priceFocused = false;
};

// The rows of a document form, one controller per line kept across changes by the
// line's product id (a row keeps its typed text while lines come and go around it).
class LineRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Roles { RowRole = Qt::UserRole + 1, ProductIdRole };

    explicit LineRowsModel(LineActions actions, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setLines(const std::vector<LineValues>& lines, const QList<Conversion>& conversions);
    Q_INVOKABLE brovan::LineRowController* rowFor(qint64 productId) const;
    Q_INVOKABLE brovan::LineRowController* rowAt(int index) const;
    Q_INVOKABLE int indexOf(qint64 productId) const;

signals:
    void countChanged();
    // A row refused its input.
    void refused(const QString& messageKey);

private:
    LineActions m_actions;
    std::vector<LineRowController*> m_rows;
};

} // namespace brovan
