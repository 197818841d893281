#pragma once

#include "core/database/generated/verticals.g.h"

#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>
#include <vector>

namespace brovan {

// One chosen modifier option as an order item keeps it: copied by value, so renaming or
// repricing the option later leaves items already taken as they were.
struct ModifierSelection {
    QString groupName;
    QString optionName;
    double price = 0;

    QJsonObject toJson() const;
    // Lenient: missing names are empty, a price that is no number is 0.
    static ModifierSelection fromJson(const QJsonObject& o);
    bool operator==(const ModifierSelection&) const = default;
};

// A local modifier group with its options, in option order.
struct ModifierGroupWithOptions {
    RestaurantModifierGroup group;
    std::vector<RestaurantModifierOption> options;
    // Anything but exactly "multiple" picks one option.
    bool isSingleSelect() const { return group.selectionType != QStringLiteral("multiple"); }
};

// The stored modifiers text: compact JSON array, none for an empty selection.
std::optional<QString> encodeModifiers(const std::vector<ModifierSelection>& selections);
// Malformed text never fails: it gives an empty list.
std::vector<ModifierSelection> decodeModifiers(const std::optional<QString>& text);
double modifierAddOn(const std::vector<ModifierSelection>& selections);
// Base plus add-ons, to the paisa with halves away from zero.
double modifierUnitPrice(const std::vector<ModifierSelection>& selections, double basePrice);
double modifierLineTotal(const std::vector<ModifierSelection>& selections, double basePrice, double quantity);

constexpr int maxVoidReasonLength = 200;
bool isValidVoidReason(const QString& reason);
// The trimmed reason; a blank or over-long one throws RestaurantException with the
// user's message.
QString normalizeVoidReason(const QString& reason);

// A refusal of a restaurant operation, carrying the ready user message.
class RestaurantException : public std::exception {
public:
    explicit RestaurantException(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) { }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The settle errors the cashier is told apart.
class OrderNotSyncedException : public std::exception {
public:
    const char* what() const noexcept override { return "the order is not on the server yet"; }
};
class SettleNotConfirmedException : public std::exception {
public:
    const char* what() const noexcept override { return "the server answered without an invoice"; }
};

// The bill arithmetic shown before a settlement. Every figure goes to the paisa
// through the shared rounding (12.5 % of 333 is 41.63; 2.675 is 2.68, not the 2.67 of
// its binary value).
struct SettleQuote {
    double subtotal = 0;
    double discount = 0;
    double deliveryCharge = 0;
    QString orderType;
    std::optional<double> serviceChargeRate;

    double clampedDiscount() const;
    double discountedSubtotal() const;
    // Only a "dine_in" order with a rate above 0 pays service.
    double serviceCharge() const;
    double total() const;
};

struct SettlePaymentLeg {
    QString method;
    double amount = 0;
    QJsonObject toJson() const;
};

struct SettleRequest {
    double discount = 0;
    std::vector<SettlePaymentLeg> legs;
    std::optional<QString> contactId;

    // Legs of at least one paisa, in order.
    std::vector<SettlePaymentLeg> payableLegs() const;
    // The body without its client request id (the money-write keeper adds and keeps it).
    QJsonObject toJson() const;
};

struct SettleResult {
    std::optional<QString> invoiceId;
    double total = 0;
    double change = 0;
    double due = 0;
    QString status;
    bool orderHasTable = false;

    bool isSettled() const { return invoiceId && !invoiceId->isEmpty(); }
    static SettleResult fromJson(const QJsonObject& answer);
};

// Money to the paisa, halves away from zero, after snapping off binary error.
double restaurantRound2(double x);
// "480.00": two decimals, ASCII digits, no grouping.
QString restaurantAmountText(double x);

} // namespace brovan
