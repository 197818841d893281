#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/stream_list_controller.h"
#include "core/utils/business_day.h"
#include "features/accounting/providers/account_entry_form.h"
#include "features/accounting/providers/recurring_invoice_providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantMap>

namespace brovan {

// The recurring bills: every template, active first, with its switch and its delete.
// Viewing takes the menu's keys; a new template and the switch take
// "accounting.invoice.create", a delete "accounting.invoice.delete". A failing switch
// or delete is shown.
// Its rows (row(int)): id, name, subtitle, active, synced.
class RecurringInvoiceListController : public StreamRowsController<RecurringInvoice> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY accessChanged)
public:
    explicit RecurringInvoiceListController(QObject* parent = nullptr);
    bool canCreate() const;
    bool canDelete() const;

    Q_INVOKABLE QVariantMap newTemplateScreen() const;
    Q_INVOKABLE void toggle(qint64 id);
    QCoro::Task<bool> toggleAsync(qint64 id);
    // Deletes the template the dialog opened on (pickForDelete), while that file is still open.
    Q_INVOKABLE void deleteTemplate(qint64 id);
    QCoro::Task<bool> deleteTemplateAsync(qint64 id);

    // The frequency's label ("auto.frequency_…"); another stored text as it is.
    static QString frequencyLabel(const QString& frequency);
    // The frequency, " • " and the amount; for a monthly template " • " and its day.
    static QString subtitle(const RecurringInvoice& row);
};

// The new-template form. Name, customer and a positive amount are required, checked in
// that order; day of month and due days are taken as typed whole numbers (1 and 7 when
// they are none).
class RecurringInvoiceFormController : public AmountFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY inputChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY inputChanged)
    Q_PROPERTY(QString dayOfMonth MEMBER m_dayOfMonth NOTIFY inputChanged)
    Q_PROPERTY(QString dueDays MEMBER m_dueDays NOTIFY inputChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY inputChanged)
    Q_PROPERTY(QString frequency MEMBER m_frequency NOTIFY inputChanged)
    Q_PROPERTY(bool autoSend MEMBER m_autoSend NOTIFY inputChanged)
    Q_PROPERTY(qint64 customerId READ customerId WRITE setCustomerId NOTIFY choiceChanged)
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY choiceChanged)
    Q_PROPERTY(QDateTime endDate READ endDate WRITE setEndDate NOTIFY choiceChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY choiceChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY choiceChanged)
    Q_PROPERTY(QVariantList frequencies READ frequencies CONSTANT)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
public:
    explicit RecurringInvoiceFormController(QObject* parent = nullptr);

    qint64 customerId() const { return m_customerId; }
    void setCustomerId(qint64 id);
    // The shop's day of the start as a picked day: until one is picked the start is the
    // moment the form opened, whose date on the machine may be the shop's yesterday or
    // tomorrow while the field shows the shop's today.
    QDateTime startDate() const { return BusinessDay::pickerValue(BusinessDay::dayOf(m_start)); }
    void setStartDate(const QDateTime& d);
    QDateTime endDate() const { return m_end.value_or(QDateTime()); }
    void setEndDate(const QDateTime& d);
    QString startText() const { return dayText(m_start); }
    QString endText() const { return m_end ? dayText(*m_end) : QStringLiteral("—"); }
    // {code, label} of "daily", "weekly", "monthly", "yearly".
    QVariantList frequencies() const;
    bool canCreate() const;

    Q_INVOKABLE void save();
    QCoro::Task<bool> saveAsync();

    // The day in the shared form (Fmt::date), local time; "—" for none.
    static QString dayText(const QDateTime& at);
    // The trimmed text as a whole number, or the fallback when it is none.
    static int wholeOr(const QString& text, int fallback);

signals:
    void choiceChanged();
    void accessChanged();

private:
    QString m_name;
    QString m_description;
    QString m_dayOfMonth = QStringLiteral("1");
    QString m_dueDays = QStringLiteral("7");
    QString m_notes;
    QString m_frequency = QStringLiteral("monthly");
    bool m_autoSend = false;
    qint64 m_customerId = 0;
    QDateTime m_start;
    std::optional<QDateTime> m_end;
};

} // namespace brovan
