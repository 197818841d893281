#pragma once

#include "core/database/picked_row.h"
#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"
#include "features/inventory/data/catalogue_records.h"
#include "features/inventory/data/product_repository.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The product page: one local product (followed live, so an edit or a synced change
// shows at once), its stock ledger, its category and, once the server knows the
// product, its variants. The ledger is the server's, with this device's movements that
// the server does not have yet on top; without the server it is this device's own, and
// the page says so. Its balances end at the product's stock figure. Deleting is gated by
// the product-management permission and removes the row with its queued delete.
class ProductViewController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 productId READ productId WRITE setProductId NOTIFY productChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY productChanged)
    Q_PROPERTY(bool found READ found NOTIFY productChanged)
    Q_PROPERTY(QVariantMap product READ product NOTIFY productChanged)
    Q_PROPERTY(QVariantList movements READ movements NOTIFY movementsChanged)
    Q_PROPERTY(bool movementsLoading READ movementsLoading NOTIFY movementsChanged)
    Q_PROPERTY(QString totalIn READ totalIn NOTIFY movementsChanged)
    Q_PROPERTY(QString totalOut READ totalOut NOTIFY movementsChanged)
    Q_PROPERTY(QString broughtForward READ broughtForward NOTIFY movementsChanged)
    Q_PROPERTY(bool ledgerDeviceOnly READ ledgerDeviceOnly NOTIFY movementsChanged)
    Q_PROPERTY(QString ledgerError READ ledgerError NOTIFY movementsChanged)
    Q_PROPERTY(QVariantList variants READ variants NOTIFY variantsChanged)
    Q_PROPERTY(bool variantsLoading READ variantsLoading NOTIFY variantsChanged)
    Q_PROPERTY(QString variantsError READ variantsError NOTIFY variantsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY accessChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY accessChanged)
public:
    explicit ProductViewController(QObject* parent = nullptr);

    qint64 productId() const { return m_id; }
    void setProductId(qint64 id);
    bool loading() const { return m_loading; }
    bool found() const { return m_found; }
    QVariantMap product() const { return m_product; }
    QVariantList movements() const { return m_ledger.rows; }
    bool movementsLoading() const { return m_movementsLoading; }
    QString totalIn() const;
    QString totalOut() const;
    // The stock the ledger starts from ("" when it starts from 0): earlier movements
    // than the server sends, or stock that no movement explains.
    QString broughtForward() const;
    bool ledgerDeviceOnly() const { return m_ledger.deviceOnly; }
    QString ledgerError() const { return m_ledgerError; }
    QVariantList variants() const { return m_variants; }
    bool variantsLoading() const { return m_variantsLoading; }
    QString variantsError() const { return m_variantsError; }
    bool canDelete() const;
    bool canEdit() const;

    Q_INVOKABLE void reloadVariants();
    Q_INVOKABLE void reloadLedger();
    // The delete dialog opens on the product shown, in the file it was read from.
    Q_INVOKABLE void pickForDelete();
    // Deletes the product the dialog opened on, while that file is still open.
    Q_INVOKABLE void deleteProduct();
    QCoro::Task<bool> deleteProductAsync();

    struct Ledger {
        QVariantList rows;
        double in = 0;
        double out = 0;
        double opening = 0;
        bool deviceOnly = true;
    };
    // The page's figures for a row (tests read them without a view).
    static QVariantMap describe(const Product& p, const QString& categoryLabel);
    // The ledger from the local movements (newest first) and, when it could be read, the
    // server's (newest first), ending at the stock figure.
    static Ledger ledger(const std::vector<LocalStockMovement>& local, const std::optional<QList<StockMovementRow>>& server,
        double stock);
    // The same for movements whose sources are not known (every match by the text).
    static Ledger ledger(const std::vector<StockMovement>& local, const std::optional<QList<StockMovementRow>>& server,
        double stock);
    // Whether the server's row is this device's movement: by the server id the pull
    // gave it, by the request id or the server id of the write that made it where the
    // server's row names them, else by the document's type and number.
    static bool sameMovement(const LocalStockMovement& local, const StockMovementRow& server);

signals:
    void productChanged();
    void movementsChanged();
    void variantsChanged();
    void accessChanged();
    // The product is gone (deleted here): the page closes.
    void closed();

private:
    void onProduct();
    void watchServer(const QString& remoteId);
    void rebuildLedger();
    void rebuildCategory();
    void rebuildVariants();

    ProductRepository m_repo;
    qint64 m_id = 0;
    PickedRow m_deletePick;
    LiveQuery<std::optional<Product>>* m_live = nullptr;
    LiveQuery<std::vector<LocalStockMovement>>* m_liveMovements = nullptr;
    QPointer<RemoteValue> m_serverMovements;
    QPointer<RemoteValue> m_categories;
    QPointer<RemoteValue> m_serverVariants;
    QObject* m_serverWatch = nullptr; // owns the watches of the current server id
    QString m_watchedRemote;
    bool m_loading = true;
    bool m_found = false;
    std::optional<Product> m_row;
    QString m_categoryLabel;
    QVariantMap m_product;
    Ledger m_ledger;
    bool m_movementsLoading = true;
    QString m_ledgerError;
    QVariantList m_variants;
    bool m_variantsLoading = false;
    QString m_variantsError;
};

} // namespace brovan
