#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace brovan {

class LiveQueryBase;
class RestaurantSettleApi;

// The settle sheet: the bill with the typed discount, up to seven payment lines, the
// remaining or change, the customer who owes a short rest, and the settlement itself.
// A settlement in doubt (its answer lost, or the local update failed after the server
// settled) can only be sent again as it went, with its client request id: while it is,
// the sheet shows its tender, discount and customer, and refuses changes to them.
class SettleSheetController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap quote READ quote WRITE setQuote NOTIFY changed)
    Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY changed)
    Q_PROPERTY(QVariantList legs READ legs NOTIFY changed)
    Q_PROPERTY(QStringList methods READ methods CONSTANT)
    Q_PROPERTY(double subtotal READ subtotal NOTIFY changed)
    Q_PROPERTY(double clampedDiscount READ clampedDiscount NOTIFY changed)
    Q_PROPERTY(double serviceCharge READ serviceCharge NOTIFY changed)
    Q_PROPERTY(double deliveryCharge READ deliveryCharge NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(bool rateKnown READ rateKnown NOTIFY changed)
    Q_PROPERTY(double remaining READ remaining NOTIFY changed)
    Q_PROPERTY(double change READ change NOTIFY changed)
    Q_PROPERTY(bool isShort READ isShort NOTIFY changed)
    Q_PROPERTY(QString contactId READ contactId NOTIFY changed)
    Q_PROPERTY(QVariantList contacts READ contacts NOTIFY contactsChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString sheetError READ sheetError NOTIFY changed)
public:
    explicit SettleSheetController(QObject* parent = nullptr);
    ~SettleSheetController() override;

    // {orderId, orderRemoteId, subtotal, discount, deliveryCharge, orderType, rate, rateKnown}
    QVariantMap quote() const { return m_quoteMap; }
    void setQuote(const QVariantMap& quote);
    QString discountText() const { return m_discountText; }
    void setDiscountText(const QString& text);
    QVariantList legs() const;
    static QStringList methods();
    double subtotal() const;
    double clampedDiscount() const;
    double serviceCharge() const;
    double deliveryCharge() const;
    double total() const;
    bool rateKnown() const;
    double tendered() const;
    double remaining() const;
    double change() const;
    bool isShort() const { return remaining() > 0; }
    QString contactId() const { return m_contactId; }
    QVariantList contacts() const;
    bool pending() const;
    QString sheetError() const { return m_error.text(); }

    Q_INVOKABLE void setLegMethod(int index, const QString& method);
    Q_INVOKABLE void setLegAmount(int index, const QString& text);
    Q_INVOKABLE void addLeg();
    Q_INVOKABLE void removeLeg(int index);
    Q_INVOKABLE void chooseContact(const QString& remoteId);
    Q_INVOKABLE void confirm();
    QCoro::Task<bool> confirmAsync();
    // For the screenshots and tests: the error box as a failure would fill it.
    Q_INVOKABLE void showSheetError(const QString& text);

    // "880" for a whole amount, "880.50" otherwise.
    static QString editable(double amount);
    // The settlement call; tests put a stand-in's api here.
    void setApiFactory(std::function<std::shared_ptr<class RestaurantSettleApi>()> factory);

signals:
    void changed();
    void contactsChanged();
    void settled(const QVariantMap& result);

private:
    struct Leg {
        QString method;
        QString amountText;
    };
    double typedDiscount() const;
    double legAmount(const Leg& l) const;
    void invalidate();
    // Puts the settlement in doubt on the sheet, when one is held; false when none is.
    bool showHeld();
    // The error box: kept as what happened (a key, a typed figure's refusal, the
    // settlement's failure) and worded when read.
    void setSheetError(LoadError error);
    void showSheetKey(const QString& key);
    void showSheetWords(std::function<QString()> words);
    void clearSheetError();
    QVariantMap m_quoteMap;
    QString m_discountText;
    std::vector<Leg> m_legs;
    QString m_contactId;
    LoadError m_error; // worded when read
    LanguageFollow m_errorLanguage; // `changed` on a switch while the error shows
    LiveQueryBase* m_contacts = nullptr;
    std::function<std::shared_ptr<RestaurantSettleApi>()> m_apiFactory;
};

} // namespace brovan
