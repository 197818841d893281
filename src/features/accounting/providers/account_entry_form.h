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
    // How these forms save a new record once their own fields passed: the typed amount
    // must be above zero and the user hold `permission`; then `write(amount)` is sent,
    // its success worded by `successKey`, the sync asked to send it now, and the page
    // closes with `saved(true)`. A failure ("auto.save_failed") keeps what was typed.
    template <class Write>
    QCoro::Task<bool> saveWithAmount(QString permission, QString successKey, Write write)
    {
        const std::optional<double> amount = positiveAmount();
        if (!amount)
            co_return false;
        if (refuseWithout(permission))
            co_return false;
        co_return co_await runWrite([write = std::move(write), amount = *amount]() mutable { return write(amount); },
            {.success = t(successKey), .syncNow = true, .failureKey = QStringLiteral("auto.save_failed"),
                .saved = QVariant(true)});
    }

    QString m_amount;
};

// A form that records an amount against accounts the server knows, on a day the user
// picks. The pickers follow their live queries (`accountsChanged`); the day starts as
// the moment the form opened and may be set up to the shop's next day (`choiceChanged`).
// The chosen accounts are local ids, which name other accounts (or none) in another
// company's file, or in this one emptied and pulled again: when the database changes
// the form lets them go (`dropChoices`, then `choiceChanged`), so no press books the
// record between whatever accounts carry those ids there.
class AccountEntryFormController : public AmountFormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QDateTime latestDate READ latestDate CONSTANT)
public:
    explicit AccountEntryFormController(QObject* parent = nullptr);
    // The picker's last day: the shop's day after the one the form opened on. The calendar
    // reads the machine's date of what it is given, so it gets that day as a picked one.
    QDateTime latestDate() const;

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
    // The day the calendar marks: the shop's day of the one chosen, as a picked one. Until
    // a day is picked the form holds the moment it opened, whose date on the machine may
    // be the shop's yesterday or tomorrow while the field's text shows the shop's today.
    QDateTime dayOnPage() const;
    // Empties the chosen accounts.
    virtual void dropChoices() = 0;

    QDateTime m_opened;
    QDateTime m_date;
};

} // namespace brovan
