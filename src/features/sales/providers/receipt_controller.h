#pragma once

#include "core/database/live_query.h"
#include "core/ui/load_slot.h"
#include "features/sales/data/receipt_loaders.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace brovan {

class LiveContacts;

// The receipt view's state: reads its document once per opening (a failure shows the
// error view with retry), then follows the settings row, the contacts and the
// document's own row (its server id, for the attachments) while the view is open; gives
// the card its ready texts, and runs print, share, the thermal print and the WhatsApp
// link, one at a time.
class ReceiptController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(qint64 documentId READ documentId WRITE setDocumentId NOTIFY kindChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap card READ card NOTIFY stateChanged)
    Q_PROPERTY(QString docNo READ docNo NOTIFY stateChanged)
    Q_PROPERTY(bool offersMushak READ offersMushak NOTIFY stateChanged)
    Q_PROPERTY(bool offersMobileBanking READ offersMobileBanking NOTIFY stateChanged)
    Q_PROPERTY(QString serverInvoiceId READ serverInvoiceId NOTIFY stateChanged)
    Q_PROPERTY(QString attachmentsEntityId READ attachmentsEntityId NOTIFY stateChanged)

public:
    explicit ReceiptController(QObject* parent = nullptr);
    ~ReceiptController() override;

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    qint64 documentId() const { return m_documentId; }
    void setDocumentId(qint64 id);
    bool loading() const { return m_loading || (m_source && !m_document); }
    bool ready() const { return m_document.has_value(); }
    QString errorText() const { return m_error.text(); }
    bool busy() const { return m_busy; }
    QVariantMap card() const;
    QString docNo() const { return m_document ? m_document->data.docNo : QString(); }
    bool offersMushak() const { return m_document && m_document->data.offersMushak(); }
    bool offersMobileBanking() const { return m_document && m_document->data.offersMobileBanking(); }
    QString serverInvoiceId() const;
    QString attachmentsEntityId() const;

    // Tests hand the loader in; otherwise the kind names one over the session's database.
    void useLoader(std::shared_ptr<ReceiptLoader> loader) { m_loader = std::move(loader); }
    // The database whose settings, contacts and document row are followed (a test's
    // own; none: the session's). A loader handed in without one follows nothing.
    void useDatabase(AppDatabase* db) { m_db = db; }
    // A document already resolved (a sale the counter has just made on the server).
    void showDocument(ReceiptDocument document);
    const std::optional<ReceiptDocument>& document() const { return m_document; }

    // Reads the document once; later calls do nothing unless the read failed.
    Q_INVOKABLE void load();
    Q_INVOKABLE void retry();
    // Print and share: the PDF builder's document, or the card's data on an A4 page in
    // the invoice's layout.
    Q_INVOKABLE void print();
    Q_INVOKABLE void share();
    // The spooler's queues for the picker (empty on any failure): printersListed.
    Q_INVOKABLE void listPrinters();
    // transport 0: spooler queue `name`; 1: network printer at host `name` and port.
    Q_INVOKABLE void thermalPrint(int transport, const QString& name, int port);
    Q_INVOKABLE void shareWhatsApp();
    // The picker's network form: the port its text names (9100 when empty or not a
    // number), or -1 when the number is not a port.
    Q_INVOKABLE int portFor(const QString& text) const;

    QCoro::Task<void> loadNow();
    QCoro::Task<bool> printNow();
    QCoro::Task<bool> shareNow();
    QCoro::Task<bool> thermalPrintNow(int transport, QString name, int port);
    QCoro::Task<QByteArray> pdfBytes();

signals:
    void kindChanged();
    void stateChanged();
    void busyChanged();
    void printersListed(const QStringList& names);
    void notice(const QString& text, const QString& kind);

private:
    using PdfDelivery = std::function<QCoro::Task<bool>(QByteArray pdf, QString fileName)>;
    // Builds the PDF and hands it on, busy meanwhile; a failure becomes a notice.
    QCoro::Task<bool> runPdfAction(PdfDelivery deliver);
    void setBusy(bool on);
    // Starts following the live parts of the source just read.
    void follow(AppDatabase* db);
    // The document again from the source and the live parts, once they have all come.
    void recompose();

    QString m_kind;
    qint64 m_documentId = 0;
    bool m_loading = false;
    bool m_busy = false;
    bool m_started = false;
    LoadError m_error; // worded when read
    LanguageFollow m_errorLanguage; // stateChanged on a switch while the error shows
    std::shared_ptr<ReceiptLoader> m_loader;
    AppDatabase* m_db = nullptr;
    std::optional<ReceiptSource> m_source;
    QPointer<LiveQuery<std::optional<AppSetting>>> m_settings;
    LiveContacts* m_contacts = nullptr;
    LiveQuery<std::optional<QString>>* m_remoteId = nullptr;
    std::optional<ReceiptDocument> m_document;
};

} // namespace brovan
