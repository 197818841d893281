#pragma once

#include "core/export/report_doc.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

// The state behind `ReportActions`: print, save as PDF and save as CSV of what a report
// screen shows at the moment of the click. The screen gives a builder (a function
// returning {title, subtitle, columns, rows, summary}); each action calls it afresh.
// One action at a time; every failure ends in one "auto.export_failed" snack bar.
class ReportActionsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue builder READ builder WRITE setBuilder NOTIFY builderChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using QObject::QObject;

    QJSValue builder() const { return m_builder; }
    void setBuilder(const QJSValue& builder);
    bool busy() const { return m_busy; }

    // For C++ callers (and tests): the document source in place of a QML builder.
    void setDocumentSource(std::function<ReportDoc()> source) { m_source = std::move(source); }

    Q_INVOKABLE void print();
    Q_INVOKABLE void savePdf();
    Q_INVOKABLE void saveCsv();

    // Each returns when its action is over (the invokables start them and return).
    QCoro::Task<> printNow();
    QCoro::Task<> savePdfNow();
    QCoro::Task<> saveCsvNow();

    static ReportDoc docFromVariant(const QVariant& value);

signals:
    void builderChanged();
    void busyChanged();

private:
    QCoro::Task<> guard(std::function<QCoro::Task<>()> job);
    ReportDoc build() const;
    void setBusy(bool busy);

    QJSValue m_builder;
    std::function<ReportDoc()> m_source;
    bool m_busy = false;
};

} // namespace brovan
