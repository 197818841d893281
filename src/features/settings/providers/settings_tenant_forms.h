#pragma once

#include "core/ui/held_server_value.h"
#include "features/settings/providers/settings_page_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace brovan {

class RemoteValue;

// A settings page over the tenant document, held across a change of company: whether
// its first read still runs (a failed one has ended too: its failure shows instead),
// that failure, and whether the page can show the document. `documentChanged` follows
// the document as the page takes it.
class TenantDocumentPage : public SettingsPageController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY documentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY documentChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY documentChanged)
public:
    bool loading() const;
    virtual QString loadError() const;
    virtual bool ready() const = 0;

signals:
    void documentChanged();

protected:
    explicit TenantDocumentPage(QObject* parent);
    // The first read failed: no document came before the failure.
    bool failedFirst() const;

    HeldServerValue m_document;
};

// The frame of the online settings forms (company, regional, tax, transaction): it
// watches the tenant document, fills the form once from its first arrival (later
// arrivals leave what the user holds), marks dirty on every change until a save
// succeeds, and saves by PATCH "/settings" with exactly the form's own keys. A save
// needs "settings.manage", checked here as well as in the page; a holder of
// "settings.view" alone sees the page read-only.
class TenantSettingsForm : public TenantDocumentPage {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loaded READ loaded NOTIFY documentChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY dirtyChanged)
    Q_PROPERTY(bool saving READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    // Why the last save was refused, by field key, shown under each field.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY valuesChanged)
public:
    explicit TenantSettingsForm(QObject* parent = nullptr);

    bool ready() const override { return m_loaded; }
    bool loaded() const { return m_loaded; }
    bool dirty() const { return m_dirty; }
    QVariantMap values() const { return m_values; }
    QVariantMap errors() const { return m_errors; }

    // Sets one held value and marks the form dirty (also when it equals the old one).
    Q_INVOKABLE void set(const QString& key, const QVariant& value);
    Q_INVOKABLE void save() { saveAsync(); }
    QCoro::Task<bool> saveAsync();
    // What the save sends now.
    virtual QJsonObject body() const = 0;

signals:
    void dirtyChanged();
    void valuesChanged();

protected:
    virtual void loadFrom(const QJsonObject& document) = 0;
    // The values a save refuses, by field key with the reason; nothing is sent while any is.
    virtual QVariantMap check() const { return {}; }
    virtual QString savedKey() const { return QStringLiteral("auto.settings_saved"); }
    // What a successful PATCH of `sent` changes beyond the form. It is built before the
    // request goes out and holds no pointer to the form, so it runs also when the page
    // (and with it this form) has closed while the request was on its way.
    virtual std::function<void()> savedEffect(const QJsonObject&) const { return {}; }
    void markDirty();
    QVariantMap m_values;

private:
    void take();
    QVariantMap m_errors;
    QPointer<RemoteValue> m_filledFrom;
    bool m_loaded = false;
    bool m_dirty = false;
};

// Name, kind, what the business sells, trade type, contact details, legal numbers.
class CompanySettingsController : public TenantSettingsForm {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit CompanySettingsController(QObject* parent = nullptr);
    QJsonObject body() const override;

protected:
    void loadFrom(const QJsonObject& document) override;
    QVariantMap check() const override;
};

// Currency, number format, date and time formats, time zone, fiscal year start.
class RegionalSettingsController : public TenantSettingsForm {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit RegionalSettingsController(QObject* parent = nullptr);
    QJsonObject body() const override;

protected:
    void loadFrom(const QJsonObject& document) override;
    QString savedKey() const override { return QStringLiteral("auto.regional_settings_saved"); }
    // The money format follows at once: whole numbers for 0 decimals, else two.
    std::function<void()> savedEffect(const QJsonObject& sent) const override;
};

// Tax switch, VAT registration, default rate (held as a number; the field's text is
// read on every change and an unreadable text keeps the held rate), BIN, prices with VAT.
class TaxSettingsController : public TenantSettingsForm {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit TaxSettingsController(QObject* parent = nullptr);
    QJsonObject body() const override;
    Q_INVOKABLE void setRateText(const QString& text);

protected:
    void loadFrom(const QJsonObject& document) override;
    QVariantMap check() const override;
    QString savedKey() const override { return QStringLiteral("auto.tax_settings_saved"); }
};

// The "transactionSettings" group, always sent whole; "customDate" only in the
// fixed-date mode, null otherwise (the picked date stays held for the visit).
class TransactionSettingsController : public TenantSettingsForm {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit TransactionSettingsController(QObject* parent = nullptr);
    QJsonObject body() const override;
    // The picker's first date: the held date when it reads, else today.
    QDate pickerStart() const;
    // That day as the calendar controls carry a day, the machine's midnight of its date: a
    // date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_INVOKABLE QDateTime pickerStartValue() const;
    Q_INVOKABLE void pickDate(const QDate& date);

protected:
    void loadFrom(const QJsonObject& document) override;
};

// The pages that send each change at once (reward points, custom fields, notifications):
// the document as the server has it, and one PATCH per change with only its keys.
class TenantSettingsPatchController : public TenantDocumentPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap document READ document NOTIFY documentChanged)
    Q_PROPERTY(bool saving READ busy NOTIFY busyChanged)
    // The snack bar after a save that went through ("" shows none).
    Q_PROPERTY(QString successKey MEMBER m_successKey NOTIFY successKeyChanged)
public:
    explicit TenantSettingsPatchController(QObject* parent = nullptr);

    // "auto.internet_required_settings" for a request failure, the failure's own text otherwise.
    QString loadError() const override;
    bool ready() const override { return m_document->hasValue(); }
    QVariantMap document() const;

    // The custom-field list of a key, objects only.
    Q_INVOKABLE QVariantList fieldsOf(const QString& key) const;
    Q_INVOKABLE void send(const QVariantMap& partial) { sendAsync(QJsonObject::fromVariantMap(partial)); }
    QCoro::Task<bool> sendAsync(QJsonObject partial);
    Q_INVOKABLE void retry();

signals:
    void successKeyChanged();

private:
    QJsonObject shown() const;
    void documentMoved();

    QString m_successKey;
    int m_running = 0; // number edits are not held back, so saves may overlap
    // What the server took from this page since the document was last read, shown over
    // it until the read after it is back: a custom-field list goes whole with each
    // change, and one built on the document of before the last change would send that
    // change back out.
    QJsonObject m_sent;
    QPointer<RemoteValue> m_sentOver;
};

} // namespace brovan
