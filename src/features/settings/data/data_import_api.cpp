/*
 * Uploads import files as multipart forms through ContactImportApi and turns each JSON answer into
 * an outcome struct. Each coroutine awaits the whole upload before it parses, so an answer refused
 * for its format does not prove that the server imported nothing. Failures of either step leave
 * the coroutine as exceptions, and errorMessage turns a caught one into the text to show.
 */
#include "features/settings/data/data_import_api.h"

#include "core/network/api_error.h"
#include "core/network/json_read.h"

#include <QJsonArray>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Keeps "not sent" apart from zero: an absent or null total gives nullopt, while a sent 0 gives 0.
// A text such as "12.5" throws instead of being converted.
std::optional<double> importTotal(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throw ImportFormatError("the import answer's " + key.toStdString() + " is not a number");
    return std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
}

} // namespace

OpeningBalanceOutcome OpeningBalanceOutcome::fromJson(const QJsonObject& o)
{
    OpeningBalanceOutcome out;
    const QJsonValue entry = o.value(u"journalEntryId"_s);
    if (!entry.isUndefined() && !entry.isNull())
        out.journalEntryId = JsonRead::textForm(entry);
    out.linesImported = importAnswerCount(o, u"linesImported"_s);
    // Looser than the counts: only a JSON true sets the flag, and a text "true" or a number 1
    // gives false without failing the call.
    out.replaced = o.value(u"replaced"_s).isBool() && o.value(u"replaced"_s).toBool();
    out.totalDebit = importTotal(o, u"totalDebit"_s);
    out.totalCredit = importTotal(o, u"totalCredit"_s);
    out.total = importAnswerCount(o, u"total"_s);
    const QJsonValue codes = o.value(u"skippedUnknownCodes"_s);
    if (!codes.isUndefined() && !codes.isNull()) {
        if (!codes.isArray())
            throw ImportFormatError("the import answer's skippedUnknownCodes is not a list");
        for (const QJsonValue& c : codes.toArray())
            out.skippedUnknownCodes << JsonRead::textForm(c);
    }
    return out;
}

TallyImportOutcome TallyImportOutcome::fromJson(const QJsonObject& o)
{
    return {importAnswerCount(o, u"contacts"_s), importAnswerCount(o, u"products"_s)};
}

ContactImportApi::FormFields DataImportApi::openingBalanceFields(const QString& asOfDate)
{
    return {{u"asOfDate"_s, asOfDate}};
}

ContactImportApi::FormFields DataImportApi::tallyFields()
{
    // The page never asks the server for a trial run.
    return {{u"dryRun"_s, u"false"_s}};
}

QCoro::Task<ImportOutcome> DataImportApi::importProducts(QString fileName, QString filePath)
{
    const QJsonObject o = co_await ContactImportApi::uploadImportForm(u"/data-import/products"_s, {}, fileName, filePath);
    co_return ImportOutcome::fromJson(o);
}

QCoro::Task<OpeningBalanceOutcome> DataImportApi::importOpeningBalances(QString asOfDate, QString fileName, QString filePath)
{
    const QJsonObject o = co_await ContactImportApi::uploadImportForm(
        u"/data-import/opening-balances"_s, openingBalanceFields(asOfDate), fileName, filePath);
    co_return OpeningBalanceOutcome::fromJson(o);
}

QCoro::Task<TallyImportOutcome> DataImportApi::importFromTally(QString fileName, QString filePath)
{
    const QJsonObject o = co_await ContactImportApi::uploadImportForm(u"/data-import/tally"_s, tallyFields(), fileName, filePath);
    co_return TallyImportOutcome::fromJson(o);
}

// `error` must hold an exception, since rethrowing a null pointer is undefined. Rethrowing gives
// the failure its type back, so the handlers can choose. A body whose "message" is null or absent
// falls through to the error's own description.
QString DataImportApi::errorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        if (e.hasResponse() && e.body().isObject()) {
            const QJsonValue m = e.body().toObject().value(u"message"_s);
            if (!m.isUndefined() && !m.isNull())
                return JsonRead::textForm(m);
        }
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

} // namespace brovan
