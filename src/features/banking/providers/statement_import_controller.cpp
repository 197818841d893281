#include "features/banking/providers/statement_import_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_service.h"
#include "core/ui/snack_bus.h"
#include "core/utils/fmt.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

StatementRowsModel::StatementRowsModel(const StatementImportController& owner, QObject* parent)
    : QAbstractListModel(parent), m_owner(owner)
{
}

int StatementRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_owner.total();
}

QVariant StatementRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QByteArray name = roleNames().value(role);
    return name.isEmpty() ? QVariant() : m_owner.rowAt(index.row()).value(QString::fromLatin1(name));
}

QHash<int, QByteArray> StatementRowsModel::roleNames() const
{
    return {{DescriptionRole, "description"}, {DetailsRole, "details"}, {IsDuplicateRole, "isDuplicate"},
        {ReasonRole, "reason"}, {MoneyInRole, "moneyIn"}, {AmountTextRole, "amountText"}, {ChosenRole, "chosen"}};
}

void StatementRowsModel::reset(const std::function<void()>& change)
{
    beginResetModel();
    if (change)
        change();
    endResetModel();
}

void StatementRowsModel::chosenChangedAt(int row)
{
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {ChosenRole});
}

StatementImportController::StatementImportController(QObject* parent) : BankAccountScreen(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &StatementImportController::stateChanged);
    // The rows' texts (dates, amounts, labels) follow the language.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        m_rowModel.reset();
        emit stateChanged();
    });
    connect(this, &StatementImportController::stateChanged, this, &StatementImportController::chosenChanged);
    connect(this, &FormController::busyChanged, this, &StatementImportController::stateChanged);
}

void StatementImportController::accountLetGo()
{
    m_rowModel.reset([this] {
        m_preview.reset();
        m_chosen.clear();
    });
    m_fileName.clear();
    setErrorText({});
}

bool StatementImportController::canImport() const
{
    return AccessControlProvider::current().canImportBankStatement();
}

QString StatementImportController::state() const
{
    if (!m_loaded)
        return u"loading"_s;
    if (!m_serverId)
        return u"not_synced"_s;
    if (!canImport())
        return u"no_permission"_s;
    if (!m_preview)
        return busy() ? u"reading"_s : u"pick"_s;
    return busy() && m_importing ? u"importing"_s : u"preview"_s;
}

QString StatementImportController::dateText(const QString& sent)
{
    // A time without an offset is the company's wall time, not this computer's: read as
    // the machine's, an evening row showed on the next day (or a morning one on the day
    // before) wherever the computer's zone is not the company's.
    const std::optional<QDateTime> at = JsonRead::isoDate(QJsonValue(sent));
    return at ? Fmt::date(*at) : sent;
}

QVariantMap StatementImportController::rowAt(int index) const
{
    if (!m_preview || index < 0 || index >= m_preview->rows.size())
        return {};
    const StatementRow& r = m_preview->rows[index];
    QStringList parts{dateText(r.date)};
    if (r.reference)
        parts << *r.reference;
    if (r.runningBalance)
        parts << t(u"bank_import.balance_short"_s, {{u"amount"_s, Fmt::money(*r.runningBalance)}});
    // Money in shows the credit; otherwise the debit, also when both are zero.
    const bool moneyIn = r.creditAmount > 0;
    return QVariantMap{{u"index"_s, index},
        {u"description"_s, r.description.isEmpty() ? QString::fromUtf16(Fmt::emptyMark) : r.description},
        {u"details"_s, parts.join(u" • "_s)}, {u"isDuplicate"_s, r.isDuplicate}, {u"reason"_s, r.reason.value_or(QString())},
        {u"moneyIn"_s, moneyIn},
        {u"amountText"_s, (moneyIn ? u"+"_s : u"-"_s) + Fmt::money(moneyIn ? r.creditAmount : r.debitAmount)},
        {u"chosen"_s, m_chosen.value(index, false)}};
}

QVariantList StatementImportController::rows() const
{
    QVariantList out;
    for (int i = 0; i < total(); ++i)
        out.append(rowAt(i));
    return out;
}

QList<StatementRow> StatementImportController::chosen() const
{
    QList<StatementRow> out;
    if (!m_preview)
        return out;
    for (qsizetype i = 0; i < m_preview->rows.size(); ++i)
        if (m_chosen.value(i, false))
            out.append(m_preview->rows[i]);
    return out;
}

// Over the flags, without copying the rows: the counts follow every tick.
int StatementImportController::chosenCount() const
{
    return int(m_chosen.count(true));
}

double StatementImportController::chosenSum(double StatementRow::*amount) const
{
    double sum = 0;
    for (qsizetype i = 0; m_preview && i < m_preview->rows.size(); ++i)
        if (m_chosen.value(i, false))
            sum += m_preview->rows[i].*amount;
    return sum;
}

double StatementImportController::chosenCredit() const
{
    return chosenSum(&StatementRow::creditAmount);
}

double StatementImportController::chosenDebit() const
{
    return chosenSum(&StatementRow::debitAmount);
}

void StatementImportController::setChosen(int index, bool chosen)
{
    if (busy() || !m_preview || index < 0 || index >= m_chosen.size() || m_chosen[index] == chosen)
        return;
    m_chosen[index] = chosen;
    m_rowModel.chosenChangedAt(index);
    emit chosenChanged();
}

void StatementImportController::pick()
{
    pickAsync();
}

QCoro::Task<void> StatementImportController::pickAsync()
{
    if (busy() || !holdsAccount() || !canImport())
        co_return;
    QPointer<StatementImportController> guard(this);
    const auto path = co_await Platform::fileDialogs().openFile(
        t(u"bank_import.pick_file"_s), {u"CSV / Excel (*.csv *.xlsx *.xls)"_s});
    // A cancelled dialog changes nothing: a preview on screen stays.
    if (!guard || !path || path->isEmpty())
        co_return;
    co_await readFile(*path);
}

QCoro::Task<void> StatementImportController::readFile(QString path)
{
    if (busy() || !holdsAccount() || !canImport())
        co_return;
    const QFileInfo info(path);
    const QString accountId = *m_serverId;
    m_rowModel.reset([this] {
        m_preview.reset();
        m_chosen.clear();
    });
    m_fileName = info.fileName();
    m_importing = false;
    setErrorText({});
    setBusy(true);
    emit stateChanged();
    QPointer<StatementImportController> guard(this);
    try {
        // The file is streamed from its path: nothing large is held in memory.
        ImportPreview preview = co_await bankImportApiProvider().preview(
            accountId, std::nullopt, info.fileName(), path, info.exists() ? info.size() : 0);
        if (!guard)
            co_return;
        // The company whose session ended on the way had the statement read: nothing of
        // it is shown in the next session, nor imported there.
        if (!inAccountSession()) {
            setBusy(false);
            emit stateChanged();
            co_return;
        }
        m_rowModel.reset([&] {
            m_chosen.clear();
            for (const StatementRow& r : preview.rows)
                m_chosen.append(!r.isDuplicate);
            m_preview = std::move(preview);
        });
    } catch (...) {
        if (!guard)
            co_return;
        // Kept as what happened: the line follows a switch of language while it shows.
        if (inAccountSession())
            setFailure(std::current_exception(), &BankImportApi::describeError);
    }
    setBusy(false);
    emit stateChanged();
}

void StatementImportController::importChosen()
{
    importAsync();
}

QCoro::Task<void> StatementImportController::importAsync()
{
    if (busy() || !holdsAccount() || !m_preview)
        co_return;
    const QList<StatementRow> rows = chosen();
    if (rows.isEmpty() || refuseWithout(u"banking.transaction.create"_s))
        co_return;
    const QString accountId = *m_serverId;
    // An earlier import whose answer was lost goes first, as it went; rows chosen since
    // that are other rows wait, and must not be reported imported.
    const bool earlierGoes = BankImportApi::heldImportIsOther(accountId, rows);
    m_importing = true;
    setBusy(true);
    QPointer<StatementImportController> guard(this);
    // The session the rows are sent in: one that ended on the way (a sign-out, another
    // company) imported them, and the next one is told nothing of it. Only the session
    // counts: the import's own pull may meet the server's reset, which empties the file
    // within the same session, and the rows are imported all the same.
    const SessionTicket sameSession;
    int imported = 0;
    try {
        imported = co_await bankImportApiProvider().confirm(accountId, rows);
    } catch (...) {
        if (!guard)
            co_return;
        m_importing = false;
        setBusy(false);
        // The failure of an ended session's import is that company's: the next one is
        // shown nothing of it.
        if (!sameSession())
            co_return;
        // The selection stays, so the user may try again; an import whose answer was
        // lost goes again as it went, under its id. Whether it is in doubt is settled
        // now; the words are read in the language of the moment.
        const bool inDoubt = MoneyWrites::inDoubt(BankImportApi::importKey(accountId));
        setFailure(std::current_exception(), [inDoubt](std::exception_ptr failure) {
            return BankImportApi::describeError(failure) + (inDoubt ? u"\n"_s + t(u"bank_import.import_in_doubt"_s) : QString());
        });
        co_return;
    }
    // The imported transactions arrive through the change log; the pull's own trouble
    // is the sync status line's, not this screen's.
    try {
        // Through the sync controller: a run of its own would race the one under way,
        // and a company switch could not hold it off its emptied database.
        if (sameSession())
            co_await syncControllerProvider().syncNow(false, true);
    } catch (...) {
    }
    if (!sameSession()) {
        if (guard) {
            m_importing = false;
            setBusy(false);
        }
        co_return;
    }
    if (earlierGoes) {
        const QString said = t(u"bank_import.earlier_import_sent"_s, {{u"count"_s, Fmt::count(imported)}});
        if (!guard) {
            SnackBus::instance().show(said, u"default"_s);
            co_return;
        }
        // The page stays. Its preview was read before those rows were booked: the file
        // is read again, and the server flags what is in the account now.
        m_rowModel.reset([this] {
            m_preview.reset();
            m_chosen.clear();
        });
        // Kept the way a failure is, worded as it is read (the count in the digits of
        // the moment): the line follows a switch of language.
        setFailure(std::make_exception_ptr(std::runtime_error("earlier import sent")),
            [imported](std::exception_ptr) { return t(u"bank_import.earlier_import_sent"_s, {{u"count"_s, Fmt::count(imported)}}); });
        m_importing = false;
        setBusy(false);
        co_return;
    }
    // The message outlives the page, which closes now.
    SnackBus::instance().show(t(u"bank_import.imported"_s, {{u"count"_s, Fmt::count(imported)}}), u"success"_s);
    if (!guard)
        co_return;
    m_importing = false;
    setBusy(false);
    emit saved(imported);
}

} // namespace brovan
