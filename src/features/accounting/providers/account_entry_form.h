#pragma once

#include "core/database/live_query.h"
#include "core/ui/form_controller.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// A form that records a typed amount, which must be above zero; the typed fields tell
// `inputChanged`.
class AmountFormController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString amount MEMBER m_amount NOTIFY inputChanged)
public:
    using FormController::FormController;

signals:
    void inputChanged();

protected:
    // The typed amount (the shared parser) when it is above zero; otherwise the form
    // shows why it is refused and there is none.
    std::optional<double> positiveAmount();

    QString m_amount;
};

// A form that records an amount against accounts the server knows, on a day the user
// picks. The pickers follow their live queries (`accountsChanged`); the day starts as
// the moment the form opened and may be set up to one day after it (`choiceChanged`).
class AccountEntryFormController : public AmountFormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QDateTime latestDate READ latestDate CONSTANT)
public:
    explicit AccountEntryFormController(QObject* parent = nullptr);
    // The picker's last day: one day after the form opened.
    QDateTime latestDate() const { return m_opened.addSecs(86400); }

signals:
    void accountsChanged();
    void choiceChanged();

protected:
    // A picker over `live`: its rows and its read error both tell `accountsChanged`.
    void watchAccounts(LiveQueryBase* live);
    // The picker's first answer is still awaited.
    static bool pickerLoading(const LiveQueryBase* live) { return !live->isReady() && live->error().isEmpty(); }
    // A picked day stands for its local midnight; an invalid one changes nothing.
    void pickDay(const QDateTime& day);

    QDateTime m_opened;
    QDateTime m_date;
};

} // namespace brovan
