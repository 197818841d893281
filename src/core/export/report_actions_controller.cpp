/*
 * Turns what a report screen shows into a print job, a PDF file or a CSV file. Each action runs as
 * a job inside guard(), which holds the busy flag and turns exceptions into a snack bar. A job
 * first calls build() for a snapshot of the report, then works on that copy alone, so later
 * changes on the screen do not reach the output and nothing after the first suspension touches the
 * controller.
 */
#include "core/export/report_actions_controller.h"
#include "core/utils/assign.h"
#include "platform/directories.h"
#include "platform/private_files.h"

#include "core/export/csv.h"
#include "core/export/report_pdf.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"

#include <QFile>
#include <QPointer>
#include <QQmlEngine>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QStringList texts(const QVariant& v)
{
    QStringList out;
    for (const QVariant& x : v.toList())
        out << x.toString();
    return out;
}

QCoro::Task<> writeFile(QString path, QByteArray bytes)
{
    if (QString error; !PrivateFiles::write(path, bytes, &error))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, error).toStdString());
    // Nothing is awaited here, so this co_return is what makes the function a coroutine; the write
    // has already finished by then.
    co_return;
}

// Where a report is saved: the save dialog offers the report's own name with the
// format's ending; none when cancelled.
QCoro::Task<std::optional<QString>> askWhereToSave(QString titleKey, QString reportTitle, QString ending, QString filter)
{
    // Arguments made first: g++ 12 mishandles temporaries inside a co_await.
    const QString title = Localization::instance().t(titleKey);
    // A title such as "Sales 1/2" is offered as "Sales 1-2.pdf".
    const QString name = reportFileStem(reportTitle) + ending;
    const QStringList filters{filter};
    co_return co_await Platform::fileDialogs().saveFile(title, name, filters);
}

void tellExported()
{
    SnackBus::instance().show(Localization::instance().t(u"auto.export_complete"_s));
}
} // namespace

void ReportActionsController::setBuilder(const QJSValue& builder)
{
    m_builder = builder;
    emit builderChanged();
}

void ReportActionsController::setBusy(bool busy)
{
    if (!assignIfChanged(m_busy, busy))
        return;
    emit busyChanged();
}

ReportDoc ReportActionsController::docFromVariant(const QVariant& value)
{
    const QVariantMap m = value.toMap();
    ReportDoc doc;
    doc.title = m.value(u"title"_s).toString();
    // An absent or null subtitle leaves the field unset, which is distinct from an empty string.
    const QVariant subtitle = m.value(u"subtitle"_s);
    if (subtitle.isValid() && !subtitle.isNull())
        doc.subtitle = subtitle.toString();
    doc.columns = texts(m.value(u"columns"_s));
    for (const QVariant& r : m.value(u"rows"_s).toList())
        doc.rows << texts(r);
    for (const QVariant& s : m.value(u"summary"_s).toList()) {
        // A summary entry may be a {label, value} object or a two-item list. With a list such as
        // ["Total"], value(1) yields an empty string rather than reading out of range.
        if (s.typeId() == QMetaType::QVariantMap) {
            const QVariantMap pair = s.toMap();
            doc.summary.append({pair.value(u"label"_s).toString(), pair.value(u"value"_s).toString()});
        } else {
            const QStringList pair = texts(s);
            doc.summary.append({pair.value(0), pair.value(1)});
        }
    }
    return doc;
}

ReportDoc ReportActionsController::build() const
{
    // A C++ source takes precedence over the QML builder, even when both are set.
    if (m_source)
        return m_source();
    if (!m_builder.isCallable())
        throw std::runtime_error("the report has no content");
    const QJSValue result = QJSValue(m_builder).call();
    // A script error comes back as a value, so it is rethrown here for guard() to report.
    if (result.isError())
        throw std::runtime_error(result.toString().toStdString());
    return docFromVariant(result.toVariant());
}

QCoro::Task<> ReportActionsController::guard(std::function<QCoro::Task<>()> job)
{
    // A call made while another action runs is dropped silently, not queued; busy also covers the
    // time a save dialog is open.
    if (m_busy)
        co_return;
    setBusy(true);
    // The controller may be destroyed while the job is suspended, so members are touched again
    // only after this pointer is checked.
    QPointer guard{this};
    QString failure;
    try {
        co_await job();
    } catch (const PrintFailure& e) {
        // This exception carries a translation key, while the others carry text shown as it is.
        failure = Localization::instance().t(e.key);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = u"?"_s;
    }
    if (!guard)
        co_return;
    if (!failure.isEmpty())
        SnackBus::instance().show(Localization::instance().t(u"auto.export_failed"_s, {{u"error"_s, failure}}), u"error"_s);
    setBusy(false);
}

QCoro::Task<> ReportActionsController::printNow()
{
    co_await guard([this]() -> QCoro::Task<> {
        // The printer gets the very pages of the PDF.
        const ReportDoc doc = build();
        const QByteArray pdf = co_await reportPdfBytes(doc);
        const QString jobName = doc.title + u".pdf"_s;
        co_await Platform::printService().printPdf(pdf, jobName);
    });
}

QCoro::Task<> ReportActionsController::savePdfNow()
{
    co_await guard([this]() -> QCoro::Task<> {
        const ReportDoc doc = build();
        // Made before the dialog opens: a failure shows before anyone picks a place.
        const QByteArray bytes = co_await reportPdfBytes(doc);
        const auto path = co_await askWhereToSave(u"auto.save_pdf"_s, doc.title, u".pdf"_s, u"PDF (*.pdf)"_s);
        // Cancelling ends the job normally, so neither a success nor a failure message appears.
        if (!path)
            co_return;
        co_await writeFile(*path, bytes);
        tellExported();
    });
}

QCoro::Task<> ReportActionsController::saveCsvNow()
{
    co_await guard([this]() -> QCoro::Task<> {
        const ReportDoc doc = build();
        const auto path = co_await askWhereToSave(u"auto.save_csv"_s, doc.title, u".csv"_s, u"CSV (*.csv)"_s);
        if (!path)
            co_return;
        // A failed write throws, which skips the success message below.
        co_await writeFile(*path, Csv::toBytes(Csv::document(reportCsvRows(doc))));
        tellExported();
    });
}

void ReportActionsController::print()
{
    // The returned task is dropped: the coroutine has already started and carries on by itself.
    printNow();
}

void ReportActionsController::savePdf()
{
    savePdfNow();
}

void ReportActionsController::saveCsv()
{
    saveCsvNow();
}

} // namespace brovan
