#pragma once

#include <QCoroTask>

#include "core/database/live_query.h"
#include "features/accounting/data/exchange_rate_api.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The exchange-rate screen: eight fixed currencies, each with its cached rate (the
// latest known to the server, else one known to this device only), a refresh that says
// when it failed (the cached rows stay), and saving a rate online.
class ExchangeRateController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY ratesChanged)
    // {code, name, flag, hasRate, rateText (four decimals, Latin digits: the dialog's
    // text), rateShown (in the interface's digits), deviceOnly, dateText}
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY ratesChanged)
    // {code, name, flag} of the eight currencies, for the add dialog
    Q_PROPERTY(QVariantList currencies READ currencies CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
public:
    explicit ExchangeRateController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool offline() const { return m_offline; }
    bool ready() const { return m_ready; }
    bool saving() const { return m_saving; }
    QVariantList tiles() const;
    static QVariantList currencies();

    // Asks the server for the list again (ignored while one is under way).
    Q_INVOKABLE void refresh();
    // The typed rate checked: empty when it is a number above zero, else the reason.
    Q_INVOKABLE QString rateError(const QString& text) const;
    // Saves the rate of today for the currency; `saved` or `saveFailed` follows. A text
    // that is no rate above zero is refused at once (false) and nothing is sent.
    Q_INVOKABLE bool save(const QString& code, const QString& text);

signals:
    void stateChanged();
    void ratesChanged();
    void saved(const QString& code);
    void saveFailed(const QString& message);

private:
    QCoro::Task<void> runRefresh();
    QCoro::Task<void> runSave(QString code, double rate);

    QPointer<AppDatabase> m_db;
    LiveQuery<std::vector<ExchangeRate>>* m_rows = nullptr;
    bool m_loading = false;
    bool m_offline = false;
    bool m_ready = false;
    bool m_saving = false;
};

} // namespace brovan
