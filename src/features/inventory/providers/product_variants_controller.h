#pragma once

#include "core/database/scope_ticket.h"
#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"
#include "features/inventory/data/catalogue_records.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The variants of one server product: list, editor, delete and stock change, all
// online. After every successful change the list is fetched again. The product is a
// server id of the company open when it was set: when another file opens (a switch, a
// reset) the screen lets it go, and a change pressed then sends nothing and says so.
class ProductVariantsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY listChanged)
    Q_PROPERTY(QVariantList variants READ variants NOTIFY listChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY listChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY accessChanged)
    Q_PROPERTY(bool canAdjust READ canAdjust NOTIFY accessChanged)
public:
    // The keys the store's variant screens name: changing variants, changing their stock.
    static constexpr auto editPermission = "inventory.product.update";
    static constexpr auto adjustPermission = "inventory.stock.adjust";

    explicit ProductVariantsController(QObject* parent = nullptr);

    QString productId() const { return m_productId; }
    void setProductId(const QString& id);
    QVariantList variants() const { return m_items; }
    bool loading() const;
    QString loadError() const;
    bool canEdit() const;
    bool canAdjust() const;

    // Fetches the list again (for every screen that shows it) and waits for it.
    Q_INVOKABLE void reload();
    QCoro::Task<> reloadAsync();
    // attributes: [{name, value}]. Emits saved(true) when stored.
    Q_INVOKABLE void save(const QString& variantId, const QString& sku, const QString& barcode, const QString& salePrice,
        const QString& costPrice, const QVariantList& attributes);
    QCoro::Task<bool> saveAsync(QString variantId, QString sku, QString barcode, QString salePrice, QString costPrice,
        QVariantList attributes);
    Q_INVOKABLE void remove(const QString& variantId);
    QCoro::Task<bool> removeAsync(QString variantId);
    // False (the dialog stays open) for a quantity that the mode cannot take: "add" and
    // "subtract" need more than 0; "set" takes 0 too, so a stock can be set to nothing.
    Q_INVOKABLE bool adjustStock(const QString& variantId, const QString& mode, const QString& quantity);
    QCoro::Task<bool> adjustStockAsync(QString variantId, QString mode, QString quantity);

    static std::optional<double> stockQuantity(const QString& mode, const QString& text);
    // The reason a typed price does not read (a translation key), empty when both do or
    // are empty.
    static QString priceProblem(const QString& salePrice, const QString& costPrice);
    static QJsonObject variantPayload(const QString& sku, const QString& barcode, const QString& salePrice,
        const QString& costPrice, const QVariantList& attributes);
    // The dialog's attribute rows as name and value in the order the user gave them; a
    // later row with the same name replaces the value and keeps the first place.
    static QList<QPair<QString, QString>> variantAttributes(const QVariantList& attributes);
    // The request's text: the payload with its attributes in that order.
    static QByteArray variantBody(const QString& sku, const QString& barcode, const QString& salePrice,
        const QString& costPrice, const QVariantList& attributes);
    // Keeps digits with at most one decimal point from the start of the text.
    static QString decimalOnly(const QString& text);
    Q_INVOKABLE QString filterDecimal(const QString& text) const { return decimalOnly(text); }

signals:
    void accessChanged();
    void listChanged();

private:
    void rebuildItems();
    // True (and said) when the product was set in a file or session that has ended
    // since, or was let go: nothing of a change may be sent.
    bool refuseOtherFile();
    // How a row action ends once its call is back, while the page is there: its failure
    // shown, or the list read again. True when the call went through.
    QCoro::Task<bool> showFailureOrReload(QString failure);

    QString m_productId;
    // The session and file the product was set in.
    ScopeTicket m_productUnder;
    QObject* m_watch = nullptr;
    RemoteValue* m_value = nullptr;
    QVariantList m_items;
};

} // namespace brovan
