#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"
#include "core/utils/business_day.h"
#include "features/settings/data/data_import_api.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The data import page: four cards (products, contacts, opening balances, the accounting
// program's XML), each with its own busy flag, result and error. An upload needs
// "settings.manage"; after the product, contact and XML imports a forced sync brings
// what the server made.
class DataImportController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap cards READ cards NOTIFY stateChanged)
    Q_PROPERTY(QString asOfDate READ asOfDateText NOTIFY stateChanged)
    // The day as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime asOfDateValue READ asOfDateValue NOTIFY stateChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY stateChanged)
public:
    explicit DataImportController(QObject* parent = nullptr);
    static constexpr int kFailuresShown = 10;

    QVariantMap cards() const;
    QDate asOfDate() const { return m_asOf; }
    QString asOfDateText() const { return m_asOf.toString(u"yyyy-MM-dd"); }
    QDateTime asOfDateValue() const { return BusinessDay::pickerValue(m_asOf); }
    bool canManage() const;
    Q_INVOKABLE void setAsOfDate(const QDate& date);

    // card: "products", "contacts", "opening", "tally".
    Q_INVOKABLE void pickAndImport(const QString& card);
    Q_INVOKABLE void downloadTemplate(const QString& card);
    QCoro::Task<void> pickAndImportAsync(QString card);
    QCoro::Task<void> importPath(QString card, QString path);
    QCoro::Task<void> downloadTemplateAsync(QString card);

    // The fixed template of the opening balances (52 characters, LF, no BOM).
    static QByteArray openingBalanceTemplate();

signals:
    void stateChanged();

private:
    struct Card {
        bool busy = false, templateBusy = false;
        QString error;
        std::optional<ImportOutcome> outcome;
        std::optional<OpeningBalanceOutcome> opening;
        std::optional<TallyImportOutcome> tally;
    };
    QVariantMap cardMap(const QString& key, const Card& c) const;
    QDate m_asOf;
    QMap<QString, Card> m_cards;
};

// The export page: the server's file of every business record, saved byte for byte
// under the name it gives (made safe for the file system).
class ExportDataController : public FormController {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ExportDataController(QObject* parent = nullptr) : FormController(parent) { }
    Q_INVOKABLE void download();
    // Gives the saved path, or empty when cancelled or failed (the snack bar tells).
    QCoro::Task<QString> downloadAsync(int receiveTimeoutMs = 20000);

private:
    QCoro::Task<QString> exportJob(int receiveTimeoutMs);
    QString m_lastSaved;
};

// The audit log page: up to 100 entries, loaded on opening and on retry.
class AuditLogController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY stateChanged)
public:
    explicit AuditLogController(QObject* parent = nullptr);
    bool loading() const { return m_load.loading; }
    bool loaded() const { return m_loaded; }
    QString loadError() const { return m_load.error; }
    QVariantList entries() const { return m_entries; }
    Q_INVOKABLE void reload();
    QCoro::Task<void> load();

signals:
    void stateChanged();

private:
    LoadSlot m_load;
    bool m_loaded = false;
    bool m_loadStarted = false; // the opening load is queued; a caller may start one first
    QVariantList m_entries;
};

// The support tickets page: the list, and the form of a new ticket.
class SupportTicketsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY stateChanged)
    Q_PROPERTY(QVariantList tickets READ tickets NOTIFY stateChanged)
    Q_PROPERTY(QString type MEMBER m_type NOTIFY stateChanged)
    Q_PROPERTY(bool formShown MEMBER m_formShown NOTIFY stateChanged)
public:
    explicit SupportTicketsController(QObject* parent = nullptr);
    bool loading() const { return m_load.loading; }
    bool loadFailed() const { return !m_load.error.isEmpty(); }
    QVariantList tickets() const;
    Q_INVOKABLE void reload();
    Q_INVOKABLE void submit(const QString& subject, const QString& details);
    QCoro::Task<void> load();
    // True when the ticket was sent (the page then empties its fields).
    QCoro::Task<bool> submitAsync(QString subject, QString details);
    static QVariantMap ticketView(const QJsonObject& t);

signals:
    void stateChanged();
    void submitted();

private:
    LoadSlot m_load;
    bool m_loadStarted = false;
    QList<QJsonObject> m_tickets;
    QString m_type = QStringLiteral("general");
    bool m_formShown = false;
};

// The business-data reset: the tenant slug typed to confirm, then a dialog. Needs
// "settings.manage"; refused while this device holds rows not yet sent (they would be
// pushed into the emptied company). After a success a forced sync takes the server's
// reset signal, which empties this device's database too.
class BusinessDataResetController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tenantSlug READ tenantSlug NOTIFY stateChanged)
    Q_PROPERTY(bool resetDone READ resetDone NOTIFY stateChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY stateChanged)
public:
    explicit BusinessDataResetController(QObject* parent = nullptr);
    QString tenantSlug() const;
    bool resetDone() const { return m_done; }
    bool canManage() const;
    Q_INVOKABLE bool matches(const QString& typed) const;
    // Called after the dialog was confirmed.
    Q_INVOKABLE void reset(const QString& typed);
    QCoro::Task<bool> resetAsync(QString typed);

signals:
    void stateChanged();
    void cleared();

private:
    bool m_done = false;
};

} // namespace brovan
