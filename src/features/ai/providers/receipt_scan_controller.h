#pragma once

#include "core/database/picked_row.h"
#include "features/accounting/providers/expense_controllers.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <optional>

namespace brovan {

// What the server's receipt reader made of a photo. Texts are absent when the member is
// missing or null; the three figures are 0 when missing, null or no number; each line
// item is its description, " — " and its amount in whole taka. A "lineItems" member that
// is neither a list nor missing fails the reading (AiException).
struct ReceiptDraft {
    std::optional<QString> vendor;
    std::optional<QString> date;
    double subtotal = 0;
    double vat = 0;
    double total = 0;
    std::optional<QString> suggestedCategory;
    QStringList lineItems;

    static ReceiptDraft fromJson(const QJsonObject& o);
};

// The receipt reader's client.
namespace ReceiptReader {
// "image/png" for ".png", "image/webp" for ".webp", else "image/jpeg" (also without an
// extension): the text after the path's last ".", lower-cased.
QString mediaTypeOf(const QString& path);
// The answer's map: the envelope's "data", and once more when that holds "data" as a map.
// Anything but a map fails with "auto.receipt_could_not_be_read".
QJsonObject mapOf(const QJsonValue& unwrapped);
// Reads the whole file and sends it; fails only with AiException.
QCoro::Task<ReceiptDraft> read(QString path);
} // namespace ReceiptReader

// The receipt scanner: a photo read by the server becomes a prefilled expense form; the
// recorded expense is offered its photo once the push has given it a server id. The
// expense form's accounts, amount, payee and date are this form's too.
class ReceiptScanController : public ExpenseFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY scanChanged)
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY scanChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY scanChanged)
    Q_PROPERTY(QString suggestedCategory READ suggestedCategory NOTIFY scanChanged)
    Q_PROPERTY(QString lineItemsText READ lineItemsText NOTIFY scanChanged)
    Q_PROPERTY(QString vatText READ vatText NOTIFY scanChanged)
    Q_PROPERTY(QString receiptDateText READ receiptDateText NOTIFY choiceChanged)
    Q_PROPERTY(QDateTime earliestDate READ earliestDate CONSTANT)
    Q_PROPERTY(QDateTime pickerStart READ pickerStart NOTIFY choiceChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY scanChanged)
    Q_PROPERTY(QString savedAmountText READ savedAmountText NOTIFY scanChanged)
    Q_PROPERTY(QString savedRemoteId READ savedRemoteId NOTIFY attachChanged)
    Q_PROPERTY(QString attachRow READ attachRow NOTIFY attachChanged)
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY attachChanged)
    Q_PROPERTY(QString attachError READ attachError NOTIFY attachChanged)
    Q_PROPERTY(bool pushing READ pushing NOTIFY attachChanged)
    Q_PROPERTY(bool online READ online NOTIFY attachChanged)
public:
    explicit ReceiptScanController(QObject* parent = nullptr);

    QString imageUrl() const;
    QString imagePath() const { return m_image; }
    bool hasDraft() const { return m_draft.has_value(); }
    const std::optional<ReceiptDraft>& draft() const { return m_draft; }
    QString errorText() const { return m_error; }
    QString suggestedCategory() const;
    QString lineItemsText() const;
    QString vatText() const;
    // The receipt's day in the shared form (Fmt::date); empty while none is set.
    QString receiptDateText() const;
    QDateTime earliestDate() const;
    // The expense date, or the nearer end of the picker's range when it lies outside.
    QDateTime pickerStart() const;
    bool saved() const { return m_savedId > 0; }
    qint64 savedId() const { return m_savedId; }
    QString savedAmountText() const;
    QString savedRemoteId() const;
    // The saved view's attachment row: "attached", "none", "after_sync", "attach", "offline".
    QString attachRow() const;
    // -1 while no upload runs.
    double uploadProgress() const { return m_progress; }
    QString attachError() const { return m_attachError; }
    bool pushing() const { return m_pushing; }
    bool online() const;

    // The view asks the server consent first, then calls these.
    Q_INVOKABLE void pick();
    QCoro::Task<void> pickAsync();
    Q_INVOKABLE void record();
    QCoro::Task<bool> recordAsync();
    Q_INVOKABLE void attachPhoto();
    QCoro::Task<bool> attachPhotoAsync();
    Q_INVOKABLE void syncNow();

    // The amount field's prefill: the total when above 0, else the subtotal, whole,
    // halves away from zero.
    static QString prefillAmount(const ReceiptDraft& d);
    // A receipt's date text as a moment: ISO date, or date and time (the shop's wall time
    // when it carries no offset); none when unreadable.
    static std::optional<QDateTime> receiptDate(const QString& text);

signals:
    void scanChanged();
    void attachChanged();

private:
    QCoro::Task<void> readPicked(QString path);
    QString m_image;
    std::optional<ReceiptDraft> m_draft;
    QString m_error;
    qint64 m_savedId = 0;
    // The file the expense was recorded in: once it is put away the id names another
    // company's expense (or none), and the photo goes onto none.
    PickedRow m_savedIn;
    double m_savedAmount = 0;
    double m_progress = -1;
    bool m_attached = false;
    bool m_pushing = false;
    QString m_attachError;
};

} // namespace brovan
