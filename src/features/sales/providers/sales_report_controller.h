#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"
#include "core/export/report_doc.h"
#include "core/ui/form_controller.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

// The sales report's rules: the live invoices of a period (today, this month, all) by
// local midnights of the given moment, and the figures over them.
struct SalesReportFigures {
    std::vector<Invoice> rows; // newest first, as the source lists them
    double totalSales = 0; // base currency
    double paid = 0;
    int paidCount = 0;
    int pendingCount = 0;
    int partialCount = 0;

    // Draft and voided invoices count nowhere; there is no upper bound.
    static SalesReportFigures of(const std::vector<Invoice>& invoices, const QString& period, const QDateTime& now);
    static QString periodLabelKey(const QString& period);
    // "paid" success, "partial" accent, anything else warning: "success", "accent", "warning".
    static QString statusTone(const QString& status);
    ReportDoc document(const QString& period) const;
};

// The sales report screen's state over the local invoices; it follows every change of
// them, and takes the period boundaries from the clock at every recompute. A screen
// left open past midnight moves to the new day (and on the first, the new month) at
// midnight itself, not at the next change of an invoice.
class SalesReportController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(int invoiceCount READ invoiceCount NOTIFY changed)
    Q_PROPERTY(QString totalSalesText READ totalSalesText NOTIFY changed)
    Q_PROPERTY(QString paidText READ paidText NOTIFY changed)
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
    Q_PROPERTY(int paidCount READ paidCount NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(int partialCount READ partialCount NOTIFY changed)
    // Per invoice: number, date, totalText, paidText, status, tone.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariant exportSpec READ exportSpec NOTIFY changed)
public:
    explicit SalesReportController(QObject* parent = nullptr);

    QString period() const { return m_period; }
    void setPeriod(const QString& period);
    bool loading() const;
    QString loadError() const;
    int invoiceCount() const { return int(m_figures.rows.size()); }
    QString totalSalesText() const;
    QString paidText() const;
    QString dueText() const;
    int paidCount() const { return m_figures.paidCount; }
    int pendingCount() const { return m_figures.pendingCount; }
    int partialCount() const { return m_figures.partialCount; }
    QVariantList rows() const;
    QVariant exportSpec() const;
    const SalesReportFigures& figures() const { return m_figures; }

    Q_INVOKABLE QVariantMap document() const;
    Q_INVOKABLE void recompute();
    // Milliseconds from now (by the clock) to the next local midnight, when the
    // periods are taken again.
    int msecsToNextMidnight() const;

signals:
    void changed();

private:
    void watch();

    QString m_period = QStringLiteral("today");
    QPointer<LiveQuery<std::vector<Invoice>>> m_source;
    QMetaObject::Connection m_sourceConnection;
    SalesReportFigures m_figures;
    QTimer m_midnight;
};

} // namespace brovan
