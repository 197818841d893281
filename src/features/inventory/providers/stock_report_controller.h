#pragma once

#include "core/ui/form_controller.h"
#include "features/inventory/providers/active_products_watch.h"
#include "features/inventory/domain/stock_report.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The stock report's state: the live list of active local products (offline, and
// following every change of the products table), the search and the low-stock chip,
// and the figures of the last delivery, kept for the printable document.
class StockReportController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filtersChanged)
    Q_PROPERTY(bool lowOnly READ lowOnly WRITE setLowOnly NOTIFY filtersChanged)
    Q_PROPERTY(double valueAtCost READ valueAtCost NOTIFY figuresChanged)
    Q_PROPERTY(double valueAtSale READ valueAtSale NOTIFY figuresChanged)
    Q_PROPERTY(int trackedCount READ trackedCount NOTIFY figuresChanged)
    Q_PROPERTY(int lowCount READ lowCount NOTIFY figuresChanged)
    Q_PROPERTY(int outCount READ outCount NOTIFY figuresChanged)
    // One map per row: localId, name, stockText, state ("in", "low", "out"), stateKey, value.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY figuresChanged)
    // The server's own report for the export menu, with the screen's filters.
    Q_PROPERTY(QVariant exportSpec READ exportSpec NOTIFY filtersChanged)
public:
    explicit StockReportController(QObject* parent = nullptr);

    bool loading() const { return m_products.loading(); }
    QString loadError() const { return m_products.error(); }
    QString search() const { return m_search; }
    void setSearch(const QString& text);
    bool lowOnly() const { return m_lowOnly; }
    void setLowOnly(bool on);
    double valueAtCost() const { return m_figures.valueAtCost; }
    double valueAtSale() const { return m_figures.valueAtSale; }
    int trackedCount() const { return m_figures.tracked; }
    int lowCount() const { return m_figures.lowCount; }
    int outCount() const { return m_figures.outCount; }
    QVariantList rows() const { return m_rows; }
    QVariant exportSpec() const;

    // The printable report of what the screen shows ({title, subtitle, columns, rows,
    // summary}), for the report actions.
    Q_INVOKABLE QVariantMap document() const;
    ReportDoc reportDoc() const;
    Q_INVOKABLE void retry();

signals:
    void stateChanged();
    void filtersChanged();
    void figuresChanged();

private:
    void recompute();

    ActiveProductsWatch m_products;
    QString m_search;
    bool m_lowOnly = false;
    StockReportFigures m_figures;
    QVariantList m_rows;
};

} // namespace brovan
