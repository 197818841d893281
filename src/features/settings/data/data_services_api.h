#pragma once

#include "core/utils/business_day.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QIODevice>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace brovan {

// The online calls of the settings area's data pages (export, audit log, support
// tickets, business-data reset, payment gateways, store setup) and the rules that read
// and write their documents. Nothing here touches the local database.
namespace DataServices {

// ---- export
inline constexpr int exportReceiveTimeoutMs = 20000;
QString exportFileName(const QByteArray& contentDisposition);
// GET "/settings/export", its body written into `saveTo` as it arrives (an export can
// run to hundreds of megabytes); gives the file name as the server named it, not yet
// made safe. The receive time-out is re-armed by every piece that arrives, so a slow but
// steady body is never cut off.
QCoro::Task<QString> downloadExport(QIODevice& saveTo, int receiveTimeoutMs = exportReceiveTimeoutMs);

// ---- audit log
struct AuditEntry {
    std::optional<QString> userName, userEmail;
    QString action, entityType;
    std::optional<QString> description;
    QString time; // display form
    QString userShown() const;
};
QString auditTimeForm(const QJsonValue& createdAt);
// "success", "destructive", "primary" or "muted".
QString auditActionTone(const QString& action);
// Throws JsonFormatError when the answer is neither a list nor an envelope of one.
QList<AuditEntry> auditEntries(const QJsonValue& unwrapped);
QCoro::Task<QList<AuditEntry>> fetchAuditLog();

// ---- support tickets
struct TicketStatusStyle {
    QString label; // a translation key, or the status as received
    QString colour; // "#2196F3", or "warning", "success", "muted"
};
TicketStatusStyle ticketStatusStyle(const QString& status);
// The translation key of a known type, else the type as received.
QString ticketTypeLabel(const QString& type);
// "dd-MM-yyyy" of the day in the zone, by default the company's (as every day the
// program shows), not the computer's.
QString ticketDateForm(const QJsonValue& v, const QTimeZone& zone = BusinessDay::zone());
QList<QJsonObject> ticketsFrom(const QJsonValue& unwrapped);

// ---- business-data reset
bool resetConfirmMatches(const QString& typed, const QString& tenantSlug);
QString resetTotalRows(const QJsonValue& body);

// ---- payment gateways
struct PaymentGatewayForm {
    bool sslEnabled = false, sslSandbox = true, hasStorePasswd = false;
    QString storeId, storePasswd;
    bool bkashEnabled = false, bkashSandbox = true, hasAppSecret = false, hasPassword = false;
    QString appKey, appSecret, username, password;
    bool nagadEnabled = false, nagadSandbox = true, hasMerchantKey = false;
    QString merchantId, merchantKey, pgPublicKey;
};
// Fills the flags and plain texts from the document (secrets are never read back);
// throws JsonFormatError on a member of the wrong kind, leaving `form` untouched.
void readPaymentSettings(const QJsonValue& unwrapped, PaymentGatewayForm& form);
// The PATCH body: every gateway, its plain values trimmed, a secret only when typed.
QJsonObject paymentSettingsBody(const PaymentGatewayForm& form);

// ---- store setup
struct DeliveryArea {
    QString name, charge; // both as the fields hold them
};
struct StoreSetupForm {
    QString name, slug, description, logoUrl, bannerUrl, phone, email, address, notifyPhone;
    QString primaryColor = QStringLiteral("#3b82f6");
    bool codEnabled = true, onlinePaymentEnabled = false, isActive = false;
    QList<DeliveryArea> areas;
};
QList<DeliveryArea> defaultDeliveryAreas();
QString chargeText(double charge);
// Fills the form from the record; a null record gives the defaults with the default
// areas. Throws JsonFormatError on a member of the wrong kind.
void readStoreRecord(const QJsonValue& unwrapped, StoreSetupForm& form);
bool slugValid(const QString& slug);
// The charges typed into the rows, read through the shared number reader; the first
// row whose charge is no number or negative is named by its index.
std::optional<int> badChargeRow(const StoreSetupForm& form);
QJsonObject storeRecordBody(const StoreSetupForm& form);

} // namespace DataServices

} // namespace brovan
