#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The tenders the counter offers, in the order the payment dialog and the counter
// returns list them; the codes go to the server as they stand.
QStringList paymentMethodCodes();
// The translated label of a code, or the code itself when it is not one of ours.
QString paymentMethodLabel(const QString& code);

// The same for the views, as the singleton `PaymentMethods` (stateless).
class PaymentMethodsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PaymentMethods)
    QML_SINGLETON
    Q_PROPERTY(QStringList codes READ codes CONSTANT)
public:
    using QObject::QObject;
    QStringList codes() const { return paymentMethodCodes(); }
    Q_INVOKABLE QString label(const QString& code) const { return paymentMethodLabel(code); }
};

} // namespace brovan
