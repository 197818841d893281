/*
 * Loads one receipt document, keeps it up to date while it is shown, and sends it to a printer, a
 * file or a chat link. loadNow() gets a source from the loader, follow() subscribes to the live
 * parts, and recompose() builds m_document from both whenever one of them changes. The card and
 * the output actions all read m_document. The PDF actions and the thermal print share m_busy, and
 * each coroutine that touches the controller after a wait checks a QPointer first, since the view
 * may have closed meanwhile.
 */
#include "features/sales/providers/receipt_controller.h"
#include "platform/directories.h"
#include "platform/private_files.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/export/report_exporter.h"

#include "core/database/app_database.h"
#include "core/database/app_settings_stream.h"
#include "core/database/database_provider.h"
#include "features/sales/data/receipt_builder.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/sales/data/thermal_printer.h"
#include "platform/platform.h"

#include <QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QString rcTr(const QString& key, const QVariantMap& args = {})
{
    return ReceiptTexts::tr(key, args);
}

// A failed read of the document in the words of the moment: a keyed failure (the
// document gone) by its key, another by its own text, one without words by the shared
// "failed to load".
QString loadFailureText(std::exception_ptr failure)
{
    QString words;
    try {
        // Rethrowing is how the type behind an exception_ptr is found. An exception of unknown
        // type leaves the words empty and so gets the general text at the end.
        std::rethrow_exception(failure);
    } catch (const KeyedFailure& e) {
        words = e.message();
    } catch (const std::exception& e) {
        words = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return words.isEmpty() ? rcTr(u"auto.failed_to_load"_s) : words;
}
} // namespace

ReceiptController::ReceiptController(QObject* parent) : QObject(parent) { }
ReceiptController::~ReceiptController() = default;

void ReceiptController::setKind(const QString& kind)
{
    // A new kind or id reads nothing by itself; loadNow() picks up both when it starts.
    if (assignIfChanged(m_kind, kind))
        emit kindChanged();
}

void ReceiptController::setDocumentId(qint64 id)
{
    if (assignIfChanged(m_documentId, id))
        emit kindChanged();
}

QString ReceiptController::serverInvoiceId() const
{
    return m_document ? m_document->data.mushakInvoiceId.value_or(QString()) : QString();
}

QString ReceiptController::attachmentsEntityId() const
{
    return m_document ? m_document->attachmentsEntityId.value_or(QString()) : QString();
}

QVariantMap ReceiptController::card() const
{
    if (!m_document)
        return {};
    const ReceiptData& d = m_document->data;
    QVariantMap m;
    m[u"businessName"_s] = d.businessName;
    m[u"businessAddress"_s] = d.businessAddress.value_or(QString());
    m[u"phoneLine"_s] = d.businessPhone ? rcTr(u"ui_sales.mobile_x"_s, {{u"phone"_s, *d.businessPhone}}) : QString();
    m[u"binLine"_s] = d.binNumber ? rcTr(u"ui_sales.bin_x"_s, {{u"bin"_s, *d.binNumber}}) : QString();
    m[u"title"_s] = d.title;
    // Only an absent name becomes the walk-in text; a name that is present but empty stays empty,
    // because value_or tests presence and not content.
    m[u"partyLine"_s] = d.partyLabel + u": "_s + d.partyName.value_or(rcTr(u"auto.walk_in"_s));
    m[u"docNo"_s] = d.docNo;
    m[u"dateText"_s] = Fmt::date(d.date);
    QVariantList lines;
    for (const auto& l : d.lines) {
        const ReceiptTexts::CardLine c = ReceiptTexts::cardLine(l);
        lines << QVariantMap{{u"name"_s, c.name}, {u"qty"_s, c.qty}, {u"rate"_s, c.rate}, {u"total"_s, c.total}};
    }
    m[u"lines"_s] = lines;
    // The card on screen writes its figures in the interface language's digits, as every
    // other screen does; the printed slip keeps its own (ASCII) figures.
    const auto rows = [](const QList<ReceiptTexts::CardRow>& from) {
        QVariantList out;
        for (const ReceiptTexts::CardRow& r : from)
            out << QVariantMap{{u"label"_s, r.label}, {u"value"_s, r.value}, {u"bold"_s, r.bold}};
        return out;
    };
    m[u"sums"_s] = rows(ReceiptTexts::cardSums(d));
    m[u"totals"_s] = rows(ReceiptTexts::cardTotals(d));
    m[u"footer"_s] = d.footer.value_or(rcTr(u"auto.thank_you_visit_again"_s));
    return m;
}

void ReceiptController::showDocument(ReceiptDocument document)
{
    // Marks the read as done, so a later load() does not replace the document handed in.
    m_started = true;
    m_loading = false;
    m_error.clear();
    m_errorLanguage.follow(this, {});
    // With no source, recompose() returns at once and cannot overwrite this document when a
    // followed query changes.
    m_source.reset();
    m_document = std::move(document);
    emit stateChanged();
}

void ReceiptController::load()
{
    if (m_started)
        return;
    loadNow();
}

void ReceiptController::retry()
{
    if (m_loading)
        return;
    // A successful read leaves this flag set, so it has to be cleared or loadNow() would return
    // without reading.
    m_started = false;
    loadNow();
}

QCoro::Task<void> ReceiptController::loadNow()
{
    if (m_started)
        co_return;
    // Set before the first wait, so a second call made during the read returns at once.
    m_started = true;
    m_loading = true;
    m_error.clear();
    m_errorLanguage.follow(this, {});
    emit stateChanged();
    QPointer guard{this};
    // The coroutine holds its own share of the loader, which keeps it alive through the wait even
    // if the controller goes away.
    std::shared_ptr<ReceiptLoader> loader = m_loader;
    AppDatabase* db = m_db;
    std::exception_ptr failure;
    std::optional<ReceiptSource> source;
    try {
        // Thrown inside the try, so a missing id takes the same path to the error view as a failed
        // read.
        if (!loader && m_documentId <= 0)
            throw receiptGone();
        if (!loader) {
            db = &databaseProvider();
            loader = std::shared_ptr<ReceiptLoader>(makeReceiptLoader(m_kind, *db));
        }
        // A kind that yields no loader is reported as a missing document.
        if (!loader)
            throw receiptGone();
        source = co_await loader->load(m_documentId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    m_loading = false;
    if (source) {
        m_source = std::move(source);
        // follow() comes before recompose(), which waits only for the queries that exist. In the
        // other order the first document would be composed without settings or contacts.
        follow(db);
        recompose();
    } else {
        // Kept as what happened: the line follows a switch of language while it shows.
        m_error.setFailure(failure, loadFailureText);
        m_errorLanguage.follow(this, [this] { emit stateChanged(); });
        m_started = false; // a retry reads again
    }
    emit stateChanged();
}

void ReceiptController::follow(AppDatabase* db)
{
    if (!db || !m_source)
        return;
    // Each subscription is made only when there is none yet, so reading again does not connect
    // recompose() twice.
    if (!m_settings) {
        m_settings = appSettingsStream(*db);
        connect(m_settings, &LiveQueryBase::changed, this, &ReceiptController::recompose);
        // An error has to wake recompose() too, since it counts as an answer there and the card
        // would otherwise keep waiting for settings.
        connect(m_settings, &LiveQueryBase::errorChanged, this, &ReceiptController::recompose);
    }
    if (!m_contacts) {
        // The row callback does nothing because recompose() reads the rows itself when the changed
        // signal comes.
        m_contacts = new LiveContacts(ContactRepository(*db), [](const std::vector<Customer>&) { }, this);
        connect(m_contacts, &LiveContacts::changed, this, &ReceiptController::recompose);
    }
    if (!m_remoteId && !m_source->headerTable.isEmpty()) {
        // The table name is the loader's own constant, never outside text.
        const QString sql = u"SELECT remote_id FROM "_s + m_source->headerTable + u" WHERE id = ?"_s;
        const qint64 id = m_source->localId;
        m_remoteId = db->watchQuery<std::optional<QString>>(
            [sql, id](DbConnection& c) -> std::optional<QString> {
                // A null and an empty id both become nullopt, so an empty string never passes for
                // a server id.
                const QVariant v = c.scalar(sql, {id});
                if (v.isNull() || v.toString().isEmpty())
                    return std::nullopt;
                return v.toString();
            },
            this);
        connect(m_remoteId, &LiveQueryBase::changed, this, &ReceiptController::recompose);
    }
}

void ReceiptController::recompose()
{
    if (!m_source || !m_source->compose)
        return;
    // The card waits for the first settings row and contact list, so it never shows the
    // stand-in business name and then the real one.
    const bool settingsIn = !m_settings || m_settings->isReady() || !m_settings->error().isEmpty();
    // A part that is not followed counts as arrived. If settings are in but contacts still load,
    // this call returns and the contacts' changed signal brings control back here.
    const bool contactsIn = !m_contacts || !m_contacts->loading();
    const bool rowIn = !m_remoteId || m_remoteId->isReady() || !m_remoteId->error().isEmpty();
    if (!settingsIn || !contactsIn || !rowIn)
        return;
    ReceiptLive live;
    // Settings that failed are left unset, and composing goes on without them.
    if (m_settings && m_settings->isReady())
        live.settings = m_settings->value();
    if (m_contacts) {
        // The lookup holds a guarded pointer, so a copy of it kept after the contacts are
        // destroyed finds nobody instead of reading freed memory.
        QPointer<LiveContacts> contacts = m_contacts;
        live.contact = [contacts](std::optional<qint64> id) -> std::optional<Customer> {
            if (!contacts || !id)
                return std::nullopt;
            for (const Customer& c : contacts->rows())
                if (c.id == *id)
                    return c;
            return std::nullopt;
        };
    }
    if (m_remoteId && m_remoteId->isReady())
        live.remoteId = m_remoteId->value();
    m_document = m_source->compose(live);
    emit stateChanged();
}

void ReceiptController::setBusy(bool on)
{
    if (assignIfChanged(m_busy, on))
        emit busyChanged();
}

QCoro::Task<QByteArray> ReceiptController::pdfBytes()
{
    if (m_document && m_document->pdfBuilder) {
        // Copied out first, because a live change during the wait can replace m_document and
        // destroy the builder that is running.
        auto builder = m_document->pdfBuilder;
        co_return co_await builder();
    }
    // A document without its own PDF is written from its card's data.
    co_return co_await buildReceiptPdf(m_document ? m_document->data : ReceiptData{});
}

void ReceiptController::print()
{
    // A QCoro task starts at once and runs on without being awaited, so the result can be dropped
    // here. Callers that need the outcome await printNow().
    printNow();
}

void ReceiptController::share()
{
    shareNow();
}

QCoro::Task<bool> ReceiptController::runPdfAction(PdfDelivery deliver)
{
    if (m_busy || !m_document)
        co_return false;
    setBusy(true);
    QPointer guard{this};
    // Taken before the wait, so the name belongs to the document the user acted on: number "INV-7"
    // gives "INV-7.pdf".
    const QString fileName = m_document->data.docNo + u".pdf"_s;
    bool ok = false;
    QString failure;
    try {
        const QByteArray pdf = co_await pdfBytes();
        // If the view closed while the PDF was being built, nothing is printed or saved.
        if (guard)
            ok = co_await deliver(pdf, fileName);
    } catch (const PrintFailure& e) {
        // A print failure carries a translation key, while other exceptions bring their own text.
        failure = rcTr(e.key);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!guard)
        co_return ok;
    setBusy(false);
    // Only a thrown failure is announced here. A delivery that just returns false, such as a
    // cancelled file dialog, stays silent.
    if (!failure.isEmpty())
        emit notice(rcTr(u"auto.failed_with_error"_s, {{u"error"_s, failure}}), u"error"_s);
    co_return ok;
}

QCoro::Task<bool> ReceiptController::printNow()
{
    return runPdfAction([](QByteArray pdf, QString jobName) { return Platform::printService().printPdf(pdf, jobName); });
}

QCoro::Task<bool> ReceiptController::shareNow()
{
    // No share sheet on the desktop: the document is saved where the user says. The name
    // offered is made of the document's number, which the server may write with a "/" or
    // a ":" ("INV/24-25/7"): made safe, it stays one file in the folder the user picks.
    return runPdfAction([](QByteArray pdf, QString fileName) -> QCoro::Task<bool> {
        const auto path = co_await Platform::fileDialogs().saveFile(
            rcTr(u"auto.share"_s), ReportExporter::safeFilename(fileName), {u"PDF (*.pdf)"_s});
        if (!path)
            co_return false;
        // Thrown so that runPdfAction() turns the write error into the notice.
        if (QString error; !PrivateFiles::write(*path, pdf, &error))
            throw std::runtime_error(error.toStdString());
        co_return true;
    });
}

void ReceiptController::listPrinters()
{
    // The pointer is a parameter and not a capture: parameters are copied into the coroutine's
    // frame, while captures would die with this temporary lambda at the first wait.
    [](QPointer<ReceiptController> self) -> QCoro::Task<void> {
        const QStringList names = co_await ThermalPrinter::spoolerPrinters();
        if (self)
            emit self->printersListed(names);
    }(this);
}

void ReceiptController::thermalPrint(int transport, const QString& name, int port)
{
    thermalPrintNow(transport, name, port);
}

QCoro::Task<bool> ReceiptController::thermalPrintNow(int transport, QString name, int port)
{
    if (m_busy || !m_document)
        co_return false;
    setBusy(true);
    QPointer guard{this};
    // Only 1 selects the network; any other number goes to the spooler.
    const PrinterTarget target{transport == 1 ? PrinterTransport::tcp : PrinterTransport::spooler, name, port};
    // Bengali lines are drawn into pictures for the printer: that work is the worker's.
    const QByteArray bytes = co_await QtConcurrent::run([data = m_document->data]() { return ReceiptTexts::escposBytes(data); });
    // Nothing has been sent yet, so a view closed during the drawing cancels the print.
    if (!guard)
        co_return false;
    const bool ok = co_await ThermalPrinter::printTo(target, bytes);
    // The bytes have been handed over by now, so the real outcome is returned even though nobody
    // is left to notify.
    if (!guard)
        co_return ok;
    setBusy(false);
    emit notice(rcTr(ok ? u"auto.print_sent"_s : u"auto.print_failed"_s), ok ? u"success"_s : u"error"_s);
    co_return ok;
}

void ReceiptController::shareWhatsApp()
{
    // Nothing here waits, so the busy flag is checked but not taken.
    if (m_busy || !m_document)
        return;
    // A launcher that says it opened nothing is a failure too: the user is told.
    bool opened = false;
    try {
        opened = Platform::urlLauncher().open(ReceiptTexts::waLink(m_document->data));
    } catch (...) {
        opened = false;
    }
    if (!opened)
        emit notice(rcTr(u"auto.whatsapp_open_failed"_s), u"error"_s);
}

int ReceiptController::portFor(const QString& text) const
{
    // Ports end at 65535, so "70000" gives -1.
    const int port = ThermalPrinter::portFromText(text);
    return ThermalPrinter::validPort(port) ? port : -1;
}

} // namespace brovan
