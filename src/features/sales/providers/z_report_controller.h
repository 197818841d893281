#pragma once

#include <QCoroTask>

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"
#include "core/export/report_doc.h"
#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"
#include "features/sales/data/pos_online_repository.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace brovan {

// What the full day-end report shows: from the server's report when one is held, else
// from the day's local invoices (in the base currency).
struct ZReportFigures {
    double totalSales = 0;
    double totalPaid = 0;
    qint64 invoiceCount = 0;
    QList<QPair<QString, double>> breakdown;
    struct Line {
        QString invoiceNumber;
        QString customer;
        double total = 0;
        double paid = 0; // money received on it, less what went back
        double returned = 0; // what came back of it (refunds and credit notes)
        bool returnedWhole = false; // every line came back: shown as returned, nothing due
        double due() const { return returnedWhole ? 0.0 : total - returned - paid; }
    };
    std::vector<Line> lines;

    static ZReportFigures of(const std::optional<QJsonObject>& server, const std::vector<Invoice>& local);
    // The translated label of a method key; a key of no tender shows as it is.
    static QString methodLabel(const QString& key);
    ReportDoc document(const QString& dateText, bool offline) const;
};

// The full Z report (the menu's "pos.z_report"): the server's report of the chosen day,
// or, when the server cannot be reached, the day's local invoices with a notice. Each
// load is tagged: an answer older than the latest load is dropped, so a slow answer for
// yesterday never replaces today's figures.
class ZReportController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate day READ day NOTIFY dayChanged)
    Q_PROPERTY(QDateTime dayMoment READ dayMoment NOTIFY dayChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dayChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QString totalSalesText READ totalSalesText NOTIFY changed)
    Q_PROPERTY(int invoiceCount READ invoiceCount NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString receivedDueText READ receivedDueText NOTIFY changed)
    // Per entry: label, amountText.
    Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY changed)
    // Per invoice line: title, totalText, dueText (empty when nothing is due).
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
public:
    explicit ZReportController(QObject* parent = nullptr);

    QDate day() const { return m_day; }
    QDateTime dayMoment() const { return QDateTime(m_day, QTime(12, 0)); }
    // The day as every page writes a date (the query takes it as yyyy-MM-dd).
    QString dateText() const;
    bool loading() const { return m_load.loading; }
    bool offline() const { return m_offline; }
    QString totalSalesText() const;
    // Held within what the screen's number can show: a count past it is not wrapped.
    int invoiceCount() const
    {
        return int(std::clamp<qint64>(m_figures.invoiceCount, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    QString countText() const;
    QString receivedDueText() const;
    QVariantList breakdown() const;
    QVariantList lines() const;
    const ZReportFigures& figures() const { return m_figures; }
    bool holdsServerReport() const { return m_server.has_value(); }

    Q_INVOKABLE void load();
    // The date picker's choice (local midnight of the day).
    Q_INVOKABLE void pickDay(const QDateTime& day);
    Q_INVOKABLE QVariantMap document() const;

    QCoro::Task<> loadNow();

signals:
    void dayChanged();
    void changed();

private:
    void watchDay();
    void recompute();
    void computeFigures();

    QDate m_day; // the company's day
    std::optional<QJsonObject> m_server;
    LoadSlot m_load;
    bool m_offline = false;
    QPointer<LiveQuery<std::vector<Invoice>>> m_local;
    QMetaObject::Connection m_localConnection;
    ZReportFigures m_figures;
};

// The counter's short day-end report: the server's report of the chosen day, fetched
// each time the screen opens and each time the day changes (never a report kept from an
// earlier opening or another company); no local fallback.
class CounterZReportController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate day READ day NOTIFY changed)
    Q_PROPERTY(QDateTime dayMoment READ dayMoment NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString totalSalesText READ totalSalesText NOTIFY changed)
    Q_PROPERTY(QString totalPaidText READ totalPaidText NOTIFY changed)
    Q_PROPERTY(QString totalVatText READ totalVatText NOTIFY changed)
    // Per entry: method (the key as the server sent it), amountText.
    Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY changed)
    // Per row: invoiceNumber, customerName, totalText.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    explicit CounterZReportController(QObject* parent = nullptr);

    QDate day() const { return m_day; }
    QDateTime dayMoment() const { return QDateTime(m_day, QTime(12, 0)); }
    QString dayText() const;
    bool loading() const { return m_load.loading; }
    QString loadError() const { return m_load.error; }
    bool empty() const { return m_report && m_report->invoiceCount == 0; }
    QString countText() const;
    QString totalSalesText() const;
    QString totalPaidText() const;
    QString totalVatText() const;
    QVariantList breakdown() const;
    QVariantList rows() const;
    const std::optional<ZReport>& report() const { return m_report; }

    // The date picker's choice (local midnight of the day).
    Q_INVOKABLE void pickDay(const QDateTime& day);
    QCoro::Task<> fetchNow();

signals:
    void changed();

private:
    QDate m_day;
    std::optional<ZReport> m_report;
    LoadSlot m_load;
};

} // namespace brovan
