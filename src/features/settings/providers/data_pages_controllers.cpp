/*
 * Drives five settings pages: data import, data export, the audit log, support tickets and the
 * business-data reset. The methods called from the page start a coroutine and return at once. The
 * coroutine tests the busy flag or the permission, waits on a dialog or the server, and reports
 * through a signal or a message. A page can be closed during such a wait, so a QPointer taken
 * beforehand is tested before members are used again. Import and export also hold a ticket of the
 * session they began in, and drop a result that arrives after it has ended.
 */
#include "features/settings/providers/data_pages_controllers.h"

#include "core/utils/fmt.h"

#include "core/access/access_control_provider.h"
#include "core/auth/auth_service.h"
#include "core/auth/token_store.h"
#include "core/database/scope_ticket.h"
#include "core/export/export_exception.h"
#include "core/export/export_runner.h"
#include "core/export/report_exporter.h"
#include "core/network/api_client.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/contacts/data/contact_import_template.h"
#include "features/inventory/data/product_import_template.h"
#include "features/settings/data/data_services_api.h"
#include "platform/directories.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The permission key behind both canManage() methods, asked again when an import or a reset
// actually runs, so a page that still shows its button gains nothing by it.
const QString dataPagesManageKey = u"settings.manage"_s;

// Gets the text of a caught exception by throwing it again inside its own try. The pointer must
// not be null, since rethrowing a null one is undefined. The result is empty when what() is empty.
QString dataPagesFailure(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return u"?"_s;
    }
}

} // namespace

// ---------------------------------------------------------------- import

DataImportController::DataImportController(QObject* parent)
    : FormController(parent), m_asOf(BusinessDay::dayOf(Platform::clock().now()))
{
    // The four keys are put in once, here, so contains() on this map serves as the test for a
    // known card name in the methods below.
    for (const char* key : {"products", "contacts", "opening", "tally"})
        m_cards.insert(QString::fromLatin1(key), Card{});
    // canManage() is worked out at each read and holds no copy, so the page has to be told to read
    // it again when access changes.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &DataImportController::stateChanged);
    // An outcome's words and digits are made when the cards are read: a switch of
    // language draws them again.
    connect(&Localization::instance(), &Localization::languageChanged, this, &DataImportController::stateChanged);
}

bool DataImportController::canManage() const
{
    return AccessControlProvider::instance().can(dataPagesManageKey);
}

void DataImportController::setAsOfDate(const QDate& date)
{
    // Both ends are allowed: 2020-01-01 is taken, 2019-12-31 is not. A refused date leaves the
    // earlier one in place and sends no signal.
    if (!date.isValid() || date < QDate(2020, 1, 1) || date > QDate(2100, 1, 1))
        return;
    m_asOf = date;
    emit stateChanged();
}

// Flattens a card into the map the page reads. Every key is present whatever the card's state,
// with empty text or an empty list where there is nothing to show.
QVariantMap DataImportController::cardMap(const QString& key, const Card& c) const
{
    QVariantMap m{{u"busy"_s, c.busy}, {u"templateBusy"_s, c.templateBusy}, {u"error"_s, c.error}};
    QString summary, repaired;
    QStringList failures, extra;
    if (c.outcome) {
        const ImportOutcome& o = *c.outcome;
        // Counts in the page's digits, grouped as every count is; a row number as it is.
        summary = t(u"auto.import_summary"_s, {{u"total"_s, Fmt::count(o.total)}, {u"imported"_s, Fmt::count(o.imported)},
            {u"skipped"_s, Fmt::count(o.skipped)}, {u"failed"_s, Fmt::count(o.failed)}});
        if (o.repaired > 0)
            repaired = t(u"auto.import_repaired_count"_s, {{u"repaired"_s, Fmt::count(o.repaired)}});
        // The list is cut but the summary is not: with 14 failures in the list, ten rows are
        // worded here, while the summary still gives the server's own failed count. A shorter list
        // passes whole.
        for (const ImportFailure& f : o.failures.mid(0, kFailuresShown))
            failures << t(u"auto.import_row_failure"_s, {{u"row"_s, f.row}, {u"name"_s, f.name}, {u"reason"_s, f.reason}});
    }
    // importPath empties a card before it stores one kind of result, so the summary set by one of
    // these blocks is not overwritten by another.
    if (c.opening) {
        summary = t(u"auto.opening_balance_import_summary"_s,
            {{u"lines"_s, Fmt::count(c.opening->linesImported)}, {u"total"_s, Fmt::count(c.opening->total)}});
        if (!c.opening->skippedUnknownCodes.isEmpty())
            extra << t(u"auto.opening_balance_unknown_codes"_s, {{u"codes"_s, c.opening->skippedUnknownCodes.join(u", "_s)}});
    }
    if (c.tally)
        summary = t(u"auto.tally_import_summary"_s,
            {{u"contacts"_s, Fmt::count(c.tally->contacts)}, {u"products"_s, Fmt::count(c.tally->products)}});
    m.insert(u"hasResult"_s, c.outcome || c.opening || c.tally);
    m.insert(u"summary"_s, summary);
    m.insert(u"repaired"_s, repaired);
    m.insert(u"failures"_s, failures);
    // value(0) gives an empty string when no codes were skipped, where at(0) on an empty list
    // would be out of range.
    m.insert(u"unknownCodes"_s, extra.value(0));
    m.insert(u"key"_s, key);
    return m;
}

QVariantMap DataImportController::cards() const
{
    QVariantMap out;
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
        out.insert(it.key(), cardMap(it.key(), it.value()));
    return out;
}

void DataImportController::pickAndImport(const QString& card)
{
    pickAndImportAsync(card);
}

// The name is taken by value because a reference could outlive the caller's string once the
// coroutine is suspended at the dialog.
QCoro::Task<void> DataImportController::pickAndImportAsync(QString card)
{
    // The order matters: contains() comes first because operator[] would add a blank card under an
    // unknown name, and the page would then list it.
    if (!m_cards.contains(card) || m_cards[card].busy || refuseWithout(dataPagesManageKey))
        co_return;
    const QStringList filters = card == u"tally"_s ? QStringList{u"XML (*.xml)"_s} : QStringList{u"CSV / Excel (*.csv *.xlsx *.xls)"_s};
    QPointer<DataImportController> guard(this);
    const auto path = co_await Platform::fileDialogs().openFile(t(u"auto.choose_file_csv_excel"_s), filters);
    // A cancelled dialog gives no path or an empty one and ends quietly, with the card's last
    // result still showing.
    if (!guard || !path || path->isEmpty())
        co_return;
    co_await importPath(card, *path);
}

QCoro::Task<void> DataImportController::importPath(QString card, QString path)
{
    // Asked a second time, since the dialog may have stood open long enough for another import of
    // this card to begin or for the permission to be withdrawn. A direct call to this public
    // method is covered too.
    if (!m_cards.contains(card) || m_cards[card].busy || refuseWithout(dataPagesManageKey))
        co_return;
    const QString name = QFileInfo(path).fileName();
    // A path that ends in a separator has no file name, and there would be nothing to send the
    // upload under.
    if (name.isEmpty())
        co_return;
    // The last result and error go before the new upload starts. templateBusy is carried over,
    // because a template download of the same card may be under way and will clear the flag
    // itself.
    m_cards[card] = Card{false, m_cards[card].templateBusy, {}, {}, {}, {}};
    m_cards[card].busy = true;
    emit stateChanged();
    // An answer that comes after a sign-out, another sign-in or a switch of company is
    // the old company's: its counts or its failure are not shown to whoever is at the
    // machine now, and no sync of the new session is started for it.
    QPointer<DataImportController> guard(this);
    const ScopeTicket session(this);
    const QString asOf = asOfDateText();
    QString failure;
    try {
        bool sync = true;
        if (card == u"products"_s) {
            const ImportOutcome o = co_await DataImportApi::importProducts(name, path);
            // Stands between the answer and the card, so counts that belong to an ended session
            // are not stored. The ScopeEnded handler below takes that exit without wording a
            // failure.
            session.check();
            m_cards[card].outcome = o;
        } else if (card == u"contacts"_s) {
            const ImportOutcome o = co_await ContactImportApi::importContacts(u"customer"_s, name, path);
            session.check();
            m_cards[card].outcome = o;
        } else if (card == u"opening"_s) {
            const OpeningBalanceOutcome o = co_await DataImportApi::importOpeningBalances(asOf, name, path);
            session.check();
            m_cards[card].opening = o;
            // Opening balances are the one card that starts no sync afterwards.
            sync = false;
        } else {
            // Only "tally" can reach this branch, as the contains() test at the top let through no
            // other name than the four cards.
            const TallyImportOutcome o = co_await DataImportApi::importFromTally(name, path);
            session.check();
            m_cards[card].tally = o;
        }
        // The counts are shown before the sync begins, but the card stays busy until the sync has
        // ended too.
        emit stateChanged();
        if (sync)
            co_await syncControllerProvider().syncNow(true);
    } catch (const ScopeEnded&) {
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        failure = ContactImportApi::failureText(
            error, t(u"auto.import_failed"_s, {{u"error"_s, DataImportApi::errorMessage(error)}}));
    }
    // This test has to come before the session is looked at, since both paths below it write to
    // m_cards, which goes with the controller.
    if (!guard)
        co_return;
    // Also reached when the session ended during the sync, after a result had been stored. The
    // card goes back to blank, with no error, and keeps only its template flag.
    if (!session) {
        m_cards[card] = Card{false, m_cards[card].templateBusy, {}, {}, {}, {}};
        emit stateChanged();
        co_return;
    }
    if (!failure.isEmpty()) {
        // A card shows either a result or an error, so whatever was stored before the failure is
        // taken away.
        m_cards[card].outcome.reset();
        m_cards[card].opening.reset();
        m_cards[card].tally.reset();
        m_cards[card].error = failure;
    }
    m_cards[card].busy = false;
    emit stateChanged();
}

QByteArray DataImportController::openingBalanceTemplate()
{
    // The heading takes 26 characters and the two sample rows 13 each, line ends included, which
    // makes the 52 the header promises. A change here changes that number.
    return QByteArrayLiteral("account_code,debit,credit\n1110,50000,0\n2110,0,30000\n");
}

void DataImportController::downloadTemplate(const QString& card)
{
    downloadTemplateAsync(card);
}

QCoro::Task<void> DataImportController::downloadTemplateAsync(QString card)
{
    // The XML card has no template. Its name is turned away here, since the choice below would
    // otherwise treat it as opening balances.
    if (card == u"tally"_s || !m_cards.contains(card) || m_cards[card].templateBusy)
        co_return;
    // The opening balances template is saved without a busy flag, so both blocks that touch
    // templateBusy are passed over for that card.
    const bool tracked = card != u"opening"_s;
    if (tracked) {
        m_cards[card].templateBusy = true;
        emit stateChanged();
    }
    const QString suggested = card == u"products"_s ? u"products-template.csv"_s
        : card == u"contacts"_s                     ? u"customers-template.csv"_s
                                                    : u"opening-balances-template.csv"_s;
    QPointer<DataImportController> guard(this);
    QString failure;
    bool saved = false;
    try {
        const auto path = co_await Platform::fileDialogs().saveFile(t(u"auto.save_template"_s), suggested, {u"CSV (*.csv)"_s});
        // A cancelled dialog leaves failure empty and saved false, and so neither message is shown
        // at the end.
        if (path && !path->isEmpty()) {
            if (card == u"products"_s)
                ProductImportTemplate::writeProductTemplateFile(*path);
            else if (card == u"contacts"_s)
                writeContactTemplateFile(*path, u"customer"_s);
            else {
                // Opened without the Text flag, so the line ends stay LF on Windows as well.
                QFile f(*path);
                const QByteArray bytes = openingBalanceTemplate();
                // The write only fills the file's buffer: a full disk refuses the bytes when
                // they are flushed, and the file closed without asking would be "saved" empty.
                if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
                    throw std::runtime_error(f.errorString().toStdString());
            }
            // Reached only when the write did not throw; a failed write jumps to the handler and
            // the success message is not shown.
            saved = true;
        }
    } catch (...) {
        failure = dataPagesFailure(std::current_exception());
    }
    if (!guard)
        co_return;
    if (!failure.isEmpty())
        showError(t(u"auto.save_failed"_s, {{u"error"_s, failure}}));
    else if (saved)
        showSuccess(t(u"auto.template_saved"_s));
    if (tracked) {
        m_cards[card].templateBusy = false;
        emit stateChanged();
    }
}

// ---------------------------------------------------------------- export

void ExportDataController::download()
{
    downloadAsync();
}

// Downloads into a private scratch file, checks the session and the size, and only then hands the
// file to saveFileDesktop. Failures leave as exceptions for runExport to deal with, and the
// scratch folder is removed on each way out.
QCoro::Task<QString> ExportDataController::exportJob(int receiveTimeoutMs)
{
    QPointer<ExportDataController> guard(this);
    // The body is written into a file of this export's own as it arrives, as a plain
    // download would: held whole in memory and written after, a large export took its
    // size in memory and the time of a second pass over its bytes.
    const QString own = ReportExporter::instance().scratchFolder();
    // Removes the folder when the coroutine's locals are destroyed, after a return or a throw
    // alike. It is declared before the file on purpose: locals go in reverse order, so the file is
    // closed first, and Windows does not delete a file that is still open.
    struct Cleanup {
        QString dir;
        ~Cleanup() { QDir(dir).removeRecursively(); }
    } cleanup{own};
    const QString temp = QDir(own).filePath(u"export.download"_s);
    // Opened unbuffered below, so a full disk refuses the bytes at the write itself and not at a
    // later flush, where the download would no longer be there to report it.
    QFile file(temp);
    // The mode is given when the file is made, so its bytes are never open to others.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered, QFile::ReadOwner | QFile::WriteOwner)
        || !Directories::keepFilePrivate(temp))
        throw std::runtime_error(file.errorString().toStdString());
    QString serverName;
    // Taken before the request goes out, so that a session which ends during the download is
    // noticed at the test after it.
    const SessionTicket session;
    try {
        // ApiError is caught ahead of std::exception so that a server failure is worded with
        // userMessage() and not with the plain what() text.
        serverName = co_await DataServices::downloadExport(file, receiveTimeoutMs);
    } catch (const ApiError& e) {
        throw ExportException(u"auto.export_failed"_s, {{u"error"_s, e.userMessage()}});
    } catch (const std::exception& e) {
        // The body could not be written here (a full disk): the same failure, with the
        // system's reason.
        throw ExportException(u"auto.export_failed"_s, {{u"error"_s, QString::fromLocal8Bit(e.what())}});
    }
    const qint64 size = file.size();
    // Closed before saveFileDesktop is given the path, so it does not work on a file still held
    // open for writing.
    file.close();
    // All of one company's data: once the session it was asked in has ended (a sign-out,
    // another sign-in, a switch of company) it is offered to nobody; the copy goes with
    // this export's folder.
    if (!session)
        throw ExportCancelled();
    // A request that succeeds with no body still counts as a failure, as an empty file would
    // otherwise be saved and look like a good export.
    if (size == 0)
        throw ExportException(u"auto.export_failed"_s, {{u"error"_s, Localization::instance().t(u"auto.server_sent_empty_file"_s)}});
    // The server's name may carry separators or characters no file system takes.
    const QString path = co_await ReportExporter::instance().saveFileDesktop(temp, ReportExporter::safeFilename(serverName));
    // This is how the path gets back to downloadAsync, which does not use a result of runExport.
    // The page may have closed while the file was being saved, so it is written through the guard.
    if (guard)
        guard->m_lastSaved = path;
    co_return path;
}

QCoro::Task<QString> ExportDataController::downloadAsync(int receiveTimeoutMs)
{
    if (busy())
        co_return {};
    setBusy(true);
    // Cleared first, so that a cancelled or failed export gives an empty path and not that of the
    // export before it.
    m_lastSaved.clear();
    QPointer<ExportDataController> guard(this);
    co_await runExport([this, receiveTimeoutMs]() { return exportJob(receiveTimeoutMs); });
    if (!guard)
        co_return {};
    setBusy(false);
    co_return m_lastSaved;
}

// ---------------------------------------------------------------- audit log

AuditLogController::AuditLogController(QObject* parent) : FormController(parent)
{
    // Queued, so it runs from the event loop once the constructor has returned. Qt drops the call
    // if the controller is destroyed before then.
    QMetaObject::invokeMethod(this, [this] { if (!m_loadStarted) reload(); }, Qt::QueuedConnection);
}

void AuditLogController::reload()
{
    load();
}

QCoro::Task<void> AuditLogController::load()
{
    // Set before anything is awaited, so that the queued opening load sees an earlier call and
    // does not start a second one.
    m_loadStarted = true;
    if (m_load.loading)
        co_return;
    // Lives in this coroutine's frame. The callbacks may hold references to it because runLoad is
    // awaited here and the frame stays until it is done.
    QList<DataServices::AuditEntry> entries;
    co_await runLoad(this, &m_load,
        {.fetch = [&entries]() -> QCoro::Task<> { entries = co_await DataServices::fetchAuditLog(); },
            .wordError =
                [](std::exception_ptr e) {
                    // Any ApiError gets the same wording, whatever its cause; other exceptions
                    // show their own text.
                    try {
                        std::rethrow_exception(e);
                    } catch (const ApiError&) {
                        return t(u"auto.internet_required_audit_log"_s);
                    } catch (...) {
                        return dataPagesFailure(std::current_exception());
                    }
                },
            .store =
                [this, &entries](bool ok) {
                    // After a failed reload the entries already loaded stay, and so does m_loaded.
                    if (!ok)
                        return;
                    m_loaded = true;
                    // The list is replaced and not added to, so a reload does not double its rows.
                    // An entry without a description shows a dash.
                    m_entries.clear();
                    for (const auto& e : entries)
                        m_entries << QVariantMap{{u"time"_s, e.time}, {u"user"_s, e.userShown()}, {u"action"_s, e.action},
                            {u"tone"_s, DataServices::auditActionTone(e.action)}, {u"entity"_s, e.entityType},
                            {u"details"_s, e.description.value_or(u"—"_s)}};
                },
            .changed = [this] { emit stateChanged(); }});
}

// ---------------------------------------------------------------- tickets

SupportTicketsController::SupportTicketsController(QObject* parent) : FormController(parent)
{
    // Raised before the queued load has started, so the page does not show an empty list as if it
    // were the answer.
    m_load.loading = true;
    QMetaObject::invokeMethod(this, [this] { if (!m_loadStarted) reload(); }, Qt::QueuedConnection);
    // The status and kind of each ticket are worded when the list is read.
    connect(&Localization::instance(), &Localization::languageChanged, this, &SupportTicketsController::stateChanged);
}

// The parameter t hides the translating function of the same name, which is why that one is called
// as FormController::t in here.
QVariantMap SupportTicketsController::ticketView(const QJsonObject& t)
{
    // A missing key and a JSON null both become empty text; other values go through
    // JsonRead::textForm.
    const auto text = [&](const char* key) {
        const QJsonValue v = t.value(QLatin1StringView(key));
        return v.isUndefined() || v.isNull() ? QString() : JsonRead::textForm(v);
    };
    const DataServices::TicketStatusStyle style = DataServices::ticketStatusStyle(text("status"));
    const QJsonValue reply = t.value(u"adminReply"_s);
    // A reply of blanks only counts as none, and then its date is left empty as well. A real reply
    // is passed on untrimmed.
    const bool hasReply = reply.isString() && !reply.toString().trimmed().isEmpty();
    const QJsonValue replyAt = t.value(u"adminReplyAt"_s);
    return {{u"subject"_s, text("subject")}, {u"message"_s, text("message")},
        {u"statusLabel"_s, FormController::t(style.label)}, {u"statusColour"_s, style.colour},
        {u"typeLabel"_s, FormController::t(DataServices::ticketTypeLabel(text("type")))},
        {u"created"_s, DataServices::ticketDateForm(t.value(u"createdAt"_s))}, {u"hasReply"_s, hasReply},
        {u"reply"_s, hasReply ? reply.toString() : QString()},
        {u"replyDate"_s, hasReply && !replyAt.isUndefined() && !replyAt.isNull() ? DataServices::ticketDateForm(replyAt) : QString()}};
}

QVariantList SupportTicketsController::tickets() const
{
    QVariantList out;
    for (const QJsonObject& t : m_tickets)
        out << ticketView(t);
    return out;
}

void SupportTicketsController::reload()
{
    load();
}

QCoro::Task<void> SupportTicketsController::load()
{
    // Unlike the audit log there is no early return while loading is set: the constructor raises
    // that flag itself, and the opening load would turn itself away.
    m_loadStarted = true;
    QList<QJsonObject> tickets;
    co_await runLoad(this, &m_load,
        {.fetch = [&tickets]() -> QCoro::Task<> {
             const ApiResponse r = co_await ApiClient::instance().getData(u"/support/tickets"_s);
             tickets = DataServices::ticketsFrom(ApiClient::unwrap(r));
         },
            // Never empty: an empty error would read as a load that went through.
            .wordError =
                [](std::exception_ptr e) {
                    const QString error = dataPagesFailure(e);
                    return error.isEmpty() ? u"?"_s : error;
                },
            .store =
                [this, &tickets](bool ok) {
                    // A failed reload leaves the last list in place, with the error beside it.
                    if (ok)
                        m_tickets = tickets;
                },
            .changed = [this] { emit stateChanged(); }});
}

void SupportTicketsController::submit(const QString& subject, const QString& details)
{
    submitAsync(subject, details);
}

QCoro::Task<bool> SupportTicketsController::submitAsync(QString subject, QString details)
{
    if (busy())
        co_return false;
    if (subject.trimmed().isEmpty() || details.trimmed().isEmpty()) {
        showError(t(u"auto.fill_all_fields"_s));
        co_return false;
    }
    // Built whole before the request and copied into the lambda, so changes to the form during
    // sending do not alter the ticket.
    const QJsonObject body{{u"subject"_s, subject.trimmed()}, {u"message"_s, details.trimmed()}, {u"type"_s, m_type}};
    co_return co_await runWrite([body] { return ApiClient::instance().postData(u"/support/tickets"_s, body); },
        {.success = t(u"auto.ticket_submitted"_s),
            .wordFailure = [](std::exception_ptr) { return t(u"auto.ticket_submit_failed"_s); },
            .done =
                [this] {
                    // Runs after a successful send: the form returns to its first state, and the
                    // list is loaded afresh without being awaited, so the caller gets its answer
                    // sooner.
                    m_type = u"general"_s;
                    m_formShown = false;
                    emit stateChanged();
                    emit submitted();
                    load();
                }});
}

// ---------------------------------------------------------------- reset

BusinessDataResetController::BusinessDataResetController(QObject* parent) : FormController(parent)
{
    // The permission and the tenant slug are read live and not stored, so both sources of change
    // have to be passed on to the page.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &BusinessDataResetController::stateChanged);
    connect(&TokenStore::instance(), &TokenStore::sessionChanged, this, &BusinessDataResetController::stateChanged);
}

QString BusinessDataResetController::tenantSlug() const
{
    return TokenStore::tenantSlug().value_or(QString());
}

bool BusinessDataResetController::canManage() const
{
    return AccessControlProvider::instance().can(dataPagesManageKey);
}

bool BusinessDataResetController::matches(const QString& typed) const
{
    return DataServices::resetConfirmMatches(typed, tenantSlug());
}

void BusinessDataResetController::reset(const QString& typed)
{
    resetAsync(typed);
}

// Goes from the cheapest refusal to the dearest: busy and permission, the typed slug, the unsent
// rows, then the server call. The result is true once the server has reset the data, even if the
// page has closed by then.
QCoro::Task<bool> BusinessDataResetController::resetAsync(QString typed)
{
    if (busy() || refuseWithout(dataPagesManageKey))
        co_return false;
    // Compared here again with the slug of this moment, whatever the page found when the dialog
    // opened.
    if (!matches(typed)) {
        showError(t(u"auto.type_tenant_to_confirm"_s, {{u"tenant"_s, tenantSlug()}}));
        co_return false;
    }
    setBusy(true);
    QPointer<BusinessDataResetController> guard(this);
    // Rows made here and not yet sent would be pushed into the emptied company.
    // A count that cannot be read refuses as a count above nought would.
    int unsent = -1;
    // A throw leaves the count at -1, which the first test below refuses. A count of 3 is refused
    // with its number, and only 0 goes on to the server.
    try {
        unsent = co_await AuthService::pendingUnsyncedCount();
    } catch (...) {
    }
    if (!guard)
        co_return false;
    if (unsent < 0) {
        setBusy(false);
        showError(t(u"auto.reset_data_failed"_s));
        co_return false;
    }
    if (unsent > 0) {
        setBusy(false);
        showError(t(u"auto.reset_refused_unsent"_s, {{u"count"_s, unsent}}));
        co_return false;
    }
    bool ok = true;
    QString count;
    try {
        const ApiResponse r = co_await ApiClient::instance().postData(
            u"/settings/reset-business-data"_s, QJsonObject{{u"confirm"_s, typed.trimmed()}});
        count = DataServices::resetTotalRows(r.body);
    } catch (...) {
        ok = false;
    }
    // Stands before the guard test on purpose: the server's data is already gone, so this device
    // must follow even when the page was closed. Nothing of the controller is used here.
    if (ok) {
        // The server's reset signal empties this device's database through the pull;
        // rows that could not go are set aside and the sync tells the user.
        co_await syncControllerProvider().syncNow(true);
    }
    if (!guard)
        co_return ok;
    setBusy(false);
    if (!ok) {
        showError(t(u"auto.reset_data_failed"_s));
        co_return false;
    }
    showSuccess(t(u"auto.reset_data_success"_s, {{u"count"_s, count}}));
    // Set only after a success, and nothing here clears it again, so resetDone stays true for the
    // life of the controller.
    m_done = true;
    emit stateChanged();
    emit cleared();
    co_return true;
}

} // namespace brovan
