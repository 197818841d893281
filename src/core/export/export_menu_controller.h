/*
 * Connects QML views to the report catalogue and to the export of one report. A view asks the
 * ReportExportsQml singleton for a spec, receives it inside a QVariant and assigns it to the
 * controller's spec property, from which hasExcel and hasPdf follow. choose() then starts the
 * export, and busy stays true until it ends. A report without a spec travels the same way as an
 * undefined value, which leaves the controller with no format to offer.
 */
#pragma once

#include "core/export/report_exports.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The state behind `ExportMenuButton`: which formats the report's export description (its `spec` property) offers, and one export
// at a time.
class ExportMenuController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant spec READ spec WRITE setSpec NOTIFY specChanged)
    Q_PROPERTY(bool hasExcel READ hasExcel NOTIFY specChanged)
    Q_PROPERTY(bool hasPdf READ hasPdf NOTIFY specChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    // QML passes these to choose() as plain ints.
    enum Format { Excel = 0, Pdf = 1 };
    Q_ENUM(Format)

    using QObject::QObject;

    QVariant spec() const { return m_spec; }
    void setSpec(const QVariant& spec);
    bool hasExcel() const { return m_value && m_value->excel.has_value(); }
    bool hasPdf() const { return m_value && m_value->pdf.has_value(); }
    bool busy() const { return m_busy; }

    // Downloads and saves the chosen format; nothing when it has no target or an
    // export of this button is running.
    Q_INVOKABLE void choose(int format);

signals:
    // Emitted on each setSpec() call, even when the new spec equals the old one; hasExcel and
    // hasPdf are read again on it too.
    void specChanged();
    void busyChanged();
    // Follows busyChanged() when the export has ended, whether it was saved, cancelled or failed,
    // so it is no sign of success.
    void finished();

private:
    // The variant exactly as it was set; setSpec() must update it together with m_value, its typed
    // copy.
    QVariant m_spec;
    // Empty unless m_spec holds a ReportExportSpec; choose() then returns without doing anything.
    std::optional<ReportExportSpec> m_value;
    // Set before the coroutine starts and cleared after runExport() returns, so a second click in
    // between is ignored.
    bool m_busy = false;
};

// `ReportExports` for the views: each entry gives a spec to hand to an
// `ExportMenuButton`; undefined where the catalogue has none.
class ReportExportsQml final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ReportExports)
    QML_SINGLETON
public:
    explicit ReportExportsQml(QObject* parent = nullptr) : QObject(parent) { }

    // The query's values are turned into strings before the lookup, so numbers from QML can be
    // passed as they are.
    Q_INVOKABLE QVariant accounting(const QString& kind, const QVariantMap& query) const;
    Q_INVOKABLE QVariant forAccountingPath(const QString& path, const QVariantMap& query) const;
    Q_INVOKABLE QVariant trialBalance(const QDate& d) const { return wrap(ReportExports::trialBalance(d)); }
    Q_INVOKABLE QVariant balanceSheet(const QDate& d) const { return wrap(ReportExports::balanceSheet(d)); }
    Q_INVOKABLE QVariant arAging(const QDate& d) const { return wrap(ReportExports::arAging(d)); }
    Q_INVOKABLE QVariant apAging(const QDate& d) const { return wrap(ReportExports::apAging(d)); }
    Q_INVOKABLE QVariant profitLoss(const QDate& f, const QDate& t) const { return wrap(ReportExports::profitLoss(f, t)); }
    Q_INVOKABLE QVariant productProfit(const QDate& f, const QDate& t) const { return wrap(ReportExports::productProfit(f, t)); }
    Q_INVOKABLE QVariant dayBook(const QDate& f, const QDate& t) const { return wrap(ReportExports::dayBook(f, t)); }
    Q_INVOKABLE QVariant salesRegister(const QDate& f, const QDate& t) const { return wrap(ReportExports::salesRegister(f, t)); }
    Q_INVOKABLE QVariant purchaseRegister(const QDate& f, const QDate& t) const
    {
        return wrap(ReportExports::purchaseRegister(f, t));
    }
    Q_INVOKABLE QVariant topCustomers(const QDate& f, const QDate& t) const { return wrap(ReportExports::topCustomers(f, t)); }
    Q_INVOKABLE QVariant mushak(bool purchaseSide, const QDate& f, const QDate& t) const
    {
        return wrap(ReportExports::mushak(purchaseSide, f, t));
    }
    Q_INVOKABLE QVariant salesPeriod(const QString& period, const QDateTime& day) const
    {
        return wrap(ReportExports::salesPeriod(period, day));
    }
    Q_INVOKABLE QVariant cashBook(const QString& id, const QDate& f, const QDate& t) const
    {
        return wrap(ReportExports::cashBook(id, f, t));
    }
    Q_INVOKABLE QVariant generalLedger(const QString& id, const QDate& f, const QDate& t) const
    {
        return wrap(ReportExports::generalLedger(id, f, t));
    }
    Q_INVOKABLE QVariant partyLedger(const QString& id, const QDate& f, const QDate& t) const
    {
        return wrap(ReportExports::partyLedger(id, f, t));
    }
    Q_INVOKABLE QVariant stockReport(const QString& search, const QString& stockState) const
    {
        // An empty state from QML means no state was given and is passed on as nullopt; the search
        // text is passed even when empty.
        return wrap(ReportExports::stockReport(search, stockState.isEmpty() ? std::nullopt : std::optional<QString>(stockState)));
    }
    Q_INVOKABLE QVariant musterRoll(int year, int month) const { return wrap(ReportExports::musterRoll(year, month)); }
    Q_INVOKABLE QVariant disbursement(const QString& id) const { return wrap(ReportExports::disbursement(id)); }
    Q_INVOKABLE QVariant salaryRegister(const QString& id) const { return wrap(ReportExports::salaryRegister(id)); }

    // An invalid QVariant reaches QML as undefined, and setSpec() turns it back into an empty
    // m_value. A plain ReportExportSpec can be passed as well, since it converts to the optional.
    static QVariant wrap(const std::optional<ReportExportSpec>& spec)
    {
        return spec ? QVariant::fromValue(*spec) : QVariant();
    }
};

} // namespace brovan
