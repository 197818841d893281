#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace brovan {

// ---- IMEI and warranty rules (pure) ----

enum class ImeiCheck { Empty, Valid, WrongLength, BadCheckDigit };

namespace ElectronicsRules {
// The text without whitespace, "-" and "/", wherever they stand; letters stay.
QString normalizeImei(const QString& text);
// The Luhn check over ASCII digits only; an empty text or any other character fails.
bool luhnValid(const QString& digits);
ImeiCheck checkImei(const std::optional<QString>& text);
// Empty and valid pass; a warning never blocks a save by itself.
bool imeiLooksOk(const std::optional<QString>& text);
// The translated warning of a wrong length or a bad check digit, empty otherwise.
QString imeiWarningText(const QString& text);
// The translation key of a serial's stock status, or the raw status when unknown.
QString serialStatusLabel(const QString& status);
// The tone of a serial status: "success", "warning" or "muted".
QString serialStatusTone(const QString& status);
QString serviceStatusLabel(const QString& status);
QString serviceStatusTone(const QString& status);
// The five job statuses in the order of the chips.
QStringList serviceStatuses();
} // namespace ElectronicsRules

// Whether a unit is in warranty on a day, counted in whole calendar days from `today`
// to the end date (0 on the last day, negative once it has ended).
struct WarrantyStatus {
    std::optional<bool> inWarranty;
    std::optional<int> days;

    static WarrantyStatus of(const std::optional<QString>& end, QDate today);
    // The badge as {label, tone}: no information (muted), in warranty with more than 30
    // days left (success), 30 or fewer (warning), ended (destructive, days since).
    QVariantMap badge() const;
};

// ---- serial stock ----

struct EleSerial {
    QString id;
    QString serialNumber;
    std::optional<QString> imei;
    QString status;
    std::optional<QString> saleId;
    std::optional<QString> warrantyStart;
    std::optional<QString> warrantyEnd;
    std::optional<QString> purchaseRef;
    QString productId;
    QString productLabel;
    std::optional<QString> notes;

    static EleSerial fromJson(const QJsonObject& row);
    // The search of the list: serial number, IMEI without separators or product label
    // contain the needle, ignoring case; an empty needle matches every unit.
    bool matches(const QString& q) const;
    // Serial number equal ignoring case, or IMEI equal once separators are removed.
    bool exactlyMatches(const QString& q) const;
    WarrantyStatus warranty(QDate today) const { return WarrantyStatus::of(warrantyEnd, today); }
};

struct EleProduct {
    QString id;
    QString brand;
    QString model;
    std::optional<QString> variant;
    bool isActive = true;

    static EleProduct fromJson(const QJsonObject& row);
    QString label() const;
};

struct EleSerialInput {
    QString serialNumber;
    std::optional<QString> imei;

    QJsonObject toJson() const;
    bool operator==(const EleSerialInput&) const = default;
};

// Pasted text as units: one a line (CR LF like LF), parts split at ",", ";" and tab;
// one part is the serial number, and the IMEI too when it is 15 digits once separators
// are removed; two or more parts are serial number and IMEI.
QList<EleSerialInput> parseBulkSerials(const QString& text);

// What stops a batch before it is sent, first rule first: the translation key and the
// value it names (empty when it names none); none when the batch may go.
struct BatchRefusal {
    QString key;
    QString value;
};
// The list is refused when it is empty, or names a serial number twice, or one IMEI
// twice (compared after normalizeImei), or an IMEI of a unit already held (`held`).
std::optional<BatchRefusal> refuseBatch(const QList<EleSerialInput>& inputs, const QList<EleSerial>& held = {});
// How many inputs carry an IMEI with a warning.
int imeiWarningCount(const QList<EleSerialInput>& inputs);

// ---- service jobs and the unit look-up ----

struct EleServiceJob {
    QString id;
    QString jobNumber;
    std::optional<QString> productLabel;
    QString issue;
    QString status;
    bool isWarranty = false;
    double charge = 0;
    std::optional<QString> receivedDate;
    std::optional<QString> deliveredDate;
    std::optional<QString> technician;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;

    static EleServiceJob fromJson(const QJsonObject& row);
};

struct EleWarrantyLookup {
    EleSerial unit;
    std::optional<QJsonObject> sale;

    // The sale's value under the key, trimmed; none without a sale, for a missing, null
    // or blank value.
    std::optional<QString> saleValue(const QString& key) const;
    // The first of the keys that gives a value.
    std::optional<QString> saleValue(const QString& key, const QString& orKey) const;
};

struct EleWarrantyRow {
    QString id;
    QString serialNumber;
    std::optional<QString> warrantyEnd;
    std::optional<QString> saleId;
    QString productLabel;
    std::optional<QString> saleNumber;
    QString customerName;
    std::optional<QString> customerPhone;

    static EleWarrantyRow fromJson(const QJsonObject& row);
};

// ---- instalment sales ----

// The running figures of an instalment sale or an EMI contract: what was collected, what
// is still owed and the monthly amount.
struct EleRunningTotals {
    double totalCollected = 0;
    double totalDue = 0;
    double emiAmount = 0;

    void readTotals(const QJsonObject& row);
};

// One instalment of a schedule, as a sale's schedule and both overdue lists carry it.
struct EleInstalment {
    QString id;
    qint64 installmentNumber = 0;
    QString dueDate;
    double amount = 0;
    double paidAmount = 0;

    void readInstalment(const QJsonObject& row);
    double remaining() const { return amount - paidAmount; }
};

struct EleSale : EleRunningTotals {
    QString id;
    QString saleNumber;
    QString saleDate;
    QString paymentType;
    qint64 durationMonths = 0;
    QString customerName;
    QString productLabel;

    static EleSale fromJson(const QJsonObject& row);
    bool isInstallment() const { return paymentType == QStringLiteral("installment"); }
};

struct EleSchedule : EleInstalment {
    QString status;
    bool isGracePeriod = false;

    static EleSchedule fromJson(const QJsonObject& row);
};

struct EleSaleDetail {
    QJsonObject sale;
    QList<EleSchedule> schedule;

    // A reply that is not an object gives an empty detail; "schedules" of another kind
    // than a list fails.
    static EleSaleDetail fromJson(const QJsonValue& v);
    // The value's text form, "—" when absent or null.
    QString textOr(const QString& key) const;
    // The value's text form as a decimal number; absent, null or not a number give 0.
    double numberOf(const QString& key) const;
};

// An instalment past its day and who owes it, as both overdue lists carry it.
struct EleOverdueInstalment : EleInstalment {
    QString customerName;
    std::optional<QString> customerPhone;
};

struct EleOverdueRow : EleOverdueInstalment {
    QString saleId;
    QString productLabel;
    std::optional<QString> area;

    static EleOverdueRow fromJson(const QJsonObject& row);
};

struct EleDashboard {
    qint64 activeSales = 0;
    double totalDue = 0;
    double monthCollection = 0;
    qint64 overdueCount = 0;
    qint64 warrantyExpiring = 0;

    static EleDashboard fromJson(const QJsonValue& v);
};

// ---- EMI contracts ----

struct EmiDashboard {
    qint64 activeContracts = 0;
    double totalOutstanding = 0;
    qint64 overdueCount = 0;
    double monthCollected = 0;

    static EmiDashboard fromJson(const QJsonValue& v);
};

struct EmiContract : EleRunningTotals {
    QString id;
    QString contractNumber;
    QString customerName;
    QString itemDescription;
    QString status;

    static EmiContract fromJson(const QJsonObject& row);
};

struct EmiOverdueRow : EleOverdueInstalment {
    QString contractId;
    QString itemDescription;

    static EmiOverdueRow fromJson(const QJsonObject& row);
};

} // namespace brovan

Q_DECLARE_METATYPE(QList<brovan::EleSerial>)
Q_DECLARE_METATYPE(QList<brovan::EleProduct>)
Q_DECLARE_METATYPE(QList<brovan::EleServiceJob>)
Q_DECLARE_METATYPE(QList<brovan::EleWarrantyRow>)
Q_DECLARE_METATYPE(QList<brovan::EleSale>)
Q_DECLARE_METATYPE(brovan::EleSaleDetail)
Q_DECLARE_METATYPE(QList<brovan::EleOverdueRow>)
Q_DECLARE_METATYPE(brovan::EleDashboard)
Q_DECLARE_METATYPE(brovan::EmiDashboard)
Q_DECLARE_METATYPE(QList<brovan::EmiContract>)
Q_DECLARE_METATYPE(QList<brovan::EmiOverdueRow>)
