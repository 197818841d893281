#include "features/contacts/providers/contact_import_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "features/contacts/data/contact_import_template.h"
#include "features/contacts/data/contact_repository.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"

#include <QFileInfo>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ContactImportController::ContactImportController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ContactImportController::stateChanged);
}

bool ContactImportController::canManage() const
{
    return AccessControlProvider::current().canAny({u"accounting.contact.manage"_s});
}

bool ContactImportController::refuseWithoutPermission()
{
    if (canManage())
        return false;
    setErrorKey(u"auto.no_permission"_s);
    return true;
}

QString ContactImportController::confirmWord() const
{
    return t(m_type == u"supplier"_s ? u"auto.supplier_word"_s : u"auto.customer_word"_s);
}

bool ContactImportController::wordMatches(const QString& typed) const
{
    return typed.trimmed() == confirmWord();
}

QString ContactImportController::summary() const
{
    if (!m_outcome)
        return {};
    // Counts in the page's digits, grouped as every count is; a row number as it is.
    return t(u"auto.import_summary"_s, {{u"total"_s, Fmt::count(m_outcome->total)},
        {u"imported"_s, Fmt::count(m_outcome->imported)}, {u"skipped"_s, Fmt::count(m_outcome->skipped)},
        {u"failed"_s, Fmt::count(m_outcome->failed)}});
}

QStringList ContactImportController::failureLines() const
{
    QStringList out;
    if (!m_outcome)
        return out;
    for (const ImportFailure& f : m_outcome->failures.mid(0, kFailuresShown))
        out << t(u"auto.import_row_failure"_s, {{u"row"_s, f.row}, {u"name"_s, f.name}, {u"reason"_s, f.reason}});
    return out;
}

void ContactImportController::setOutcome(const ImportOutcome& outcome)
{
    m_outcome = outcome;
    emit stateChanged();
}

void ContactImportController::saveTemplate()
{
    saveTemplateAsync();
}

QCoro::Task<void> ContactImportController::saveTemplateAsync()
{
    if (busy())
        co_return;
    setBusy(true);
    QPointer<ContactImportController> guard(this);
    const QString suggested = m_type == u"supplier"_s ? u"suppliers-template.csv"_s : u"customers-template.csv"_s;
    const auto path = co_await Platform::fileDialogs().saveFile(t(u"auto.save_template"_s), suggested, {u"CSV (*.csv)"_s});
    if (!guard)
        co_return;
    if (path) {
        try {
            writeContactTemplateFile(*path, serverType());
            showSuccess(t(u"auto.template_saved"_s));
        } catch (...) {
            showError(t(u"auto.save_failed"_s, {{u"error"_s, contactFailureText(std::current_exception())}}));
        }
    }
    setBusy(false);
}

void ContactImportController::importFile()
{
    [](QPointer<ContactImportController> self) -> QCoro::Task<void> {
        if (self->refuseWithoutPermission())
            co_return;
        const auto path = co_await Platform::fileDialogs().openFile(
            self->t(u"auto.import_csv_xlsx_file"_s), {u"CSV / Excel (*.csv *.xlsx *.xls)"_s});
        if (!self || !path || path->isEmpty())
            co_return;
        co_await self->importPath(*path);
    }(this);
}

QCoro::Task<void> ContactImportController::importPath(QString path)
{
    if (busy() || refuseWithoutPermission())
        co_return;
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        co_return;
    setBusy(true);
    setErrorText({});
    m_outcome.reset();
    emit stateChanged();
    QPointer<ContactImportController> guard(this);
    // The session the file goes out in: its answer is that session's alone. One that
    // comes after a sign-out or a switch is neither shown nor followed by a sync of the
    // session there is now (the upload itself is settled by the shared write).
    const SessionTicket session;
    try {
        const ImportOutcome outcome = co_await ContactImportApi::importContacts(serverType(), name, path);
        if (!guard)
            co_return;
        session.check();
        setOutcome(outcome);
        co_await syncControllerProvider().syncNow(true);
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: whoever works on now is told nothing of it.
    } catch (...) {
        if (!guard)
            co_return;
        if (!session) {
            setBusy(false);
            co_return;
        }
        // Kept as what happened: the error line follows a switch of language.
        setFailure(std::current_exception(), [](std::exception_ptr failure) {
            return ContactImportApi::failureText(
                failure, t(u"auto.import_failed"_s, {{u"error"_s, contactFailureText(failure)}}));
        });
    }
    if (guard)
        setBusy(false);
}

void ContactImportController::purge(const QString& typed)
{
    purgeAsync(typed);
}

QCoro::Task<bool> ContactImportController::purgeAsync(QString typed)
{
    if (busy() || refuseWithoutPermission() || !wordMatches(typed))
        co_return false;
    setBusy(true);
    setErrorText({});
    QPointer<ContactImportController> guard(this);
    const QString word = confirmWord();
    // The session the purge goes out in, as for an import: an answer after a sign-out or
    // a switch tells whoever works on now nothing and starts no sync of their session.
    const SessionTicket session;
    try {
        const QJsonObject answer = co_await ContactImportApi::purgeContacts(word, serverType());
        session.check();
        co_await syncControllerProvider().syncNow(true);
        if (!guard)
            co_return true;
        const int deleted = answer.value(u"deleted"_s).toInt();
        const int kept = answer.value(u"kept"_s).toInt();
        if (kept > 0)
            showSuccess(t(u"auto.purge_result_with_kept"_s, {{u"deleted"_s, Fmt::count(deleted)}, {u"kept"_s, Fmt::count(kept)}}));
        else
            showSuccess(t(u"auto.purge_result"_s, {{u"deleted"_s, Fmt::count(deleted)}}));
        setBusy(false);
        emit purged();
        co_return true;
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: the dialog is only freed.
        if (!guard)
            co_return false;
    } catch (...) {
        if (!guard)
            co_return false;
        // A refusal of a session that ended is not shown either.
        if (session)
            setFailure(std::current_exception(), [](std::exception_ptr failure) {
                return t(u"auto.delete_failed"_s, {{u"error"_s, contactFailureText(failure)}});
            });
    }
    setBusy(false);
    co_return false;
}

} // namespace brovan
