#include "features/accounting/providers/journal_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/accounting/providers/finance_online_providers.h"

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
    return m_value && !m_value->hasValue() && m_value->state() != RemoteValue::State::Failed;
}

QString JournalController::loadError() const
{
    return m_value && m_value->state() == RemoteValue::State::Failed ? m_value->error() : QString();
}

bool JournalController::empty() const
{
    return m_value && m_value->hasValue() && m_value->state() != RemoteValue::State::Failed && m_entries.isEmpty();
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
        {u"dateText"_s, e->entryDate ? Fmt::date(e->entryDate->toLocalTime().date()) : QString()},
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
    QPointer guard{this};
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await FinanceOnlineRepository::instance().voidJournalEntry(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        FinanceOnlineProviders::journalEntries().invalidate(FinanceOnlineProviders::journalKey());
    if (!guard)
        co_return !failure;
    setBusy(false);
    if (failure) {
        showError(t(u"ui_finance.error"_s, {{u"error"_s, errorTextOf(failure)}}));
        co_return false;
    }
    if (m_selectedId == entryId)
        clearSelection();
    co_return true;
}

// ---- the new entry --------------------------------------------------------------------

JournalFormController::JournalFormController(QObject* parent) : FormController(parent)
{
    m_accounts = FinanceOnlineProviders::accounts().watch(FinanceOnlineProviders::accountsKey(QString()), this);
    connect(m_accounts, &RemoteValue::changed, this, [this] {
        emit accountsChanged();
        emit linesChanged(); // a held entry's lines name their accounts once they are known
    });
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &JournalFormController::accessChanged);
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit totalsChanged();
        emit lockChanged();
        emit formChanged();
    });
    reset();
    takeHeld();
}

QString JournalFormController::writeKey()
{
    return u"journal-entry.new"_s;
}

bool JournalFormController::isBalanced(double debit, double credit)
{
    return debit > 0 && std::abs(debit - credit) < 0.01;
}

void JournalFormController::reset()
{
    m_narration.clear();
    m_date = QDate::currentDate();
    m_lines = {Line{}, Line{}};
    m_draftId.clear();
    emit formChanged();
    emit linesChanged();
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
    m_lines.clear();
    for (const QJsonValue& v : b.value(u"lines"_s).toArray()) {
        const QJsonObject o = v.toObject();
        Line l;
        l.accountId = o.value(u"accountId"_s).toString();
        l.debit = JsonRead::number(o.value(u"debitAmount"_s));
        l.credit = JsonRead::number(o.value(u"creditAmount"_s));
        l.debitText = l.debit > 0 ? QString::number(l.debit, 'f', -1) : QString();
        l.creditText = l.credit > 0 ? QString::number(l.credit, 'f', -1) : QString();
        m_lines.append(l);
    }
    while (m_lines.size() < 2)
        m_lines.append(Line{});
    emit formChanged();
    emit linesChanged();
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

QString JournalFormController::dateText() const
{
    return Fmt::date(m_date);
}

QVariantList JournalFormController::lines() const
{
    QHash<QString, const AccountModel*> byId;
    QList<AccountModel> accounts;
    if (m_accounts && m_accounts->hasValue())
        accounts = m_accounts->value().value<QList<AccountModel>>();
    for (const AccountModel& a : accounts)
        byId.insert(a.id, &a);
    QVariantList out;
    for (const Line& l : m_lines) {
        const AccountModel* a = byId.value(l.accountId);
        out << QVariantMap{{u"accountId"_s, l.accountId}, {u"code"_s, l.code.isEmpty() && a ? a->code : l.code},
            {u"name"_s, l.name.isEmpty() && a ? a->name : l.name}, {u"debitText"_s, l.debitText},
            {u"creditText"_s, l.creditText}};
    }
    return out;
}

QVariantList JournalFormController::accountOptions() const
{
    QVariantList out;
    if (!m_accounts || !m_accounts->hasValue())
        return out;
    for (const AccountModel& a : m_accounts->value().value<QList<AccountModel>>())
        out << QVariantMap{{u"value"_s, a.id}, {u"label"_s, a.code + u" \u2014 "_s + a.name}};
    return out;
}

bool JournalFormController::accountsLoading() const
{
    return m_accounts && !m_accounts->hasValue() && m_accounts->state() != RemoteValue::State::Failed;
}

QString JournalFormController::accountsError() const
{
    return m_accounts && m_accounts->state() == RemoteValue::State::Failed && !m_accounts->hasValue() ? m_accounts->error()
                                                                                                       : QString();
}

double JournalFormController::totalDebit() const
{
    double sum = 0;
    for (const Line& l : m_lines)
        sum += l.debit;
    return sum;
}

double JournalFormController::totalCredit() const
{
    double sum = 0;
    for (const Line& l : m_lines)
        sum += l.credit;
    return sum;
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
    m_lines.append(Line{});
    emit linesChanged();
}

void JournalFormController::removeLine(int index)
{
    if (locked() || m_lines.size() < 3 || index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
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
        l.name = a.name;
        emit linesChanged();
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
    const TypedNumber n = checkTypedNumber(text, NumberRule::NonNegative, 0.0);
    const double amount = n.ok() ? *n.value : 0;
    (debitSide ? l.debitText : l.creditText) = text;
    (debitSide ? l.debit : l.credit) = amount;
    if (amount > 0) {
        (debitSide ? l.creditText : l.debitText).clear();
        (debitSide ? l.credit : l.debit) = 0;
        emit otherSideCleared(index, !debitSide);
    }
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
                const TypedNumber n = checkTypedNumber(*text, NumberRule::NonNegative, 0.0);
                if (!n.ok()) {
                    showError(n.error(t(text == &l.debitText ? u"ui_finance.debit_dr"_s : u"ui_finance.credit_cr"_s)));
                    co_return false;
                }
            }
        }
        if (!balanced()) {
            showError(t(u"ui_finance.debit_credit_mismatch_fmt"_s,
                {{u"debit"_s, Fmt::money(totalDebit())}, {u"credit"_s, Fmt::money(totalCredit())}}));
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
    try {
        if (draftId.isEmpty()) {
            const MoneyOutcome<JournalEntryModel> made = co_await MoneyWrites::send<JournalEntryModel>(writeKey(),
                FinanceOnlineRepository::journalEntryBody(m_narration.trimmed(), Fmt::isoDate(m_date), linesToSend()),
                [&repo](QJsonObject body) { return repo.createJournalEntry(std::move(body)); });
            draftId = made.answer.id;
            if (guard) {
                m_draftId = draftId; // a failed post below leaves this draft to post again
                emit lockChanged();
            }
        }
        co_await repo.postJournalEntry(draftId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        FinanceOnlineProviders::journalEntries().invalidate(FinanceOnlineProviders::journalKey());
    if (!guard)
        co_return !failure;
    setBusy(false);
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
