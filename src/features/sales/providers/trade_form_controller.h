#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/line_row_controller.h"
#include "features/sales/domain/new_sale_rules.h"
#include "features/sales/providers/sale_pickers.h"

#include <QHash>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

class ActiveProductsWatch;

// What a sale's and a purchase's form share: the cart's lines as rows and the product
// search over them, which both forms show through the same table and search field; the
// bill discount as typed and how it reads (an amount or a percentage), the notes and the
// payment method. A discount typed or read another way is worked out into an amount on
// the cart at once (applyDiscount); later line changes do not apply it again.
// `formChanged` is told when a value changes, `figuresChanged` when what the form works
// out of them may have.
class TradeFormController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(brovan::LineRowsModel* lines READ lines CONSTANT)
    Q_PROPERTY(brovan::ProductSearchModel* productMatches READ productMatches CONSTANT)
    Q_PROPERTY(QString discountType READ discountType WRITE setDiscountType NOTIFY formChanged)
    Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY formChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY formChanged)
    Q_PROPERTY(QString paymentMethod READ paymentMethod WRITE setPaymentMethod NOTIFY formChanged)
    // Why the discount cannot be taken (no number, or below 0); empty when it can.
    Q_PROPERTY(QString discountError READ discountError NOTIFY figuresChanged)
public:
    // `lineActions`: what the rows' edits do to the form's cart.
    TradeFormController(LineActions lineActions, QObject* parent);

    LineRowsModel* lines() const { return m_lines; }
    ProductSearchModel* productMatches() const { return m_productMatches; }
    // Adds the product of a search row to the cart.
    Q_INVOKABLE virtual void pickProduct(int row) = 0;

    QString discountType() const { return NewSaleRules::discountTypeName(m_discountType); }
    void setDiscountType(const QString& type);
    QString discountText() const { return m_discountText; }
    void setDiscountText(const QString& text);
    QString notes() const { return m_notes; }
    void setNotes(const QString& text);
    QString paymentMethod() const { return m_paymentMethod; }
    // Empty is cash.
    void setPaymentMethod(const QString& key);
    QString discountError() const;
    // True once for the line of the product just added, whose quantity takes the focus.
    Q_INVOKABLE bool takePendingFocus(qint64 productId);

signals:
    void formChanged();
    void figuresChanged();
    void focusLineRequested(qint64 productId);

protected:
    // The product's line takes the focus (once), whether it is drawn already or not yet.
    void focusLine(qint64 productId);
    // Sets the cart's discount to what the text and its kind ask for now.
    virtual void applyDiscount() = 0;
    // Starts watching the active products the search offers; each change of them calls
    // refreshProducts, which starts with showProducts.
    void watchProducts();
    virtual void refreshProducts() = 0;
    // Hands the active products to the search and indexes them by id for productById.
    void showProducts();
    // The active product of that local id, or null.
    const Product* productById(qint64 id) const;

    LineRowsModel* m_lines;
    ProductSearchModel* m_productMatches;
    NewSaleRules::DiscountType m_discountType = NewSaleRules::DiscountType::Amount;
    QString m_discountText;
    QString m_notes;
    QString m_paymentMethod = QStringLiteral("cash");

private:
    ActiveProductsWatch* m_products = nullptr;
    QHash<qint64, int> m_productIndex; // position in m_products by local id
    std::optional<qint64> m_pendingFocus;
};

} // namespace brovan
