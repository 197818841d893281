#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class CachedFutureBuilder;
struct Mushak63PdfSpec;

// The state behind every financial report screen. The screen names its report (`kind`)
// and its parameters (`args`); each distinct pair is loaded once (a rebuild with the same
// pair loads nothing), and only the answer for the pair on display is shown, so a load
// overtaken by a new range or account never shows its figures under the new one.
//
// Kinds and their args (dates as "yyyy-MM-dd" texts):
// "list" {report, cacheKeyBase, from, to, extra, columns}; "trial_balance";
// "profit_loss"; "balance_sheet"; "cash_book" {code, from, to}; "aging" {side};
// "vat_return" {year, month}; "ledger" {which, id, from, to}; "mushak" {purchase, from,
// to}; "cash_flow" {from, to}; "mushak63" {invoiceId}; "tabular" {definition, from, to};
// and the local reports "top_products", "expense_report", "journal" {from, to}.
class FinancialReportController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY requestChanged)
    Q_PROPERTY(QVariantMap args READ args WRITE setArgs NOTIFY requestChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // "live", "cached" or "none" (none with figures: computed from the local ledger)
    Q_PROPERTY(QString source READ source NOTIFY stateChanged)
    Q_PROPERTY(QDateTime cachedAt READ cachedAt NOTIFY stateChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY stateChanged)
    Q_PROPERTY(QString requestPath READ requestPath NOTIFY stateChanged)
    Q_PROPERTY(QVariantList entities READ entities NOTIFY entitiesChanged)
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
public:
    explicit FinancialReportController(QObject* parent = nullptr);
    ~FinancialReportController() override;

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    QVariantMap args() const { return m_args; }
    void setArgs(const QVariantMap& args);
    bool loading() const;
    bool failed() const;
    QString error() const;
    QString source() const;
    QDateTime cachedAt() const;
    bool hasData() const;
    QVariantMap figures() const;
    QString requestPath() const;
    QVariantList entities() const { return m_entities; }
    bool sharing() const { return m_sharing; }

    // The same request again (retry buttons).
    Q_INVOKABLE void reload();
    // The pickers' lists: "cash_bank" [{code, label}], "customers" and "accounts" [{id, label}].
    Q_INVOKABLE void loadEntities(const QString& which);
    // The document that print, PDF and CSV take of what is shown ("trial_balance",
    // "profit_loss"); the title as the screen shows it.
    Q_INVOKABLE QVariantMap document(const QString& title) const;
    // Builds this report's own PDF ("vat_return", "mushak", "mushak63") and hands it to
    // the save-as flow through the export runner, which reports a failure.
    Q_INVOKABLE void sharePdf();
    // The VAT return's years: 2023 to the current year + 1.
    Q_INVOKABLE QVariantList vatYears() const;

    // One load, as the screens run it (tests call it directly).
    static QCoro::Task<QVariantMap> run(QString kind, QVariantMap args);
    // The PDF of the figures on display, on a worker where it would cost a frame.
    static QCoro::Task<QByteArray> pdfBytes(QString kind, QVariantMap args, QVariantMap figures, QString* fileName);
    // The texts of the national VAT invoice's PDF for these figures, in the page's language.
    static Mushak63PdfSpec mushak63Spec(const QVariantMap& figures);

signals:
    void requestChanged();
    void stateChanged();
    void entitiesChanged();
    void sharingChanged();

private:
    void restart();
    QCoro::Task<> runEntities(QString which);
    QCoro::Task<> runShare();

    QString m_kind;
    QVariantMap m_args;
    CachedFutureBuilder* m_builder = nullptr;
    QVariantList m_entities;
    bool m_sharing = false;
    bool m_restartQueued = false;
};

} // namespace brovan
