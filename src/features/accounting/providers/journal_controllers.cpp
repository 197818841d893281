#include "features/accounting/providers/journal_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/network/api_error.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/accounting/domain/account_label.h"
#include "features/accounting/domain/line_sums.h"
#include "features/accounting/providers/finance_online_providers.h"
#include "features/sales/providers/remote_list_state.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString kPostKey = u"accounting.journal.post"_s;

} // namespace

// ---- the list and the detail ---------------------------------------------------------

JournalController::JournalController(QObject* parent) : FormController(parent)
{
    const auto watch = [this] {
        if (m_value)
            disconnect(m_value, nullptr, this, nullptr);
        m_value = FinanceOnlineProviders::journalEntries().watch(FinanceOnlineProviders::journalKey(), this);
        connect(m_value, &RemoteValue::changed, this, &JournalController::rebuild);
        rebuild();
    };
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this, watch] {
        m_selectedId.clear();
        m_creating = false;
        watch();
    });
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, [this] {
        emit accessChanged();
        emit changed();
    });
    connect(&Localization::instance(), &Localization::languageChanged, this, &JournalController::changed);
    watch();
}

void JournalController::rebuild()
{
    m_entries = m_value && m_value->hasValue() ? m_value->value().value<JournalEntryPage>().entries : QList<JournalEntryModel>{};
    emit changed();
}

bool JournalController::loading() const
{
    return RemoteList::loading(m_value);
}

QString JournalController::loadError() const
{
    return RemoteList::error(m_value);
}

bool JournalController::empty() const
{
    return RemoteList::holdsList(m_value) && m_entries.isEmpty();
}

bool JournalController::canPost() const
{
    return AccessControlProvider::instance().can(kPostKey);
}

QVariantList JournalController::rows() const
{
    QVariantList out;
    for (const JournalEntryModel& e : m_entries)
        out << QVariantMap{{u"id"_s, e.id}, {u"number"_s, e.entryNumber}, {u"description"_s, e.description},
            {u"status"_s, e.status}, {u"voided"_s, e.status == u"voided"_s}, {u"draft"_s, e.status == u"draft"_s},
            {u"selected"_s, !m_creating && e.id == m_selectedId}};
    return out;
}

const JournalEntryModel* JournalController::find(const QString& id) const
{
    for (const JournalEntryModel& e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

QVariantMap JournalController::detail() const
{
    const JournalEntryModel* e = m_creating || m_selectedId.isEmpty() ? nullptr : find(m_selectedId);
    if (!e)
        return {};
    QVariantList lines;
    for (const JournalLineModel& l : e->lines)
        lines << QVariantMap{{u"name"_s, l.accountName}, {u"code"_s, l.accountCode},
            {u"debitText"_s, l.debitAmount > 0 ? Fmt::money(l.debitAmount) : QString()},
            {u"creditText"_s, l.creditAmount > 0 ? Fmt::money(l.creditAmount) : QString()}};
    return QVariantMap{{u"id"_s, e->id}, {u"number"_s, e->entryNumber},
        {u"dateText"_s, e->entryDate ? Fmt::date(BusinessDay::dayOf(*e->entryDate)) : QString()},
        {u"description"_s, e->description}, {u"autoPosted"_s, e->referenceType.has_value()},
        {u"canVoid"_s, voidable(*e) && canPost()}, {u"lines"_s, lines},
        {u"totalDebitText"_s, Fmt::money(e->totalDebit())}, {u"totalCreditText"_s, Fmt::money(e->totalCredit())}};
}

void JournalController::select(const QString& entryId)
{
    m_selectedId = entryId;
    m_creating = false;
    emit changed();
}

void JournalController::startCreate()
{
    if (!canPost())
        return;
    m_creating = true;
    m_selectedId.clear();
    emit changed();
}

void JournalController::clearSelection()
{
    m_selectedId.clear();
    emit changed();
}

void JournalController::refresh()
{
    FinanceOnlineProviders::journalEntries().invalidate(FinanceOnlineProviders::journalKey());
}

QCoro::Task<bool> JournalController::voidEntryNow(QString entryId)
{
    if (busy())
        co_return false;
    const JournalEntryModel* found = find(entryId);
    if (!found)
        co_return false;
    if (refuseWithout(kPostKey))
        co_return false;
    const JournalEntryModel entry = *found;
    co_return co_await runWrite([entry] { return FinanceOnlineRepository::instance().voidJournalEntry(entry); },
        {.failureKey = u"ui_finance.error"_s,
            .afterSuccess = [] { FinanceOnlineProviders::journalEntries().invalidate(FinanceOnlineProviders::journalKey()); },
            .done = [this, entryId] {
                if (m_selectedId == entryId)
                    clearSelection();
            }});
}

// ---- the new entry's lines ------------------------------------------------------------

JournalLinesModel::JournalLinesModel(JournalFormController* form) : QAbstractListModel(form), m_form(form) { }

int JournalLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_form->m_lines.size());
}

QVariant JournalLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_form->m_lines.size())
        return {};
    const JournalFormController::Line& l = m_form->m_lines.at(index.row());
    // A held entry's line knows only its account's id: code and name come from the
    // accounts once they are there.
    const auto known = [&](const QString& own, auto field) {
        if (!own.isEmpty() || l.accountId.isEmpty() || !m_form->m_accounts || !m_form->m_accounts->hasValue())
            return own;
        for (const AccountModel& a : m_form->m_accounts->value().value<QList<AccountModel>>())
            if (a.id == l.accountId)
                return field(a);
        return own;
    };
    switch (role) {
    case AccountIdRole:
        return l.accountId;
    case CodeRole:
        return known(l.code, [](const AccountModel& a) { return a.code; });
    case NameRole:
        return known(l.name, [](const AccountModel& a) { return pageName(a.name, a.nameBn); });
    case DebitTextRole:
        return l.debitText;
    case CreditTextRole:
        return l.creditText;
    default:
        return {};
    }
}

QHash<int, QByteArray> JournalLinesModel::roleNames() const
{
    return {{AccountIdRole, "accountId"}, {CodeRole, "code"}, {NameRole, "name"}, {DebitTextRole, "debitText"},
        {CreditTextRole, "creditText"}};
}

void JournalLinesModel::rowChanged(int row, const QList<int>& roles)
{
    emit dataChanged(index(row), index(row), roles);
}

void JournalLinesModel::allChanged(const QList<int>& roles)
{
    if (!m_form->m_lines.isEmpty())
        emit dataChanged(index(0), index(int(m_form->m_lines.size()) - 1), roles);
}

// ---- the new entry --------------------------------------------------------------------

JournalFormController::JournalFormController(QObject* parent)
    : FormController(parent), m_lineModel(new JournalLinesModel(this))
{
    watchAccounts();
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &JournalFormController::accessChanged);
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit totalsChanged();
        emit lockChanged();
        emit formChanged();
    });
    // A draft made, and the lines it was made of, are the company's whose file was open:
    // another file drops them with the form, which then shows that file's own entry in
    // doubt, if one is.
    // The accounts offered are that file's company's too: the last company's list is
    // dropped from the cache with its file, so the new one is read.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        watchAccounts();
        reset();
        takeHeld();
    });
    reset();
    takeHeld();
}

void JournalFormController::watchAccounts()
{
    if (m_accounts)
        disconnect(m_accounts, nullptr, this, nullptr);
    m_accounts = FinanceOnlineProviders::accounts().watch(FinanceOnlineProviders::accountsKey(QString()), this);
    connect(m_accounts, &RemoteValue::changed, this, [this] {
        emit accountsChanged();
        // A held entry's lines name their accounts once they are known.
        m_lineModel->allChanged({JournalLinesModel::CodeRole, JournalLinesModel::NameRole});
    });
    emit accountsChanged();
}

QString JournalFormController::writeKey()
{
    return u"journal-entry.new"_s;
}

bool JournalFormController::isBalanced(double debit, double credit)
{
    const double d = Rounding::halfUp(debit, 2);
    return d > 0 && d == Rounding::halfUp(credit, 2);
}

void JournalFormController::replaceLines(QList<Line> lines)
{
    m_lineModel->beginResetModel();
    m_lines = std::move(lines);
    m_lineModel->endResetModel();
    emit linesChanged();
}

void JournalFormController::reset()
{
    m_narration.clear();
    m_date = BusinessDay::today();
    m_draftId.clear();
    replaceLines({Line{}, Line{}});
    emit formChanged();
    emit totalsChanged();
    emit lockChanged();
}

// An entry whose create answer was lost is shown as it went, so that what Post sends
// again is what the user sees.
void JournalFormController::takeHeld()
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(writeKey());
    if (!held)
        return;
    const QJsonObject& b = held->body;
    m_narration = b.value(u"description"_s).toString();
    const QDate date = QDate::fromString(b.value(u"entryDate"_s).toString(), Qt::ISODate);
    if (date.isValid())
        m_date = date;
    QList<Line> lines;
    for (const QJsonValue& v : b.value(u"lines"_s).toArray()) {
        const QJsonObject o = v.toObject();
        Line l;
        l.accountId = o.value(u"accountId"_s).toString();
        l.debit = JsonRead::number(o.value(u"debitAmount"_s));
        l.credit = JsonRead::number(o.value(u"creditAmount"_s));
        l.debitText = l.debit > 0 ? QString::number(l.debit, 'f', -1) : QString();
        l.creditText = l.credit > 0 ? QString::number(l.credit, 'f', -1) : QString();
        lines.append(l);
    }
    while (lines.size() < 2)
        lines.append(Line{});
    replaceLines(std::move(lines));
    emit formChanged();
    emit totalsChanged();
    emit lockChanged();
}

void JournalFormController::setNarration(const QString& text)
{
    if (text == m_narration || locked())
        return;
    m_narration = text;
    emit formChanged();
}

void JournalFormController::setEntryDate(const QDate& date)
{
    if (!date.isValid() || date == m_date || locked())
        return;
    m_date = date;
    emit formChanged();
}

QDateTime JournalFormController::entryDateValue() const
{
    return BusinessDay::pickerValue(m_date);
}

void JournalFormController::setEntryDateValue(const QDateTime& date)
{
    if (date.isValid())
        setEntryDate(date.toLocalTime().date());
}

QString JournalFormController::dateText() const
{
    return Fmt::date(m_date);
}

QVariantList JournalFormController::accountOptions() const
{
    QVariantList out;
    if (!m_accounts || !m_accounts->hasValue())
        return out;
    for (const AccountModel& a : m_accounts->value().value<QList<AccountModel>>())
        out << QVariantMap{{u"value"_s, a.id}, {u"label"_s, accountLabel(a)}};
    return out;
}

bool JournalFormController::accountsLoading() const
{
    return RemoteList::loading(m_accounts);
}

QString JournalFormController::accountsError() const
{
    return m_accounts && m_accounts->state() == RemoteValue::State::Failed && !m_accounts->hasValue() ? m_accounts->error()
                                                                                                       : QString();
}

double JournalFormController::totalDebit() const
{
    return sumOf(m_lines, &Line::debit);
}

double JournalFormController::totalCredit() const
{
    return sumOf(m_lines, &Line::credit);
}

QString JournalFormController::totalDebitText() const
{
    return Fmt::money(totalDebit());
}

QString JournalFormController::totalCreditText() const
{
    return Fmt::money(totalCredit());
}

QString JournalFormController::differenceText() const
{
    return t(u"ui_finance.difference_fmt"_s, {{u"diff"_s, Fmt::moneyAbs(totalDebit() - totalCredit())}});
}

bool JournalFormController::locked() const
{
    return !m_draftId.isEmpty() || MoneyWrites::inDoubt(writeKey());
}

QString JournalFormController::lockNote() const
{
    if (!m_draftId.isEmpty())
        return t(u"accounting.journal_draft_waits"_s);
    if (MoneyWrites::inDoubt(writeKey()))
        return t(u"accounting.journal_in_doubt"_s);
    return {};
}

bool JournalFormController::canPost() const
{
    return AccessControlProvider::instance().can(kPostKey);
}

void JournalFormController::addLine()
{
    if (locked())
        return;
    const int row = int(m_lines.size());
    m_lineModel->beginInsertRows({}, row, row);
    m_lines.append(Line{});
    m_lineModel->endInsertRows();
    emit linesChanged();
}

void JournalFormController::removeLine(int index)
{
    if (locked() || m_lines.size() < 3 || index < 0 || index >= m_lines.size())
        return;
    m_lineModel->beginRemoveRows({}, index, index);
    m_lines.removeAt(index);
    m_lineModel->endRemoveRows();
    emit linesChanged();
    emit totalsChanged();
}

void JournalFormController::setAccount(int index, const QString& accountId)
{
    if (locked() || index < 0 || index >= m_lines.size())
        return;
    if (!m_accounts || !m_accounts->hasValue())
        return;
    for (const AccountModel& a : m_accounts->value().value<QList<AccountModel>>()) {
        if (a.id != accountId)
            continue;
        Line& l = m_lines[index];
        l.accountId = a.id;
        l.code = a.code;
        l.name = pageName(a.name, a.nameBn);
        // That row's roles only: the line's delegate, whose drop-down is still handling
        // this choice, stays as it is.
        m_lineModel->rowChanged(index, {JournalLinesModel::AccountIdRole, JournalLinesModel::CodeRole, JournalLinesModel::NameRole});
        return;
    }
}

void JournalFormController::setDebit(int index, const QString& text)
{
    setAmount(index, text, true);
}

void JournalFormController::setCredit(int index, const QString& text)
{
    setAmount(index, text, false);
}

void JournalFormController::setAmount(int index, const QString& text, bool debitSide)
{
    if (locked() || index < 0 || index >= m_lines.size())
        return;
    Line& l = m_lines[index];
    // Counted while typing only when it is an amount; what is no amount is refused with
    // its reason when the entry is posted.
    // Each line is counted, checked and sent to the paisa: what balances on the form is
    // what the server sums.
    const TypedNumber n = checkTypedNumber(text, NumberRule::NonNegative, 0.0);
    const double amount = n.ok() ? Rounding::halfUp(*n.value, 2) : 0;
    (debitSide ? l.debitText : l.creditText) = text;
    (debitSide ? l.debit : l.credit) = amount;
    const bool clearOther = amount > 0;
    if (clearOther) {
        (debitSide ? l.creditText : l.debitText).clear();
        (debitSide ? l.credit : l.debit) = 0;
    }
    m_lineModel->rowChanged(index, {JournalLinesModel::DebitTextRole, JournalLinesModel::CreditTextRole});
    if (clearOther)
        emit otherSideCleared(index, !debitSide);
    emit totalsChanged();
}

QList<JournalLineModel> JournalFormController::linesToSend() const
{
    QList<JournalLineModel> out;
    for (const Line& l : m_lines) {
        if (l.accountId.isEmpty() || (l.debit <= 0 && l.credit <= 0))
            continue;
        JournalLineModel m;
        m.accountId = l.accountId;
        m.accountCode = l.code;
        m.accountName = l.name;
        m.debitAmount = l.debit;
        m.creditAmount = l.credit;
        out << m;
    }
    return out;
}

QCoro::Task<bool> JournalFormController::postNow()
{
    if (busy())
        co_return false;
    if (refuseWithout(kPostKey))
        co_return false;
    // A draft made by an earlier press, or a create in doubt, is what this press settles:
    // the form's checks were passed when it was made.
    if (m_draftId.isEmpty() && !MoneyWrites::inDoubt(writeKey())) {
        if (m_narration.trimmed().isEmpty()) {
            showError(t(u"auto.enter_details"_s));
            co_return false;
        }
        for (const Line& l : m_lines) {
            for (const QString* text : {&l.debitText, &l.creditText}) {
                const QString field = t(text == &l.debitText ? u"ui_finance.debit_dr"_s : u"ui_finance.credit_cr"_s);
                if (!typedOrShown(*text, NumberRule::NonNegative, field, 0.0))
                    co_return false;
            }
        }
        // A line's amount goes only with its account: an amount on a line without one
        // would be counted here and left out of what is sent.
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const Line& l = m_lines.at(i);
            if (l.accountId.isEmpty() && (l.debit > 0 || l.credit > 0)) {
                showError(t(u"accounting.journal_line_needs_account"_s, {{u"line"_s, Fmt::count(double(i + 1))}}));
                co_return false;
            }
        }
        // The balance of what will be sent.
        double sentDebit = 0, sentCredit = 0;
        for (const JournalLineModel& l : linesToSend()) {
            sentDebit += l.debitAmount;
            sentCredit += l.creditAmount;
        }
        if (!isBalanced(sentDebit, sentCredit)) {
            showError(t(u"ui_finance.debit_credit_mismatch_fmt"_s,
                {{u"debit"_s, Fmt::money(sentDebit)}, {u"credit"_s, Fmt::money(sentCredit)}}));
            co_return false;
        }
        if (linesToSend().size() < 2) {
            showError(t(u"auto.add_line"_s));
            co_return false;
        }
    }
    QPointer guard{this};
    setBusy(true);
    const FinanceOnlineRepository& repo = FinanceOnlineRepository::instance();
    std::exception_ptr failure;
    QString draftId = m_draftId;
    bool drafted = false; // this press made the draft
    bool posting = false; // the failure, if any, is the post's of a draft
    bool ended = false;
    // The session the entry goes out in: its draft is posted, and its answers told, in
    // that session alone. The list the entry shows in is that session's company's.
    const SessionTicket session;
    const QString listKey = FinanceOnlineProviders::journalKey();
    // The file the draft is made in: once another is open, the draft is not the form's.
    const quint64 epoch = DbEpoch::instance().value();
    try {
        if (draftId.isEmpty()) {
            const MoneyOutcome<JournalEntryModel> made = co_await MoneyWrites::send<JournalEntryModel>(writeKey(),
                FinanceOnlineRepository::journalEntryBody(m_narration.trimmed(), Fmt::isoDate(m_date), linesToSend()),
                [&repo](QJsonObject body) { return repo.createJournalEntry(std::move(body)); });
            draftId = made.answer.id;
            drafted = true;
            if (guard && DbEpoch::instance().value() == epoch) {
                m_draftId = draftId; // a failed post below leaves this draft to post again
                emit lockChanged();
            }
        }
        posting = true;
        session.check();
        co_await repo.postJournalEntry(draftId);
    } catch (const ScopeEnded&) {
        ended = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Signed out or switched meanwhile: whoever works on now is told nothing of it, and
    // a draft made before the end stays with the form to post again. What reached the
    // server (the draft made, or the post) still shows in the company's list.
    if (ended || !session) {
        if (drafted || !ended)
            FinanceOnlineProviders::journalEntries().invalidate(listKey);
        if (guard) {
            setBusy(false);
            emit lockChanged();
        }
        co_return false;
    }
    // The server refused to post the draft (an answer, not a lost one): pressing Post
    // again would meet the same refusal for ever. The draft is read again: posted after
    // all (an earlier press whose answer was lost) is done; otherwise the form is opened
    // for correction and the draft is left unposted on the server, which the user is told.
    QString refusedNumber;
    bool refused = false;
    if (failure && posting && !MoneyWrites::answerMayBeLost(failure)) {
        try {
            const JournalEntryPage page = co_await repo.fetchJournalEntries();
            std::optional<JournalEntryModel> entry;
            for (const JournalEntryModel& e : page.entries)
                if (e.id == draftId)
                    entry = e;
            if (entry && entry->status == u"posted"_s) {
                failure = nullptr;
            } else {
                refused = true;
                refusedNumber = entry && !entry->entryNumber.isEmpty() ? entry->entryNumber : draftId;
            }
        } catch (...) {
            // Not read again: the draft keeps the form, and Post tries it once more.
        }
    }
    if (!failure || refused) // a refused draft shows in the list as a draft
        FinanceOnlineProviders::journalEntries().invalidate(FinanceOnlineProviders::journalKey());
    if (!guard)
        co_return !failure;
    setBusy(false);
    if (refused) {
        m_draftId.clear();
        emit lockChanged();
        showError(t(u"accounting.journal_post_refused"_s, {{u"number"_s, refusedNumber}, {u"error"_s, errorTextOf(failure)}}));
        co_return false;
    }
    if (failure) {
        emit lockChanged();
        showError(t(u"ui_finance.error"_s, {{u"error"_s, errorTextOf(failure)}}));
        co_return false;
    }
    emit posted();
    showSuccess(t(u"auto.journal_entry_has_been_saved"_s));
    reset();
    co_return true;
}

} // namespace brovan
