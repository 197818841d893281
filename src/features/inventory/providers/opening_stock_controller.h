#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "features/inventory/data/product_repository.h"

#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

// Opening stock: a quantity typed beside any active product, each posted to the server
// as one "opening" stock movement by `OpeningStockPoster`, which keeps each box's client
// request id until the server accepts it (a retry after a lost answer is not booked
// twice) and finishes the posts when the screen closes. An accepted box is emptied and
// marked sent, a failed one keeps its text for the next save. The boxes are sent in the
// order their rows were first listed (a row shown first under a search comes first).
class OpeningStockController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY rowsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY accessChanged)
public:
    explicit OpeningStockController(QObject* parent = nullptr);

    // id, name, hasServerId, stockText, unit, qtyText, qtyError, sent.
    QVariantList rows() const;
    // A failed first read has ended too: the failure shows, not the loading placeholder.
    bool loading() const { return !m_live->isReady() && m_live->error().isEmpty(); }
    QString loadError() const { return m_live->error(); }
    QString search() const { return m_search; }
    void setSearch(const QString& s);
    bool canSave() const;

    // Keeps the text as typed and gives why it is no opening quantity (empty when it is
    // one, or empty).
    Q_INVOKABLE QString setQuantity(qint64 productId, const QString& text);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveAsync();

    // The current stock as the row shows it: whole numbers plain, else two decimals.
    static QString stockText(double stock);

signals:
    void rowsChanged();
    void accessChanged();

private:
    void watch();
    QString quantityError(qint64 productId) const;
    LiveQuery<std::vector<Product>>* m_live = nullptr;
    QString m_search;
    QHash<qint64, QString> m_texts;
    // Notes the first time a product's row is listed: the boxes are sent in that order.
    void noteShown(qint64 productId) const;
    mutable std::vector<qint64> m_order;
    mutable QSet<qint64> m_shownOnce;
    QSet<qint64> m_sent;
};

} // namespace brovan
