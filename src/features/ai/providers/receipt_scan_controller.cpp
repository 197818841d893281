#include "features/ai/providers/receipt_scan_controller.h"

#include "core/access/access_control_provider.h"
#include "core/attachments/attachments_api.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/ai/data/quick_entry_repository.h"
#include "features/ai/domain/ai_text.h"
#include "platform/connectivity.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QUrl>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace receipt_scan_controller {

const QString kReceiptManage = u"accounting.expense.manage"_s;

} // namespace receipt_scan_controller

using namespace receipt_scan_controller;

ReceiptDraft ReceiptDraft::fromJson(const QJsonObject& o)
{
    ReceiptDraft d;
    d.vendor = coerceStr(o.value(u"vendor"_s));
    d.date = coerceStr(o.value(u"date"_s));
    d.subtotal = coerceNum(o.value(u"subtotal"_s));
    d.vat = coerceNum(o.value(u"vat"_s));
    d.total = coerceNum(o.value(u"total"_s));
    d.suggestedCategory = coerceStr(o.value(u"suggestedCategory"_s));
    const QJsonValue items = o.value(u"lineItems"_s);
    if (!items.isNull() && !items.isUndefined() && !items.isArray())
        throw AiException(aiText(u"auto.receipt_could_not_be_read"_s));
    for (const QJsonValue& v : items.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject item = v.toObject();
        d.lineItems << coerceStr(item.value(u"description"_s)).value_or(QString()) + u" — "_s
                + Fmt::moneyWhole(coerceNum(item.value(u"amount"_s)));
    }
    return d;
}

QString ReceiptReader::mediaTypeOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    if (ext == u"png")
        return u"image/png"_s;
    if (ext == u"webp")
        return u"image/webp"_s;
    return u"image/jpeg"_s;
}

QJsonObject ReceiptReader::mapOf(const QJsonValue& unwrapped)
{
    if (!unwrapped.isObject())
        throw AiException(aiText(u"auto.receipt_could_not_be_read"_s));
    const QJsonObject o = unwrapped.toObject();
    const QJsonValue inner = o.value(u"data"_s);
    return inner.isObject() ? inner.toObject() : o;
}

QCoro::Task<ReceiptDraft> ReceiptReader::read(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AiException(aiText(u"auto.receipt_file_unreadable"_s, {{u"error"_s, file.errorString()}}));
    const QByteArray bytes = file.readAll();
    file.close();
    const QJsonObject body{{u"image"_s, QString::fromLatin1(bytes.toBase64())}, {u"mediaType"_s, mediaTypeOf(path)}};
    QJsonValue unwrapped;
    try {
        const ApiResponse r = co_await ApiClient::instance().postData(u"/ai/receipt-ocr"_s, body);
        unwrapped = ApiClient::unwrap(r);
    } catch (...) {
        throw AiException::from(std::current_exception());
    }
    co_return ReceiptDraft::fromJson(mapOf(unwrapped));
}

ReceiptScanController::ReceiptScanController(QObject* parent) : ExpenseFormController(parent)
{
    connect(ExpenseProviders::expensesStreamProvider(), &LiveQueryBase::changed, this,
        &ReceiptScanController::attachChanged);
    connect(&Platform::connectivity(), &Connectivity::onlineChanged, this, &ReceiptScanController::attachChanged);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &ReceiptScanController::attachChanged);
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &ReceiptScanController::attachChanged);
}

QString ReceiptScanController::imageUrl() const
{
    return m_image.isEmpty() ? QString() : QUrl::fromLocalFile(m_image).toString();
}

QString ReceiptScanController::suggestedCategory() const
{
    return m_draft ? m_draft->suggestedCategory.value_or(QString()) : QString();
}

QString ReceiptScanController::lineItemsText() const
{
    return m_draft ? QStringList(m_draft->lineItems.mid(0, 4)).join(u" · "_s) : QString();
}

QString ReceiptScanController::vatText() const
{
    return m_draft && m_draft->vat > 0 ? aiWhole(m_draft->vat) : QString();
}

QString ReceiptScanController::receiptDateText() const
{
    return m_date.isValid() ? Fmt::date(m_date) : QString();
}

QDateTime ReceiptScanController::earliestDate() const
{
    return QDate(2024, 1, 1).startOfDay();
}

QDateTime ReceiptScanController::pickerStart() const
{
    // A receipt dated outside the range opens the picker at its nearer end. The calendar
    // reads the machine's date of the value, so a moment (a receipt's time) opens it as
    // the shop's day of that moment, as a picked day. Both ends are compared as days: the
    // shop's last evening before the earliest day is already that day on a machine east
    // of the shop.
    const QDateTime latest = BusinessDay::pickerValue(BusinessDay::dayOf(Platform::clock().now()));
    const QDate day = BusinessDay::dayOf(m_date);
    if (!day.isValid() || day < earliestDate().date())
        return earliestDate();
    if (day > latest.date())
        return latest;
    return BusinessDay::pickerValue(day);
}

QString ReceiptScanController::savedAmountText() const
{
    return aiWhole(m_savedAmount);
}

QString ReceiptScanController::savedRemoteId() const
{
    auto* live = ExpenseProviders::expensesStreamProvider();
    if (m_savedId <= 0 || !m_savedIn.holds(m_savedId) || !live->isReady())
        return {};
    for (const Expense& e : live->value())
        if (e.id == m_savedId)
            return e.remoteId.value_or(QString());
    return {};
}

QString ReceiptScanController::attachRow() const
{
    if (m_attached)
        return u"attached"_s;
    if (!AccessControlProvider::instance().can(kReceiptManage) || m_image.isEmpty())
        return u"none"_s;
    if (savedRemoteId().isEmpty())
        return u"after_sync"_s;
    return Platform::connectivity().online() ? u"attach"_s : u"offline"_s;
}

bool ReceiptScanController::online() const
{
    return Platform::connectivity().online();
}

QString ReceiptScanController::prefillAmount(const ReceiptDraft& d)
{
    const double v = d.total > 0 ? d.total : d.subtotal;
    // Halves away from zero, and a figure past the 64-bit integers written out whole.
    return Fmt::fixed(v, 0);
}

std::optional<QDateTime> ReceiptScanController::receiptDate(const QString& text)
{
    const QString t = text.trimmed();
    // A bare date is that date, as a picked day: the date-time parser would take it for
    // a midnight and move it to the day before on a machine west of the shop.
    if (t.size() == 10) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        return day.isValid() ? std::optional(BusinessDay::pickerValue(day)) : std::nullopt;
    }
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(t, Qt::ISODate);
    // A time the reader gives without an offset is the shop's wall time, not the
    // machine's: an evening receipt read on a computer left in UTC keeps its own day.
    if (at.isValid())
        return BusinessDay::fromWallTime(at).toLocalTime();
    return std::nullopt;
}

void ReceiptScanController::pick()
{
    pickAsync();
}

QCoro::Task<void> ReceiptScanController::pickAsync()
{
    if (busy())
        co_return;
    QPointer guard{this};
    std::optional<QString> path;
    std::optional<QString> failure;
    try {
        path = co_await Platform::fileDialogs().openFile(aiText(u"auto.receipt_scan_title"_s),
            {aiText(u"auto.receipt_image_files"_s) + u" (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"_s});
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    if (!guard)
        co_return;
    if (failure) {
        // The one fixed text of the screen.
        m_error = u"ছবি নেওয়া গেল না: "_s + *failure;
        emit scanChanged();
        co_return;
    }
    if (!path || path->isEmpty())
        co_return;
    co_await readPicked(*path);
}

QCoro::Task<void> ReceiptScanController::readPicked(QString path)
{
    QPointer guard{this};
    m_image = path;
    m_draft.reset();
    m_error.clear();
    setBusy(true);
    emit scanChanged();
    std::optional<ReceiptDraft> draft;
    QString failure;
    try {
        draft = co_await ReceiptReader::read(path);
    } catch (const AiException& e) {
        failure = e.message();
    } catch (...) {
        failure = AiException::from(std::current_exception()).message();
    }
    if (!guard)
        co_return;
    if (draft) {
        m_draft = draft;
        m_amount = prefillAmount(*draft);
        m_payee = draft->vendor.value_or(QString());
        if (draft->date)
            m_date = receiptDate(*draft->date).value_or(Platform::clock().now());
        emit inputChanged();
        emit choiceChanged();
    } else {
        m_error = failure;
    }
    setBusy(false);
    emit scanChanged();
}

void ReceiptScanController::record()
{
    recordAsync();
}

QCoro::Task<bool> ReceiptScanController::recordAsync()
{
    if (busy() || saved())
        co_return false;
    const double amount = readTypedNumber(m_amount.trimmed()).value_or(0);
    const auto category = findAccount(m_categories, m_categoryId);
    const auto payment = findAccount(m_payments, m_paymentId);
    if (!(amount > 0) || !category || !payment) {
        showError(aiText(u"auto.enter_amount_category_payment_account"_s));
        co_return false;
    }
    if (refuseWithout(kReceiptManage))
        co_return false;
    std::optional<QString> note;
    if (m_draft)
        note = QStringList(m_draft->lineItems.mid(0, 5)).join(u"; "_s);
    const QString payee = m_payee.trimmed();
    qint64 id = 0;
    // The file the press was made in: a write answered once another company's file is
    // open (or this one reset) names a row of the file left, not the next file's row of
    // the same id, so it is not picked for the photo.
    const ScopeTicket pressed;
    co_return co_await runWrite(
        [&id, category = *category, date = m_date, note, payment = *payment, amount,
            payee = payee.isEmpty() ? std::nullopt : std::optional<QString>(payee)]() -> QCoro::Task<> {
            id = co_await ExpenseProviders::expenseRepositoryProvider().createExpense(category, date, note, payment, amount, payee);
        },
        {.done = [this, &id, &pressed, amount] {
             m_savedId = id;
             if (pressed.holds())
                 m_savedIn.pick(id);
             m_savedAmount = amount;
             emit scanChanged();
             emit attachChanged();
         }});
}

void ReceiptScanController::attachPhoto()
{
    attachPhotoAsync();
}

QCoro::Task<bool> ReceiptScanController::attachPhotoAsync()
{
    const QString remoteId = savedRemoteId();
    if (m_image.isEmpty() || remoteId.isEmpty() || m_progress >= 0 || m_attached)
        co_return false;
    QPointer guard{this};
    // The session the photo goes up in: once it has ended (a sign-out, another sign-in, a
    // switch) the answer is the last company's, and the next session hears nothing of it.
    const SessionTicket session;
    m_progress = 0;
    m_attachError.clear();
    emit attachChanged();
    bool ok = false;
    QString failure;
    try {
        co_await AttachmentsApi::instance().upload(u"expense"_s, remoteId, m_image, u"receipt"_s,
            [guard](qint64 sent, qint64 total) {
                if (guard && total > 0) {
                    guard->m_progress = double(sent) / double(total);
                    emit guard->attachChanged();
                }
            });
        ok = true;
    } catch (const AttachmentException& e) {
        failure = e.message();
    } catch (...) {
        failure = aiText(u"attachments.errors.upload_failed"_s, {{u"error"_s, errorTextOf(std::current_exception())}});
    }
    if (!guard)
        co_return ok;
    if (session) {
        m_attached = ok;
        m_attachError = failure;
    }
    m_progress = -1;
    emit attachChanged();
    co_return ok;
}

void ReceiptScanController::syncNow()
{
    if (m_pushing)
        return;
    m_pushing = true;
    emit attachChanged();
    QPointer guard{this};
    [](QPointer<ReceiptScanController> self) -> QCoro::Task<void> {
        try {
            co_await syncControllerProvider().pushNow();
        } catch (...) {
            // A failed push leaves the row unsent; the line saying so stays.
        }
        if (self) {
            self->m_pushing = false;
            emit self->attachChanged();
        }
    }(guard);
}

} // namespace brovan
