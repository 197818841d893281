#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace brovan {

struct EleWarrantyLookup;

// A unit looked up by serial number or IMEI with its sale: the warranty desk's card
// and the new job's unit field. A find while one runs is ignored (the buttons are
// disabled then, and so is the field's submit).
class EleLookupController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool searched READ searched NOTIFY lookupChanged)
    Q_PROPERTY(bool found READ found NOTIFY lookupChanged)
    Q_PROPERTY(QVariantMap result READ result NOTIFY lookupChanged)
public:
    explicit EleLookupController(QObject* parent = nullptr);
    ~EleLookupController() override;

    bool searched() const { return m_searched; }
    bool found() const;
    QVariantMap result() const;
    const EleWarrantyLookup* lookup() const { return m_lookup.get(); }
    void setLookup(const EleWarrantyLookup* l);

    Q_INVOKABLE void find(const QString& text) { runFind(text); }
    QCoro::Task<bool> runFind(QString text);

signals:
    void lookupChanged();

private:
    bool m_searched = false;
    std::unique_ptr<EleWarrantyLookup> m_lookup;
};

// The new service job and the job update sheets.
class ServiceJobController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EleLookupController* unit READ unit CONSTANT)
    Q_PROPERTY(QString unitText MEMBER m_unitText NOTIFY formChanged)
    Q_PROPERTY(QString unitMessage READ unitMessage NOTIFY formChanged)
    Q_PROPERTY(QString linkedLine READ linkedLine NOTIFY formChanged)
    Q_PROPERTY(QVariantMap linkedBadge READ linkedBadge NOTIFY formChanged)
    Q_PROPERTY(bool linked READ linked NOTIFY formChanged)
    Q_PROPERTY(QString productLabel MEMBER m_productLabel NOTIFY formChanged)
    Q_PROPERTY(QString issue MEMBER m_issue NOTIFY formChanged)
    Q_PROPERTY(bool underWarranty MEMBER m_underWarranty NOTIFY formChanged)
    Q_PROPERTY(QString charge MEMBER m_charge NOTIFY formChanged)
    Q_PROPERTY(QString chargeError READ chargeError NOTIFY formChanged)
    Q_PROPERTY(QString technician MEMBER m_technician NOTIFY formChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY formChanged)
    // The days as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime receivedDate READ receivedValue WRITE setReceivedValue NOTIFY formChanged)
    Q_PROPERTY(QDateTime firstDate READ firstValue CONSTANT)
    Q_PROPERTY(QDateTime lastDate READ lastValue CONSTANT)
    Q_PROPERTY(QString status MEMBER m_status NOTIFY formChanged)
    Q_PROPERTY(QString jobNumber READ jobNumber NOTIFY formChanged)
    Q_PROPERTY(QString jobIssue READ jobIssue NOTIFY formChanged)
    Q_PROPERTY(QVariantList statuses READ statuses CONSTANT)
public:
    explicit ServiceJobController(QObject* parent = nullptr);

    EleLookupController* unit() { return &m_unit; }
    // In the interface language of the moment, also after a switch since the search.
    QString unitMessage() const;
    QString linkedLine() const;
    QVariantMap linkedBadge() const;
    bool linked() const { return m_unit.lookup() != nullptr && m_linked; }
    QString chargeError() const { return m_chargeError; }
    QDate firstDate() const { return QDate(2020, 1, 1); }
    QDate lastDate() const;
    QDateTime receivedValue() const;
    void setReceivedValue(const QDateTime& day);
    QDateTime firstValue() const;
    QDateTime lastValue() const;
    QString jobNumber() const { return m_job.value(QStringLiteral("jobNumber")).toString(); }
    QString jobIssue() const { return m_job.value(QStringLiteral("issue")).toString(); }
    QVariantList statuses() const;

    // Starts linked to the look-up shown on the warranty desk, without a new look-up.
    Q_INVOKABLE void prefillFrom(EleLookupController* lookup);
    Q_INVOKABLE void findUnit(const QString& text) { runFind(text); }
    Q_INVOKABLE void create() { runCreate(); }
    // The update sheet: a job row of the list.
    Q_INVOKABLE void startUpdate(const QVariantMap& job);
    Q_INVOKABLE void saveUpdate() { runUpdate(); }
    QCoro::Task<bool> runFind(QString text);
    QCoro::Task<bool> runCreate();
    QCoro::Task<bool> runUpdate();

signals:
    void formChanged();

private:
    void link();
    // The charge field: none when empty, refused (with its reason) when it is no number.
    bool readCharge(std::optional<double>& out);

    EleLookupController m_unit;
    bool m_linked = false;
    QString m_unitText;
    bool m_unitFailed = false; // the search failed: its error is the unit's
    bool m_unitNotFound = false; // worded when read
    QString m_productLabel;
    QString m_issue;
    bool m_underWarranty = false;
    QString m_charge;
    QString m_chargeError;
    QString m_technician;
    QString m_notes;
    QDate m_receivedDate;
    QString m_status = QStringLiteral("open");
    QString m_loadedCharge;
    QVariantMap m_job;
};

} // namespace brovan
