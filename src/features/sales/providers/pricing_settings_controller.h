#pragma once

#include "core/ui/form_controller.h"
#include "features/inventory/providers/product_picker_model.h"
#include "features/sales/data/pricing_repository.h"
#include "features/sales/data/pricing_rules.h"
#include "features/sales/providers/pricing_rows_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

// What the pricing screens and their dialogs share: the permission that every write
// of them needs (a notifying flag, checked again before each write) and one write at
// a time whose failure is shown as a snack bar on the destructive colour.
class PricingController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY accessChanged)
public:
    // The key the menu opens the screen with; its writes name none of their own, and
    // this is the closest one.
    static constexpr auto editPermission = "sales.invoice.create";

    explicit PricingController(QObject* parent = nullptr);
    bool canEdit() const;

signals:
    void accessChanged();

protected:
    // Runs the write when the user may and no other write of this controller runs;
    // true when it went through.
    QCoro::Task<bool> guardedWrite(std::function<QCoro::Task<void>(PricingRepository)> write);
    // A dialog's save: the first broken rule (a translation key, "" for none) is shown
    // and stops it; otherwise the write runs and `saved(true)` closes the dialog.
    QCoro::Task<bool> submitChecked(QString brokenRule, std::function<QCoro::Task<void>(PricingRepository)> write);
};

// The pricing and offers settings: the chosen rail section, the price list whose
// slabs are open, and the four panels' rows (price lists, slabs, promotions, targets
// with their progress), each following its live query. The row buttons write through
// the pricing repository.
class PricingSettingsController : public PricingController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int section READ section NOTIFY selectionChanged)
    Q_PROPERTY(qint64 openListId READ openListId NOTIFY selectionChanged)
    Q_PROPERTY(QString openListTitle READ openListTitle NOTIFY selectionChanged)
    Q_PROPERTY(PricingRowsModel* priceLists READ priceLists CONSTANT)
    Q_PROPERTY(PricingRowsModel* slabs READ slabs CONSTANT)
    Q_PROPERTY(PricingRowsModel* promotions READ promotions CONSTANT)
    Q_PROPERTY(PricingRowsModel* targets READ targets CONSTANT)
    Q_PROPERTY(ProductPickerModel* products READ products CONSTANT)
    Q_PROPERTY(bool priceListsLoading READ priceListsLoading NOTIFY streamsChanged)
    Q_PROPERTY(QString priceListsError READ priceListsError NOTIFY streamsChanged)
    Q_PROPERTY(bool slabsLoading READ slabsLoading NOTIFY streamsChanged)
    Q_PROPERTY(QString slabsError READ slabsError NOTIFY streamsChanged)
    Q_PROPERTY(bool promotionsLoading READ promotionsLoading NOTIFY streamsChanged)
    Q_PROPERTY(QString promotionsError READ promotionsError NOTIFY streamsChanged)
    Q_PROPERTY(bool targetsLoading READ targetsLoading NOTIFY streamsChanged)
    Q_PROPERTY(QString targetsError READ targetsError NOTIFY streamsChanged)
public:
    explicit PricingSettingsController(QObject* parent = nullptr);

    int section() const { return m_section; }
    qint64 openListId() const { return m_openList ? m_openList->id : 0; }
    QString openListTitle() const;
    PricingRowsModel* priceLists() { return &m_priceLists; }
    PricingRowsModel* slabs() { return &m_slabs; }
    PricingRowsModel* promotions() { return &m_promotions; }
    PricingRowsModel* targets() { return &m_targets; }
    ProductPickerModel* products() { return &m_products; }
    bool priceListsLoading() const;
    QString priceListsError() const;
    bool slabsLoading() const;
    QString slabsError() const;
    bool promotionsLoading() const;
    QString promotionsError() const;
    bool targetsLoading() const;
    QString targetsError() const;

    // The rail: a section, the same one too, forgets the open price list.
    Q_INVOKABLE void selectSection(int section);
    Q_INVOKABLE void openList(qint64 priceListId);
    Q_INVOKABLE void closeList();
    Q_INVOKABLE void retry(const QString& panel);
    // True when the add-slab dialog may open: with no active product it says
    // "add a product first" instead.
    Q_INVOKABLE bool canAddSlab();

    Q_INVOKABLE void makeDefault(qint64 priceListId) { makeDefaultAsync(priceListId); }
    Q_INVOKABLE void deleteList(qint64 priceListId) { deleteListAsync(priceListId); }
    Q_INVOKABLE void removeSlab(qint64 slabId) { removeSlabAsync(slabId); }
    Q_INVOKABLE void setPromotionActive(qint64 promotionId, bool active) { setPromotionActiveAsync(promotionId, active); }
    Q_INVOKABLE void deletePromotion(qint64 promotionId) { deletePromotionAsync(promotionId); }
    Q_INVOKABLE void deleteTarget(qint64 targetId) { deleteTargetAsync(targetId); }

    // The awaitable forms, for tests.
    QCoro::Task<bool> makeDefaultAsync(qint64 priceListId);
    QCoro::Task<bool> deleteListAsync(qint64 priceListId);
    QCoro::Task<bool> removeSlabAsync(qint64 slabId);
    QCoro::Task<bool> setPromotionActiveAsync(qint64 promotionId, bool active);
    QCoro::Task<bool> deletePromotionAsync(qint64 promotionId);
    QCoro::Task<bool> deleteTargetAsync(qint64 targetId);

    // The texts of one row, as the panels show them.
    static QVariantMap priceListRow(const PriceList& list);
    static QVariantMap slabRow(const PriceListItem& slab);
    static QVariantMap promotionRow(const Promotion& promotion);
    static QVariantMap targetRow(const TargetProgress& progress);
    // A bilingual record's name in the interface's language: the Bengali one on Bengali
    // pages when there is one, else the name (the Bengali one only when it is empty).
    static QString displayName(const QString& name, const std::optional<QString>& nameBn);

signals:
    void selectionChanged();
    void streamsChanged();

private:
    void watchSlabs();
    void fillSlabs();
    void rebuild();
    void rebuildTargets();
    template <class Row>
    const Row* findRow(LiveQuery<std::vector<Row>>* query, qint64 id) const;
    // The write of one listed row, as it stands now; nothing is sent for a row gone.
    template <class Row>
    QCoro::Task<bool> writeRow(
        LiveQuery<std::vector<Row>>* query, qint64 id, std::function<QCoro::Task<void>(PricingRepository, Row)> write);

    int m_section = 0;
    std::optional<PriceList> m_openList;
    PricingRowsModel m_priceLists, m_slabs, m_promotions, m_targets;
    ProductPickerModel m_products;
    QPointer<LiveQuery<std::vector<PriceList>>> m_listQuery;
    QPointer<LiveQuery<std::vector<PriceListItem>>> m_slabQuery;
    QPointer<LiveQuery<std::vector<Promotion>>> m_promotionQuery;
    QPointer<LiveQuery<std::vector<SalesTarget>>> m_targetQuery;
    QPointer<LiveQuery<std::vector<Invoice>>> m_invoiceQuery;
    QPointer<LiveQuery<std::vector<Product>>> m_productQuery; // the slabs panel's, while a list is open
    QObject* m_slabWatch = nullptr;
};

} // namespace brovan
