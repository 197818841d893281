/*
 * Backs the samity pages for enrolling or editing a member, picking a member, savings accounts and
 * the refresh button. Each controller watches live queries, answers the page's getters from them
 * and emits changed when they move. The writes share one path: check the typed texts, check the
 * permission, run the repository call through runWrite, then start a sync and give a notice. Local
 * ids are valid only for the database file they were read from, so reads compare the DbEpoch value
 * before and after waiting, and the forms let go of their choices when it advances.
 */
#include "features/samity/providers/samity_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/l10n/page_name.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"

#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_controllers {

QString samityText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// A blank box gives an empty string, not nullopt. The edit path in saveAsync counts on telling
// these apart: an emptied box overwrites the old text, while a text that was never there is put
// back to none.
std::optional<QString> trimmedOrNone(const QVariant& v)
{
    const QString s = v.toString().trimmed();
    return s;
}

// The member's contact and nominee boxes, read the same for an enrolment and an edit.
template <class Member>
void takeContactFields(Member& m, const QVariantMap& values)
{
    // A key missing from values reads as an empty text, so an edit has to send all six or the
    // missing ones are blanked.
    m.mobile = trimmedOrNone(values.value(u"mobile"_s));
    m.nid = trimmedOrNone(values.value(u"nid"_s));
    m.address = trimmedOrNone(values.value(u"address"_s));
    m.nomineeName = trimmedOrNone(values.value(u"nomineeName"_s));
    m.nomineeNid = trimmedOrNone(values.value(u"nomineeNid"_s));
    m.nomineeRelation = trimmedOrNone(values.value(u"nomineeRelation"_s));
}

// An absent text reaches the page as an empty string, so a text field can bind to it directly.
QVariant optText(const std::optional<QString>& s)
{
    return s ? QVariant(*s) : QVariant(QString());
}

void startSyncSoon()
{
    syncControllerProvider().syncNowFromView();
}

// Rethrows to sort the failure by type: a KeyedFailure gives its own message, another
// std::exception has its what() put into the general "save failed" sentence, and anything else
// gets a dash there. The pointer must hold an exception, since rethrowing a null one is undefined.
QString samityFailureText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const KeyedFailure& k) {
        return k.message();
    } catch (const std::exception& x) {
        return samityText(u"ui_samity.common.save_failed"_s, {{u"error"_s, QString::fromUtf8(x.what())}});
    } catch (...) {
    }
    return samityText(u"ui_samity.common.save_failed"_s, {{u"error"_s, u"—"_s}});
}

// The common ending of the member save, the account opening and the savings transaction. The sync
// is started before the notice goes out, so it is already asked for if the page reacts to the
// notice by closing. The success text is moved into the callback because the caller's string is
// gone by the time it runs.
WriteEnd closingWriteEnd(FormController* form, QString success)
{
    return {.wordFailure = samityFailureText, .keepBusy = true, .saved = QVariant(true),
        .done = [form, success = std::move(success)] {
            startSyncSoon();
            emit form->notice(success, u"success"_s);
        }};
}

// The picker's row and the savings form's chosen member share this shape, so a page can show
// either in the same way. Callers without centre names may pass an empty hash.
QVariantMap memberMap(const SamityMember& m, const QHash<QString, QString>& centerNames)
{
    return {{u"id"_s, m.id}, {u"name"_s, m.name}, {u"code"_s, samity::memberCodeLabel(m)},
        {u"subtitle"_s, SamityProviders::memberSubtitle(m, centerNames, m.mobile.value_or(QString()))},
        {u"active"_s, m.status == u"active"_s}, {u"status"_s, m.status}};
}

} // namespace samity_controllers

using namespace samity_controllers;

// Gives the text to show under an amount field, or an empty string when the amount is fine. The
// checks run from the most basic to the most specific and the first failure wins: "abc" is an
// invalid number, "-5" is negative, "0" is too small for a required field but fine for an optional
// one. The savings and collection forms use it before parsing the same text again for the write.
QString samityAmountError(
    const QString& text, const QString& label, bool optional, std::optional<double> max, const QString& maxMessage)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return optional ? QString() : samityText(u"ui_samity.form.enter"_s, {{u"label"_s, label}});
    const auto value = readTypedNumber(t);
    // Infinity and NaN are turned away here, because NaN would slip through the comparisons below
    // and end up in a balance.
    if (!value || !std::isfinite(*value))
        return samityText(u"ui_samity.form.invalid_number"_s);
    if (*value < 0)
        return samityText(u"ui_samity.form.not_negative"_s);
    if (!optional && !(*value > 0))
        return samityText(u"ui_samity.form.gt_zero"_s);
    // The limit itself is allowed: with a maximum of 500, 500 passes and 501 is refused. Without a
    // message from the caller the general one names the limit.
    if (max && *value > *max)
        return maxMessage.isEmpty() ? samityText(u"ui_samity.form.max"_s, {{u"max"_s, Fmt::money(*max)}}) : maxMessage;
    return {};
}

// ---- member form ----

struct SamityMemberFormState {
    std::optional<SamityMember> loaded;
    LiveQueryBase* branches = nullptr;
    LiveQueryBase* centers = nullptr;
    // The server id of the branch picked, none for "not selected". In an edit, none leaves the
    // stored branch alone instead of clearing it.
    std::optional<QString> branch;
    std::optional<QString> center;
    // Set once the user picks another branch and not by load, so saveAsync can tell a centre
    // dropped with its old branch from one that was never chosen.
    bool branchChanged = false;
    // A member to edit was asked for (load), read or still on its way.
    bool loadAsked = false;
    // The member edited was asked of a file whose rows are gone: its id names another
    // company's member there, or none, and is never written to. A read still on its way
    // then counts too: it is not taken, and the form must not turn into a new member's.
    bool released = false;
    QString nameError;
    QString shareError;
};

// Both queries feed the drop-downs, whose options are built afresh on each read; passing changed
// on is therefore enough when a list arrives late.
SamityMemberFormController::SamityMemberFormController(QObject* parent)
    : FormController(parent), m(std::make_unique<SamityMemberFormState>())
{
    m->branches = SamityProviders::samityBranchesProvider();
    m->centers = SamityProviders::samityCentersProvider();
    samity_watch::followStreams(this, &SamityMemberFormController::changed, {m->branches, m->centers});
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        // A form for a new member holds no id from the old file, so it stays usable; only its
        // branch and centre are dropped. A form with a member asked for is closed to saving.
        m->released = m->loadAsked;
        // The branch and centre chosen are the old file's places.
        m->branch.reset();
        m->center.reset();
        emit changed();
    });
}

SamityMemberFormController::~SamityMemberFormController() = default;

bool SamityMemberFormController::isEdit() const { return m->loaded.has_value(); }

// The starting values of the form's fields. Before a member is loaded they are those of a new one:
// general, active, joining now.
QVariantMap SamityMemberFormController::member() const
{
    if (!m->loaded)
        return {{u"name"_s, QString()}, {u"memberType"_s, u"general"_s}, {u"status"_s, u"active"_s},
            {u"joinDate"_s, QDateTime::currentDateTime()}, {u"share"_s, QString()}};
    const SamityMember& x = *m->loaded;
    // The share is written with one decimal for a whole amount and two otherwise: 500 gives
    // "500.0", 500.5 gives "500.50", and 0 gives an empty box.
    return {{u"name"_s, x.name}, {u"mobile"_s, optText(x.mobile)}, {u"nid"_s, optText(x.nid)},
        {u"address"_s, optText(x.address)}, {u"nomineeName"_s, optText(x.nomineeName)},
        {u"nomineeNid"_s, optText(x.nomineeNid)}, {u"nomineeRelation"_s, optText(x.nomineeRelation)},
        {u"memberType"_s, x.memberType}, {u"status"_s, x.status}, {u"joinDate"_s, x.joinDate},
        {u"share"_s, x.shareAmount > 0 ? QString::number(x.shareAmount, 'f', std::fmod(x.shareAmount, 1) == 0 ? 1 : 2) : QString()}};
}

QVariantList SamityMemberFormController::branchOptions() const
{
    QVariantList out{QVariantMap{{u"value"_s, QString()}, {u"label"_s, samityText(u"ui_samity.common.not_selected"_s)}}};
    // Rows without a server id are left out, as the member stores the branch by that id. Should
    // two rows carry the same id, the first is kept, so a value stands for one entry in the
    // drop-down.
    QSet<QString> seen;
    if (const auto* rows = SamityProviders::readyRows<std::vector<SamityBranch>>(m->branches))
        for (const SamityBranch& b : *rows)
            if (b.remoteId && !b.remoteId->isEmpty() && !seen.contains(*b.remoteId)) {
                seen.insert(*b.remoteId);
                out << QVariantMap{{u"value"_s, *b.remoteId}, {u"label"_s, pageName(b.name, b.nameBn)}};
            }
    return out;
}

QVariantList SamityMemberFormController::centerOptions() const
{
    QVariantList out{QVariantMap{{u"value"_s, QString()}, {u"label"_s, samityText(u"ui_samity.common.not_selected"_s)}}};
    QSet<QString> seen;
    if (const auto* rows = SamityProviders::readyRows<std::vector<SamityCenter>>(m->centers))
        for (const SamityCenter& c : *rows) {
            if (!c.remoteId || c.remoteId->isEmpty() || seen.contains(*c.remoteId))
                continue;
            // With a branch picked, only its own centres are offered, and a centre without a
            // branch is left out too. With none picked, the centres of all branches are listed.
            if (m->branch && c.branchRemoteId != m->branch)
                continue;
            seen.insert(*c.remoteId);
            out << QVariantMap{{u"value"_s, *c.remoteId}, {u"label"_s, c.name}};
        }
    return out;
}

QString SamityMemberFormController::branchId() const { return m->branch.value_or(QString()); }
QString SamityMemberFormController::centerId() const { return m->center.value_or(QString()); }
QString SamityMemberFormController::nameError() const { return m->nameError; }
QString SamityMemberFormController::shareError() const { return m->shareError; }

// Empty for a new member and for one that has no code yet, so the page has no line to show.
QString SamityMemberFormController::codeLine() const
{
    if (!m->loaded || !m->loaded->memberCode || m->loaded->memberCode->isEmpty())
        return {};
    return samityText(u"ui_samity.add_member.code_joined"_s,
        {{u"code"_s, *m->loaded->memberCode}, {u"date"_s, Fmt::date(m->loaded->joinDate)}});
}

// Reads the member to edit in the background. An id of 0 or less means a new member and leaves the
// form as it is.
void SamityMemberFormController::load(qint64 memberId)
{
    if (memberId <= 0)
        return;
    // Set before the read starts, so a change of file during the wait still marks the form as
    // released.
    m->loadAsked = true;
    QPointer<SamityMemberFormController> self(this);
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine's frame, whereas captures would die with the lambda when load returns.
    auto run = [](QPointer<SamityMemberFormController> self, qint64 id) -> QCoro::Task<> {
        // Noted before the wait and compared after it. If the file changed in between, the row
        // belongs to the old one and is dropped.
        const quint64 epoch = DbEpoch::instance().value();
        auto row = co_await databaseProvider().selectOneOrNull(SamityMembersTable(), u"WHERE id = ?"_s, {id});
        if (!self || !row || epoch != DbEpoch::instance().value())
            co_return;
        // The drop-downs start on the stored places directly rather than through setBranch, which
        // would clear the centre and mark the branch as changed.
        self->m->loaded = *row;
        self->m->branch = row->branchRemoteId;
        self->m->center = row->centerRemoteId;
        emit self->changed();
    };
    run(self, memberId);
}

void SamityMemberFormController::setBranch(const QString& id)
{
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    // Picking the same branch again must not reach the reset below, or the centre already chosen
    // would be lost.
    if (next == m->branch)
        return;
    m->branch = next;
    // The centre belonged to the previous branch and may not be among the options of the new one.
    m->center.reset();
    m->branchChanged = true;
    emit changed();
}

void SamityMemberFormController::setCenter(const QString& id)
{
    m->center = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    emit changed();
}

void SamityMemberFormController::save(const QVariantMap& values)
{
    saveAsync(values);
}

// Checks the form, then creates a member or updates the loaded one. It answers false without
// writing when another save is running, the member's file is gone, a text is wrong or the
// permission is missing. The values are taken by value since the coroutine can outlast the call in
// save.
QCoro::Task<bool> SamityMemberFormController::saveAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    if (m->released) {
        showError(samityText(u"ui_samity.member_detail.gone"_s));
        co_return false;
    }
    const QString name = values.value(u"name"_s).toString().trimmed();
    m->nameError = name.isEmpty() ? samityText(u"ui_samity.form.enter"_s, {{u"label"_s, samityText(u"ui_samity.common.name"_s)}}) : QString();
    const QString shareText = values.value(u"share"_s).toString();
    // Checked even if the name is already wrong, so the user sees both errors in one go.
    m->shareError = samityAmountError(shareText, samityText(u"ui_samity.add_member.share_amount"_s), true);
    emit changed();
    if (!m->nameError.isEmpty() || !m->shareError.isEmpty())
        co_return false;
    if (refuseWithout(u"samity.member.manage"_s))
        co_return false;
    // A blank share is allowed and becomes 0; a text that is no number was refused above.
    const double share = readTypedNumber(shareText.trimmed()).value_or(0);
    // Fixed before the write, so the branch taken inside and the success text chosen below agree.
    const bool editing = m->loaded.has_value();
    // The captures by reference point into this coroutine's frame, which stays suspended while
    // runWrite is awaited.
    co_return co_await runWrite(
        [&]() -> QCoro::Task<> {
            if (!editing) {
                SamityMemberInput in;
                in.name = name;
                in.joinDate = values.value(u"joinDate"_s).toDateTime();
                in.memberType = values.value(u"memberType"_s, u"general"_s).toString();
                in.shareAmount = share;
                takeContactFields(in, values);
                in.branchRemoteId = m->branch;
                in.centerRemoteId = m->center;
                co_await SamityProviders::samityMemberRepositoryProvider().createMember(in);
            } else {
                // The member as read is kept beside the edited copy, because updateMember is given
                // both.
                const SamityMember loaded = *m->loaded;
                SamityMember edited = loaded;
                edited.name = name;
                takeContactFields(edited, values);
                edited.memberType = values.value(u"memberType"_s, loaded.memberType).toString();
                edited.status = values.value(u"status"_s, loaded.status).toString();
                edited.shareAmount = share;
                // "Not selected" keeps the stored branch; a new branch takes the centre chosen
                // under it, or none: the old branch's centre does not belong to it.
                if (m->branch)
                    edited.branchRemoteId = m->branch;
                // Moving a member from branch A, centre 1 to branch B with no centre picked stores
                // B and no centre. Setting the branch to "not selected" stores A and centre 1
                // again, because m->branch is then empty.
                if (m->center)
                    edited.centerRemoteId = m->center;
                else if (m->branchChanged && m->branch)
                    edited.centerRemoteId.reset();
                // A blank text the member had none for stays none.
                for (auto [was, now] : {std::pair{&loaded.mobile, &edited.mobile}, {&loaded.nid, &edited.nid},
                         {&loaded.address, &edited.address}, {&loaded.nomineeName, &edited.nomineeName},
                         {&loaded.nomineeNid, &edited.nomineeNid}, {&loaded.nomineeRelation, &edited.nomineeRelation}})
                    if (!*was && now->has_value() && (*now)->isEmpty())
                        now->reset();
                co_await SamityProviders::samityMemberRepositoryProvider().updateMember(loaded, edited);
            }
        },
        closingWriteEnd(this, samityText(editing ? u"ui_samity.add_member.updated"_s : u"ui_samity.add_member.added"_s)));
}

// ---- member picker ----

SamityMemberPickerController::SamityMemberPickerController(QObject* parent) : QObject(parent)
{
    m_members = SamityProviders::samityMembersStreamProvider();
    m_centers = SamityProviders::samityCentersProvider();
    connect(m_members, &LiveQueryBase::changed, this, [this] {
        // The index was built from the old rows. It has to go even when the count is the same, as
        // after a rename, which the size check in rebuild cannot notice.
        m_index.reset();
        rebuild();
    });
    connect(m_members, &LiveQueryBase::errorChanged, this, &SamityMemberPickerController::changed);
    connect(m_centers, &LiveQueryBase::changed, this, &SamityMemberPickerController::rebuild);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &SamityMemberPickerController::changed);
    rebuild();
}

SamityMemberPickerController::~SamityMemberPickerController() = default;

// Filters the members by the search text and turns the hits into rows. Until the centres are read
// the rows are shown without centre names; until the members are read there are no rows.
void SamityMemberPickerController::rebuild()
{
    m_rows.clear();
    const auto* members = SamityProviders::readyRows<std::vector<SamityMember>>(m_members);
    const auto* centers = SamityProviders::readyRows<std::vector<SamityCenter>>(m_centers);
    const auto names = centers ? SamityProviders::samityCenterNames(*centers) : QHash<QString, QString>();
    if (members) {
        // The index is kept between keystrokes, so typing only searches it. It must match the
        // current list, because the hits it returns are positions in that list.
        if (!m_index || m_index->size() != qsizetype(members->size()))
            m_index = std::make_unique<samity::MemberSearchIndex>(*members);
        for (const qsizetype i : m_index->matches(m_search, samity::MemberStatusFilter::all))
            m_rows << memberMap((*members)[size_t(i)], names);
    }
    emit changed();
}

QVariantList SamityMemberPickerController::rows() const { return m_rows; }
bool SamityMemberPickerController::loading() const { return samity_watch::watchLoading(m_members); }
QString SamityMemberPickerController::loadError() const { return m_members->error(); }
// Counts the whole list whatever the search, so a page can tell "no members yet" from "no match".
int SamityMemberPickerController::total() const
{
    const auto* members = SamityProviders::readyRows<std::vector<SamityMember>>(m_members);
    return members ? int(members->size()) : 0;
}
void SamityMemberPickerController::setSearch(const QString& s)
{
    // An unchanged text stops here, without searching again.
    if (!assignIfChanged(m_search, s))
        return;
    rebuild();
}
bool SamityMemberPickerController::canEnrol() const { return AccessControlProvider::instance().can(u"samity.member.manage"_s); }
void SamityMemberPickerController::retry() { m_members->refresh(); }

// ---- savings ----

struct SamitySavingsViewState {
    // 0 means no account is open. The account, ledger and refusal queries below are then null,
    // which their readers have to check.
    qint64 accountId = 0;
    QString search;
    LiveQueryBase* accounts = nullptr;
    LiveQueryBase* members = nullptr;
    LiveQueryBase* schemes = nullptr;
    LiveQuery<std::vector<SamitySavingsAccount>>* account = nullptr;
    LiveQuery<std::vector<SamitySavingsTransaction>>* ledger = nullptr;
    LiveQuery<QHash<qint64, QString>>* refused = nullptr;
    QVariantList rows;
    double total = 0;
    // The number of accounts before the search is applied; rows holds those left after it.
    int all = 0;
    std::optional<SamityMember> chosen;
    QString amountError;
    bool refreshing = false;
};

// The account list needs the members as well, for the owners' names and codes, so a change in
// either rebuilds it. Schemes and permissions are read directly by their getters, which makes a
// changed signal enough for them.
SamitySavingsController::SamitySavingsController(QObject* parent)
    : FormController(parent), m(std::make_unique<SamitySavingsViewState>())
{
    m->accounts = SamityProviders::samitySavingsAccountsStreamProvider();
    m->members = SamityProviders::samityMembersStreamProvider();
    m->schemes = SamityProviders::samitySavingsSchemesProvider();
    samity_watch::followStreams(this, &SamitySavingsController::rebuild, {m->accounts, m->members});
    connect(m->accounts, &LiveQueryBase::errorChanged, this, &SamitySavingsController::changed);
    connect(m->schemes, &LiveQueryBase::changed, this, &SamitySavingsController::changed);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &SamitySavingsController::changed);
    // The account and the member chosen are local ids of the file they were read from.
    // Once its rows are gone (a reset, another company's file) the same ids name another
    // company's account and member, or none: the form lets them go, so nothing is paid
    // into, drawn from or opened for those.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        m->chosen.reset();
        if (m->accountId > 0) {
            m->accountId = 0;
            watchAccount();
        }
        emit changed();
    });
    rebuild();
}

SamitySavingsController::~SamitySavingsController() = default;

// Builds the account rows, their count and the active total from the watched lists, applying the
// search. Everything is reset first, so a list that is not ready shows as empty with a total of 0.
void SamitySavingsController::rebuild()
{
    m->rows.clear();
    m->total = 0;
    m->all = 0;
    const auto* accounts = SamityProviders::readyRows<std::vector<SamitySavingsAccount>>(m->accounts);
    const auto* members = SamityProviders::readyRows<std::vector<SamityMember>>(m->members);
    // Holds pointers into the watched member list, so it must not be kept beyond this call.
    const QHash<qint64, const SamityMember*> byId
        = members ? SamityProviders::membersById(*members) : QHash<qint64, const SamityMember*>();
    const QString query = m->search.trimmed().toLower();
    if (accounts) {
        m->all = int(accounts->size());
        for (const SamitySavingsAccount& a : *accounts) {
            // Null when the account has no member id, or its member is not in the list or not yet
            // read. The account is still shown then, under the "unknown member" text.
            const SamityMember* owner = a.memberId ? byId.value(*a.memberId) : nullptr;
            if (!query.isEmpty()) {
                // Any one of the four texts containing the query is enough, whatever its case. An
                // account without a known owner can still be found by its number or scheme.
                const QStringList texts{a.accountNo.value_or(QString()), a.schemeName.value_or(QString()),
                    owner ? owner->name : QString(), owner ? owner->memberCode.value_or(QString()) : QString()};
                bool hit = false;
                for (const QString& t : texts)
                    hit = hit || t.toLower().contains(query);
                if (!hit)
                    continue;
            }
            // The total covers the rows that pass the search, and of those the active ones: with
            // 300 active, 200 active and 500 closed shown, it is 500.
            if (a.status == u"active"_s)
                m->total += a.balance;
            m->rows << QVariantMap{{u"id"_s, a.id},
                {u"member"_s, owner && !owner->name.isEmpty() ? owner->name : samityText(u"ui_samity.common.member_unknown"_s)},
                {u"accountNo"_s, a.accountNo ? *a.accountNo : samityText(u"auto.account_no_pending"_s)},
                {u"scheme"_s, a.schemeName ? *a.schemeName : u"—"_s}, {u"balance"_s, Fmt::money(a.balance)},
                {u"active"_s, a.status == u"active"_s},
                {u"statusLabel"_s, samity::samityLabel(u"savings_account_status"_s, a.status)}};
        }
    }
    // Applied once to the finished sum, after the balances have been added as plain doubles.
    m->total = samity::money(m->total);
    emit changed();
}

qint64 SamitySavingsController::accountId() const { return m->accountId; }

// The same id again keeps the running queries, so the page does not fall back to loading.
void SamitySavingsController::setAccountId(qint64 id)
{
    if (id == m->accountId)
        return;
    m->accountId = id;
    watchAccount();
    emit changed();
}

// Swaps the three queries for those of the current account. Whoever changes accountId must call
// this, or the getters go on showing the old account.
void SamitySavingsController::watchAccount()
{
    // Deleting a query also drops its connections, so the old account can no longer signal. The
    // pointers are cleared next, since the getters test them for null and an id of 0 returns
    // early.
    delete m->account;
    delete m->ledger;
    delete m->refused;
    m->account = nullptr;
    m->ledger = nullptr;
    m->refused = nullptr;
    if (m->accountId <= 0)
        return;
    const auto repo = SamityProviders::samitySavingsRepositoryProvider();
    m->account = repo.watchAccount(m->accountId, this);
    m->ledger = repo.watchLedger(m->accountId, this);
    // This query is not limited to the account; ledger looks up each transaction in it by id.
    m->refused = repo.watchRefusedTransactions(this);
    connect(m->account, &LiveQueryBase::changed, this, &SamitySavingsController::changed);
    connect(m->ledger, &LiveQueryBase::changed, this, &SamitySavingsController::changed);
    connect(m->refused, &LiveQueryBase::changed, this, &SamitySavingsController::changed);
}

QString SamitySavingsController::search() const { return m->search; }
void SamitySavingsController::setSearch(const QString& s)
{
    if (s == m->search)
        return;
    m->search = s;
    rebuild();
}
QVariantList SamitySavingsController::accounts() const { return m->rows; }
QString SamitySavingsController::totalActive() const { return Fmt::money(m->total); }
int SamitySavingsController::shownCount() const { return int(m->rows.size()); }
int SamitySavingsController::allCount() const { return m->all; }
bool SamitySavingsController::loading() const { return samity_watch::watchLoading(m->accounts); }
QString SamitySavingsController::loadError() const { return m->accounts->error(); }
bool SamitySavingsController::canManage() const { return AccessControlProvider::instance().can(u"samity.savings.manage"_s); }
bool SamitySavingsController::canTransact() const { return AccessControlProvider::instance().can(u"samity.savings.transact"_s); }
bool SamitySavingsController::refreshing() const { return m->refreshing; }
QString SamitySavingsController::amountError() const { return m->amountError; }

// True once the query has answered and found a row. The methods that take front() depend on this
// check, as front() of an empty list is undefined.
bool SamitySavingsController::accountLoaded() const
{
    return m->account && m->account->isReady() && !m->account->value().empty();
}

QVariantMap SamitySavingsController::account() const
{
    if (!accountLoaded())
        return {};
    const SamitySavingsAccount& a = m->account->value().front();
    // remoteId stays empty until the account has its server id, and the number shows as pending
    // until one is given. The balance goes out both as text and as a plain number.
    return {{u"id"_s, a.id}, {u"remoteId"_s, a.remoteId.value_or(QString())},
        {u"scheme"_s, a.schemeName ? *a.schemeName : samityText(u"ui_samity.common.savings_account"_s)},
        {u"accountNo"_s, a.accountNo ? *a.accountNo : samityText(u"ui_samity.common.number_pending"_s)},
        {u"balance"_s, Fmt::money(a.balance)}, {u"balanceValue"_s, a.balance}, {u"active"_s, a.status == u"active"_s},
        {u"statusLabel"_s, samity::samityLabel(u"savings_account_status"_s, a.status)},
        {u"openedLine"_s, samityText(u"auto.account_no_opened_date"_s,
                              {{u"accountNo"_s, a.accountNo ? *a.accountNo : samityText(u"ui_samity.common.number_pending"_s)},
                                  {u"date"_s, Fmt::date(a.openedDate)}})}};
}

QVariantList SamitySavingsController::ledger() const
{
    QVariantList out;
    if (!m->ledger || !m->ledger->isReady())
        return out;
    for (const SamitySavingsTransaction& t : m->ledger->value()) {
        // Every other type counts as money going out and gets the minus sign; the amount itself is
        // formatted as stored.
        const bool deposit = t.txnType == u"deposit"_s;
        // A deposit or withdrawal the server refused for good says so, not "waiting to send".
        const QString refusal = SamityProviders::refusalOf(m->refused, t.id, u"ui_samity.ledger.refused"_s);
        out << QVariantMap{{u"id"_s, t.id}, {u"date"_s, Fmt::date(t.txnDate)},
            {u"type"_s, samity::samityLabel(u"savings_txn_type"_s, t.txnType)}, {u"notes"_s, t.notes.value_or(QString())},
            {u"amount"_s, (deposit ? u"+"_s : u"\u2212"_s) + Fmt::money(t.amount)}, {u"deposit"_s, deposit},
            {u"balanceAfter"_s, Fmt::money(t.balanceAfter)}, {u"synced"_s, t.isSynced}, {u"refusal"_s, refusal}};
    }
    return out;
}

// False when no account is open, so the page does not wait for a ledger that was never asked for.
bool SamitySavingsController::ledgerLoading() const { return m->ledger && !m->ledger->isReady(); }

// The schemes an account can be opened under. The plain name travels beside the label because
// openAccountAsync looks it up here for the repository.
QVariantList SamitySavingsController::schemes() const
{
    QVariantList out;
    if (const auto* rows = SamityProviders::readyRows<std::vector<SamitySavingsScheme>>(m->schemes))
        for (const SamitySavingsScheme& s : *rows)
            if (s.isActive && s.remoteId && !s.remoteId->isEmpty())
                out << QVariantMap{{u"value"_s, *s.remoteId},
                    {u"label"_s, s.name + u" · "_s + samity::samityLabel(u"savings_type"_s, s.schemeType)}, {u"name"_s, s.name}};
    return out;
}

QVariantMap SamitySavingsController::chosenMember() const
{
    if (!m->chosen)
        return {};
    return memberMap(*m->chosen, {});
}

// Reads the picked member in the background, with the same epoch check as the member form's load.
void SamitySavingsController::chooseMember(qint64 memberId)
{
    QPointer<SamitySavingsController> self(this);
    auto run = [](QPointer<SamitySavingsController> self, qint64 id) -> QCoro::Task<> {
        const quint64 epoch = DbEpoch::instance().value();
        auto row = co_await databaseProvider().selectOneOrNull(SamityMembersTable(), u"WHERE id = ?"_s, {id});
        if (!self || epoch != DbEpoch::instance().value())
            co_return;
        // A member that is not found clears the choice, so an earlier pick is not mistaken for
        // this one.
        self->m->chosen = row;
        emit self->changed();
    };
    run(self, memberId);
}

void SamitySavingsController::retry()
{
    m->accounts->refresh();
    // These two exist only while an account is open.
    if (m->ledger)
        m->ledger->refresh();
    if (m->account)
        m->account->refresh();
}

void SamitySavingsController::openAccount(const QString& schemeId, const QDateTime& openedDate, const QString& deposit)
{
    openAccountAsync(schemeId, openedDate, deposit);
}

// Opens an account for the chosen member, with an optional first deposit. A wrong deposit shows
// under its field, while a missing member or scheme is told as a notice, and the permission is
// asked last.
QCoro::Task<bool> SamitySavingsController::openAccountAsync(QString schemeId, QDateTime openedDate, QString deposit)
{
    if (busy())
        co_return false;
    m->amountError = samityAmountError(deposit, samityText(u"ui_samity.open_savings.opening_deposit"_s), true);
    emit changed();
    if (!m->amountError.isEmpty())
        co_return false;
    if (!m->chosen) {
        showInfo(samityText(u"ui_samity.common.choose_member"_s));
        co_return false;
    }
    if (schemeId.isEmpty()) {
        showInfo(samityText(u"ui_samity.open_savings.choose_scheme"_s));
        co_return false;
    }
    if (refuseWithout(u"samity.savings.manage"_s))
        co_return false;
    // Looked up before the write, from the schemes active at this moment. The name stays empty if
    // the picked scheme has since left the list.
    QString schemeName;
    for (const QVariant& v : schemes())
        if (v.toMap().value(u"value"_s).toString() == schemeId)
            schemeName = v.toMap().value(u"name"_s).toString();
    // The member's id is copied into the lambda, so a choice changed or dropped during the write
    // does not affect it.
    co_return co_await runWrite(
        [memberId = m->chosen->id, openedDate, schemeName, schemeId, deposit]() -> QCoro::Task<> {
            // Thrown inside the write so that it ends like any other failed save, before the
            // repository is called.
            if (schemeName.isEmpty())
                throw SamitySavingsException(samityText(u"ui_samity.common.save_failed"_s, {{u"error"_s, samityText(u"ui_samity.open_savings.choose_scheme"_s)}}));
            co_await SamityProviders::samitySavingsRepositoryProvider().openAccount(
                memberId, openedDate, schemeName, schemeId, readTypedNumber(deposit.trimmed()).value_or(0));
        },
        closingWriteEnd(this, samityText(u"ui_samity.open_savings.opened"_s)));
}

void SamitySavingsController::record(const QString& type, const QString& amount, const QDateTime& date, const QString& notes)
{
    recordAsync(type, amount, date, notes);
}

// Records a deposit or a withdrawal on the open account. A required amount above 0 is needed for
// both; only a withdrawal is held to the balance.
QCoro::Task<bool> SamitySavingsController::recordAsync(QString type, QString amount, QDateTime date, QString notes)
{
    if (busy() || !accountLoaded())
        co_return false;
    // A copy, so the limit, its message and the id written all come from the same reading of the
    // account.
    const SamitySavingsAccount a = m->account->value().front();
    const bool withdraw = type == u"withdraw"_s;
    // With a balance of 500 a withdrawal of 500 passes and 501 is refused under the field, with
    // the balance named in the message.
    m->amountError = samityAmountError(amount, samityText(u"ui_samity.common.amount"_s), false,
        withdraw ? std::optional<double>(a.balance) : std::nullopt,
        withdraw ? samityText(u"ui_samity.savings_txn.max_withdraw"_s, {{u"balance"_s, Fmt::money(a.balance)}}) : QString());
    emit changed();
    if (!m->amountError.isEmpty())
        co_return false;
    if (refuseWithout(u"samity.savings.transact"_s))
        co_return false;
    co_return co_await runWrite(
        [id = a.id, withdraw, amount, date, notes]() -> QCoro::Task<> {
            const QString n = notes.trimmed();
            co_await SamityProviders::samitySavingsRepositoryProvider().recordTransaction(id, withdraw ? u"withdraw"_s : u"deposit"_s,
                readTypedNumber(amount.trimmed()).value_or(0), date, n.isEmpty() ? std::nullopt : std::optional<QString>(n));
        },
        closingWriteEnd(this, samityText(withdraw ? u"ui_samity.savings_txn.withdrawn"_s : u"ui_samity.savings_txn.deposited"_s)));
}

// Fetches the open account's ledger from the server and tells the outcome in a notice. Without a
// server id there is nothing to ask for, and a second press during a refresh is ignored.
void SamitySavingsController::refreshLedger()
{
    if (m->refreshing || !accountLoaded() || !m->account->value().front().remoteId)
        return;
    m->refreshing = true;
    emit changed();
    QPointer<SamitySavingsController> self(this);
    auto run = [](QPointer<SamitySavingsController> self, QString sid) -> QCoro::Task<> {
        QString text;
        try {
            const SamityRefreshResult r = co_await SamityProviders::samityCatalogApiProvider().refreshLedger(sid);
            text = r.summary(samityText(u"ui_samity.ledger.nothing_new"_s));
        } catch (const SamityException& e) {
            text = e.message();
        }
        // The page may have been closed during the request; the pointer is then null and must not
        // be touched.
        if (!self)
            co_return;
        self->m->refreshing = false;
        emit self->changed();
        self->showInfo(text);
    };
    run(self, *m->account->value().front().remoteId);
}

// ---- refresh button ----

void SamityRefreshRunner::run()
{
    // One refresh at a time for this button; presses during a run are dropped, not queued.
    if (m_busy)
        return;
    // Each action is a coroutine of its own, so the API it was given lives in its frame
    // for as long as the refresh runs.
    std::function<QCoro::Task<SamityRefreshResult>(SamityCatalogApi)> action;
    // Copied, so a remote id changed on the button during the run does not redirect the request.
    const QString id = m_remoteId;
    if (m_action == u"all"_s)
        action = [](SamityCatalogApi api) -> QCoro::Task<SamityRefreshResult> { co_return co_await api.refreshAll(); };
    else if (id.isEmpty())
        return; // a single record is refreshed only once it has its server id
    else if (m_action == u"member"_s)
        action = [id](SamityCatalogApi api) -> QCoro::Task<SamityRefreshResult> { co_return co_await api.refreshMember(id); };
    else if (m_action == u"ledger"_s)
        action = [id](SamityCatalogApi api) -> QCoro::Task<SamityRefreshResult> { co_return co_await api.refreshLedger(id); };
    else if (m_action == u"loan"_s)
        action = [id](SamityCatalogApi api) -> QCoro::Task<SamityRefreshResult> { co_return co_await api.refreshLoan(id); };
    else
        return;
    // Set only after an action was found. The returns above would otherwise leave the button busy
    // with nothing running to release it.
    m_busy = true;
    emit changed();
    // Everything the run needs is passed as a parameter and so lives in the coroutine's frame; the
    // button can be destroyed meanwhile without taking the action with it.
    auto go = [](QPointer<SamityRefreshRunner> self, std::function<QCoro::Task<SamityRefreshResult>(SamityCatalogApi)> act,
                  QString empty) -> QCoro::Task<> {
        const QString text = co_await SamityProviders::runSamityRefresh(std::move(act), empty);
        if (!self)
            co_return;
        // Released before the notice, so a page that reacts to the notice finds the button ready
        // again.
        self->m_busy = false;
        emit self->changed();
        emit self->notice(text);
    };
    go(QPointer<SamityRefreshRunner>(this), std::move(action), m_emptyMessage);
}

} // namespace brovan
