/*
 * Turns one watched provider member into rows and figures whose texts, tones and flags are already
 * worked out, so a screen only has to bind to them. A new kind, a new filter, a scan or the end of
 * the typing pause leads to rewatch(), which drops the old member, watches the one named by
 * memberKey() and calls rebuild(). A change in the watched value or in the access rights calls
 * rebuild() directly. It empties the rows and the summary, fills them in the branch for the kind
 * and emits changed(), the one signal behind the properties.
 */
#include "features/electronics/providers/electronics_list_controller.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/ui/remote_value.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/accounting/domain/party_profile.h"
#include "features/electronics/data/electronics_repository.h"
#include "features/electronics/providers/electronics_controller_support.h"
#include "features/electronics/providers/electronics_providers.h"
#include "platform/url_launcher.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The text is looked up at the moment of the call, so what goes into a row stays in the language
// in force when rebuild() ran.
QString eleT(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// A sale's or a contract's due in the destructive colour while it is owed at whole
// paisa: the dust of the server's sums is no due.
QString eleDueTone(double due)
{
    return dueOwing(due) ? u"destructive"_s : u"success"_s;
}

// The hub's figure cards, the same for instalment sales and EMI contracts: active ones,
// what is outstanding, this month's collection and the overdue count with its texts.
QVariantMap eleHubFigures(qint64 active, double due, double month, qint64 overdue, const QString& overdueTextKey,
    const QString& overdueSubKey)
{
    // The overdue count goes out as a number beside its two texts, so a reader can compare it
    // without parsing; the active count is text only.
    return {{u"active"_s, QString::number(active)}, {u"totalDue"_s, Fmt::money(due)}, {u"month"_s, Fmt::money(month)},
        {u"overdue"_s, overdue}, {u"overdueText"_s, eleT(overdueTextKey, {{u"count"_s, overdue}})},
        {u"overdueSub"_s, eleT(overdueSubKey, {{u"count"_s, overdue}})}};
}

// What both overdue lists show of an instalment and its customer: what is left, the
// phone to call and the collect sheet's title (named by `collectTitleKey`).
QVariantMap eleOverdueCells(const EleOverdueInstalment& o, const QString& collectTitleKey)
{
    // A missing phone gives an empty text, and `hasPhone` keeps that apart from a number that is
    // present. `remaining` is the raw figure behind `amountText`, for use as an amount. The
    // callers add `targetId`, `title` and `subtitle`, which differ between sales and contracts.
    return {{u"id"_s, o.id}, {u"amountText"_s, Fmt::money(o.remaining())}, {u"hasPhone"_s, o.customerPhone.has_value()},
        {u"phone"_s, o.customerPhone.value_or(QString())}, {u"remaining"_s, o.remaining()},
        {u"collectTitle"_s, eleT(collectTitleKey, {{u"name"_s, o.customerName}, {u"number"_s, o.installmentNumber}})}};
}

} // namespace

EleListController::EleListController(QObject* parent) : QObject(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    // Single shot with a restart on each keystroke means this runs once, after the typing stops.
    // Only here and in applyScan() does the typed text become the applied query, trimmed in both
    // places.
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        m_applied = m_searchText.trimmed();
        rewatch();
    });
    // The right getters keep nothing themselves and ask the provider on each read. A change of
    // rights therefore only needs changed() to go out, which rebuild() does at its end.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &EleListController::rebuild);
}

void EleListController::setKind(const QString& k)
{
    // No signal is emitted here, because rewatch() ends in rebuild(), which emits changed() on
    // each of its paths. Setting the same value again does nothing, so the member is not watched
    // anew.
    if (assignIfChanged(m_kind, k))
        rewatch();
}

void EleListController::setFilter(const QString& f)
{
    if (assignIfChanged(m_filter, f))
        rewatch();
}

void EleListController::setSearchText(const QString& t)
{
    if (!assignIfChanged(m_searchText, t))
        return;
    // Starting a running timer begins its interval again, so each keystroke pushes the query back.
    m_debounce.start();
    // Announces the new search text at once, while `appliedQuery` and the rows still belong to the
    // earlier query.
    emit changed();
}

void EleListController::applyScan(const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return;
    // Without the stop, a keystroke made just before the scan would fire the timer later and watch
    // the member a second time.
    m_debounce.stop();
    // Set directly and not through setSearchText(), which would start the timer again. The field's
    // text and the applied query are both in place before rewatch() reports the change.
    m_searchText = c;
    m_applied = c;
    rewatch();
}

QString EleListController::memberKey() const
{
    // Both parts are joined even when one is empty: the query "A12" with the filter "sold" gives
    // "A12|sold", and no query with the same filter gives "|sold". The search text plays no part
    // in the key of the other kinds.
    if (m_kind == u"serials")
        return m_applied + u'|' + m_filter;
    // With no filter the warranty list covers a window of 60 days.
    if (m_kind == u"warranty")
        return m_filter.isEmpty() ? u"60"_s : m_filter;
    return m_filter;
}

void EleListController::rewatch()
{
    // Cuts the old member's signals before the new watch. If the same member comes back, a
    // connection left in place would make each change run rebuild() twice.
    if (m_value)
        m_value->disconnect(this);
    m_value = nullptr;
    // A sale's detail needs its id. If the screen sets the kind before the filter, nothing is
    // watched until the id arrives, and loading() stays false meanwhile.
    if (!m_kind.isEmpty() && !(m_kind == u"saleDetail" && m_filter.isEmpty())) {
        // The watcher is this object: the member is let go when the screen closes.
        m_value = ElectronicsProviders::watch(m_kind, memberKey(), this);
        connect(m_value, &RemoteValue::changed, this, &EleListController::rebuild);
    }
    // Called even after a fresh connect: a member that already holds its value need not signal
    // again, and with nothing watched the old rows have to go.
    rebuild();
}

void EleListController::refresh()
{
    if (m_kind.isEmpty())
        return;
    // Serials and jobs are held under several keys, one per status and, for serials, per query.
    // Refreshing only the current key would leave the other tabs with older rows.
    if (m_kind == u"serials" || m_kind == u"service")
        ElectronicsProviders::invalidateAll(m_kind);
    else
        ElectronicsProviders::invalidate(m_kind, memberKey());
}

void EleListController::call(const QString& phone)
{
    QUrl url;
    // The address is set part by part, not parsed from one string, so a character such as "#" in
    // the number stays in the path and does not start a fragment.
    url.setScheme(u"tel"_s);
    url.setPath(phone.trimmed());
    Platform::urlLauncher().open(url);
}

bool EleListController::loading() const
{
    // True only for the first fetch: once a value is held, a fetch in the background leaves the
    // rows on show without a loading state.
    return m_value && !m_value->hasValue() && m_value->state() != RemoteValue::State::Failed;
}

QString EleListController::loadError() const
{
    return m_value && m_value->state() == RemoteValue::State::Failed ? m_value->error() : QString();
}

bool EleListController::failedOnRequest() const
{
    return m_value && m_value->failedOnRequest();
}

bool EleListController::hasValue() const
{
    // A failure outranks a value still held: this turns false and loadError() gives the reason,
    // although rebuild() goes by the held value alone and may still have made rows from it.
    return m_value && m_value->hasValue() && m_value->state() != RemoteValue::State::Failed;
}

bool EleListController::canManageSerials() const
{
    return AccessControlProvider::instance().can(eleSerialKey);
}

bool EleListController::canManageJobs() const
{
    return AccessControlProvider::instance().can(eleJobKey);
}

bool EleListController::canCollect() const
{
    return AccessControlProvider::instance().can(eleCollectKey);
}

bool EleListController::canPayEmi() const
{
    return AccessControlProvider::instance().can(emiPayKey);
}

void EleListController::rebuild()
{
    m_rows.clear();
    m_summary.clear();
    // The type asked for in each branch has to be the one the provider stores for that kind.
    // QVariant answers a type it cannot convert with an empty default, so a mismatch shows as an
    // empty list and not as an error.
    const QVariant v = m_value && m_value->hasValue() ? m_value->value() : QVariant();
    // Taken once, so the badges of one pass are all judged against the same day.
    const QDate today = eleToday();
    if (!v.isValid()) {
        emit changed();
        return;
    }
    const QString dash = u"—"_s;
    if (m_kind == u"serials") {
        for (const EleSerial& s : v.value<QList<EleSerial>>()) {
            const QVariantMap badge = s.warranty(today).badge();
            // `canReturn` and `canDelete` go by the status alone; the user's right is the separate
            // `canManageSerials`. A "sold" unit can be returned but not deleted, a "returned" one
            // deleted but not returned again. A unit without an IMEI gets no IMEI warning.
            m_rows << QVariantMap{{u"id"_s, s.id}, {u"serialNumber"_s, s.serialNumber}, {u"status"_s, s.status},
                {u"statusLabel"_s, ElectronicsRules::serialStatusLabel(s.status)},
                {u"statusTone"_s, ElectronicsRules::serialStatusTone(s.status)}, {u"productLabel"_s, s.productLabel},
                {u"imei"_s, s.imei.value_or(QString())},
                {u"imeiWarning"_s, s.imei ? ElectronicsRules::imeiWarningText(*s.imei) : QString()},
                {u"notes"_s, s.notes.value_or(QString())},
                {u"warrantyUntil"_s, s.warrantyEnd ? eleT(u"ui_electronics_serials.warranty_until"_s, {{u"date"_s, *s.warrantyEnd}}) : QString()},
                {u"badgeLabel"_s, badge.value(u"label"_s)}, {u"badgeTone"_s, badge.value(u"tone"_s)},
                {u"canReturn"_s, s.status != u"returned"}, {u"canDelete"_s, s.status != u"sold"}};
        }
    } else if (m_kind == u"products") {
        // Inactive products are left out, so `count` can be smaller than the fetched list.
        for (const EleProduct& p : v.value<QList<EleProduct>>())
            if (p.isActive)
                m_rows << QVariantMap{{u"id"_s, p.id}, {u"label"_s, p.label()}};
    } else if (m_kind == u"service") {
        for (const EleServiceJob& j : v.value<QList<EleServiceJob>>()) {
            QStringList meta{j.customerName.value_or(QString()), j.receivedDate.value_or(QString())};
            // The technician's name stands last; the wrench sign of the phone build has
            // no glyph in the bundled fonts, so the name goes without it.
            if (j.technician)
                meta << *j.technician;
            // The charge text is in whole taka and stays empty at zero, while `charge` carries the
            // exact amount: 1250.4 is shown as 1250 but handed on as 1250.4.
            m_rows << QVariantMap{{u"id"_s, j.id}, {u"jobNumber"_s, j.jobNumber}, {u"status"_s, j.status},
                {u"statusLabel"_s, ElectronicsRules::serviceStatusLabel(j.status)},
                {u"statusTone"_s, ElectronicsRules::serviceStatusTone(j.status)}, {u"isWarranty"_s, j.isWarranty},
                {u"productLabel"_s, j.productLabel.value_or(QString())}, {u"issue"_s, j.issue}, {u"meta"_s, eleJoin(meta)},
                {u"chargeText"_s, j.charge > 0 ? QString::fromUtf16(Fmt::takaSign) + QString::number(qint64(Rounding::halfAway(j.charge, 0))) : QString()},
                {u"charge"_s, j.charge}, {u"technician"_s, j.technician.value_or(QString())},
                {u"phone"_s, j.customerPhone.value_or(QString())}, {u"hasDelivered"_s, j.deliveredDate.has_value()}};
        }
    } else if (m_kind == u"warranty") {
        for (const EleWarrantyRow& w : v.value<QList<EleWarrantyRow>>()) {
            const QVariantMap badge = WarrantyStatus::of(w.warrantyEnd, today).badge();
            // Here a missing end date is shown as a dash within the text, whereas the serials
            // leave the whole text empty. `saleId` is empty for a unit without a sale.
            m_rows << QVariantMap{{u"id"_s, w.id}, {u"title"_s, w.customerName + u" · "_s + w.productLabel},
                {u"subline"_s, eleJoin({w.serialNumber, w.saleNumber.value_or(QString())})},
                {u"untilText"_s, eleT(u"ui_electronics_serials.warranty_until"_s, {{u"date"_s, w.warrantyEnd.value_or(dash)}})},
                {u"badgeLabel"_s, badge.value(u"label"_s)}, {u"badgeTone"_s, badge.value(u"tone"_s)},
                {u"phone"_s, w.customerPhone.value_or(QString())}, {u"saleId"_s, w.saleId.value_or(QString())}};
        }
    } else if (m_kind == u"sales") {
        for (const EleSale& s : v.value<QList<EleSale>>()) {
            const QString kindText = s.isInstallment()
                ? eleT(u"auto.installment_amount_times_duration"_s,
                      {{u"amount"_s, eleWhole(s.emiAmount)}, {u"months"_s, s.durationMonths}})
                : eleT(u"auto.cash"_s);
            m_rows << QVariantMap{{u"id"_s, s.id}, {u"title"_s, s.customerName + u" · "_s + s.productLabel},
                {u"subtitle"_s, s.saleNumber + u" · "_s + s.saleDate + u" · "_s + kindText},
                {u"dueText"_s, eleT(u"auto.due_amount"_s, {{u"amount"_s, eleWhole(s.totalDue)}})},
                {u"dueTone"_s, eleDueTone(s.totalDue)},
                {u"collectedText"_s, eleT(u"auto.collected_amount"_s, {{u"amount"_s, eleWhole(s.totalCollected)}})}};
        }
    } else if (m_kind == u"saleDetail") {
        const EleSaleDetail d = v.value<EleSaleDetail>();
        // The one kind that fills both the summary and the rows. The field names are passed in two
        // spellings, such as "customerName" and "sale_number"; they are lookup keys, so do not
        // bring them to one style here alone.
        m_summary = QVariantMap{{u"line1"_s, d.textOr(u"customerName"_s) + u" · "_s + d.textOr(u"customerPhone"_s)},
            {u"line2"_s, d.textOr(u"productBrand"_s) + u' ' + d.textOr(u"productModel"_s) + u" · "_s + d.textOr(u"sale_number"_s)},
            {u"line3"_s, eleT(u"auto.total_collected_due_summary"_s,
                             {{u"total"_s, eleWhole(d.numberOf(u"total_payable"_s))}, {u"collected"_s, eleWhole(d.numberOf(u"total_collected"_s))},
                                 {u"due"_s, eleWhole(d.numberOf(u"total_due"_s))}})}};
        for (const EleSchedule& s : d.schedule) {
            const QString number = QString::number(s.installmentNumber);
            // The tone follows the status: "paid" gives success, "partial" gives warning and
            // anything else an empty tone. The deposited line appears only once something has been
            // paid.
            m_rows << QVariantMap{{u"id"_s, s.id}, {u"number"_s, number},
                {u"title"_s, s.dueDate + (s.isGracePeriod ? u" ("_s + eleT(u"auto.grace_period"_s) + u')' : QString())},
                {u"subtitle"_s, s.paidAmount > 0 ? eleT(u"auto.deposited_amount"_s, {{u"amount"_s, eleWhole(s.paidAmount)}}) : QString()},
                {u"paid"_s, s.status == u"paid"}, {u"tone"_s, s.status == u"paid" ? u"success"_s : s.status == u"partial" ? u"warning"_s : QString()},
                {u"collectText"_s, eleT(u"auto.collect_amount"_s, {{u"amount"_s, eleWhole(s.remaining())}})},
                {u"remaining"_s, s.remaining()},
                {u"collectTitle"_s, eleT(u"auto.collect_installment_number"_s, {{u"number"_s, s.installmentNumber}})}};
        }
    } else if (m_kind == u"overdue") {
        for (const EleOverdueRow& o : v.value<QList<EleOverdueRow>>()) {
            QString sub = eleT(u"auto.installment_hash_number"_s, {{u"number"_s, o.installmentNumber}}) + u" · "_s
                + eleT(u"auto.date_label"_s, {{u"date"_s, o.dueDate}});
            if (o.area)
                sub += u" · "_s + *o.area;
            QVariantMap row = eleOverdueCells(o, u"auto.customer_installment_number"_s);
            // `id` from the shared cells remains the instalment's own, and `targetId` names the
            // sale it belongs to.
            row.insert(u"targetId"_s, o.saleId);
            row.insert(u"title"_s, o.customerName + u" · "_s + o.productLabel);
            row.insert(u"subtitle"_s, sub);
            m_rows << std::move(row);
        }
    } else if (m_kind == u"eleDashboard") {
        const EleDashboard d = v.value<EleDashboard>();
        // The dashboards fill only the summary, so `rows` stays empty and `count` is 0 even when
        // the figures are there.
        m_summary = eleHubFigures(d.activeSales, d.totalDue, d.monthCollection, d.overdueCount, u"auto.count_unit"_s,
            u"auto.installments_overdue_count"_s);
        m_summary.insert(u"warrantyExpiring"_s, d.warrantyExpiring);
        m_summary.insert(u"warrantyLine"_s, eleT(u"auto.warranty_expiring_this_month"_s, {{u"count"_s, d.warrantyExpiring}}));
    } else if (m_kind == u"emiDashboard") {
        const EmiDashboard d = v.value<EmiDashboard>();
        m_summary = eleHubFigures(d.activeContracts, d.totalOutstanding, d.monthCollected, d.overdueCount,
            u"auto.count_installments_unit"_s, u"auto.installments_past_due_count"_s);
    } else if (m_kind == u"emiContracts") {
        // `remaining` is one instalment where the contract has an instalment amount, otherwise the
        // whole due: 2500 per instalment with 9000 due gives 2500, and an instalment amount of 0
        // gives 9000.
        for (const EmiContract& c : v.value<QList<EmiContract>>())
            m_rows << QVariantMap{{u"id"_s, c.id}, {u"title"_s, c.customerName + u" · "_s + c.itemDescription},
                {u"subtitle"_s, eleT(u"auto.contract_installment_amount"_s, {{u"number"_s, c.contractNumber}, {u"amount"_s, eleWhole(c.emiAmount)}})},
                {u"dueText"_s, eleT(u"auto.due_amount_bdt"_s, {{u"amount"_s, eleWhole(c.totalDue)}})},
                {u"dueTone"_s, eleDueTone(c.totalDue)},
                {u"collectedText"_s, eleT(u"auto.collected_amount_bdt"_s, {{u"amount"_s, eleWhole(c.totalCollected)}})},
                {u"active"_s, c.status == u"active"}, {u"remaining"_s, c.emiAmount > 0 ? c.emiAmount : c.totalDue},
                {u"collectTitle"_s, eleT(u"auto.customer_collection_title"_s, {{u"name"_s, c.customerName}})}};
    } else if (m_kind == u"emiOverdue") {
        for (const EmiOverdueRow& o : v.value<QList<EmiOverdueRow>>()) {
            QVariantMap row = eleOverdueCells(o, u"auto.customer_installment_number_title"_s);
            // The same field as in the sales' overdue list, but holding the contract's id here, so
            // both lists can be read in the same way.
            row.insert(u"targetId"_s, o.contractId);
            row.insert(u"title"_s, o.customerName + u" · "_s + o.itemDescription);
            row.insert(u"subtitle"_s,
                eleT(u"auto.installment_number_due_date"_s, {{u"number"_s, o.installmentNumber}, {u"date"_s, o.dueDate}}));
            m_rows << std::move(row);
        }
    }
    // Emitted last, so whoever reads on the signal finds the rows and the summary from the same
    // pass.
    emit changed();
}

} // namespace brovan
