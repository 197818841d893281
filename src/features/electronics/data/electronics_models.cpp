/*
 * Turns the server's JSON for serials, products, service jobs, sales, EMI contracts and dashboards
 * into plain value types, and holds the rules for IMEIs, warranty dates and pasted serials. Each
 * fromJson builds one value, and loose readers take up differences in how the server writes flags,
 * texts and numbers. Rows with the same running totals or instalment columns read them through
 * shared readers. Pasted text passes through parseBulkSerials, and the units it gives can then go
 * to refuseBatch, which blocks duplicates, and to imeiWarningCount, which only counts doubtful
 * IMEIs.
 */
#include "features/electronics/data/electronics_models.h"

#include "core/l10n/localization.h"
#include "core/network/json_members.h"
#include "core/network/json_read.h"
#include "core/utils/code_text.h"

#include <QJsonArray>
#include <QSet>
#include <QStringTokenizer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

QString eleText(const QJsonValue& v)
{
    return JsonRead::looseText(v);
}

// For dates held as plain text: a missing one becomes an empty string, where the optional dates
// elsewhere in these rows stay none.
QString eleDate(const QJsonValue& v)
{
    return JsonRead::datePart(v).value_or(QString());
}

// A customer's name, "—" when the server sends none.
QString eleNameOrDash(const QJsonValue& v)
{
    const QString name = eleText(v);
    return name.isEmpty() ? u"—"_s : name;
}

// Compares with '0' to '9' rather than QChar::isDigit, which would also accept digits of other
// scripts.
bool eleIsFifteenDigits(const QString& s)
{
    if (s.size() != 15)
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// eleIsFifteenDigits(normalizeImei(s)) without building the normalised text.
bool eleIsFifteenDigitsOnceNormalized(QStringView s)
{
    int digits = 0;
    for (QChar c : s) {
        // The same separators as in normalizeImei; a change in one must be made in the other, or
        // the paste and the check would disagree.
        if (c.isSpace() || c == u'-' || c == u'/')
            continue;
        // Stops at the sixteenth digit, so a long text is not read to its end.
        if (c < u'0' || c > u'9' || ++digits > 15)
            return false;
    }
    return digits == 15;
}

// The engine's flag reader: true, "true", 1 and "1" are yes.
bool eleLooseFlag(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    // Only exactly 1 is yes; 2 or 0.5 is no.
    if (v.isDouble())
        return v.toDouble() == 1;
    // Trimmed and in any case, so " TRUE " is yes, while "yes" is no.
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"true" || s == u"1";
    }
    return false;
}

} // namespace

namespace ElectronicsRules {

// Removes spaces, '-' and '/' and nothing else: "356938-035643809" gives "356938035643809".
// Letters stay in, so that checkImei can still refuse them.
QString normalizeImei(const QString& text)
{
    const auto isSeparator = [](QChar c) { return c.isSpace() || c == u'-' || c == u'/'; };
    // Most IMEIs come without separators: those are shared, not copied.
    const auto first = std::find_if(text.cbegin(), text.cend(), isSeparator);
    if (first == text.cend())
        return text;
    QString out;
    out.reserve(text.size());
    // The text before the first separator goes over in one piece; only the rest is tested
    // character by character.
    out.append(QStringView(text.cbegin(), first));
    for (auto it = first; it != text.cend(); ++it)
        if (!isSeparator(*it))
            out.append(*it);
    return out;
}

// The Luhn check: from the right, every second digit is doubled and the sum must end in 0. For
// "356938035643809" the sum is 70, so it is valid. The length is not checked here; checkImei does
// that first.
bool luhnValid(const QString& digits)
{
    if (digits.isEmpty())
        return false;
    int sum = 0;
    bool dbl = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits.at(i);
        if (c < u'0' || c > u'9')
            return false;
        int d = c.unicode() - u'0';
        if (dbl) {
            d *= 2;
            // Taking off 9 is the same as adding the two digits of the doubled value: 6 doubled is
            // 12, and 12 - 9 = 3 = 1 + 2.
            if (d > 9)
                d -= 9;
        }
        sum += d;
        dbl = !dbl;
    }
    return sum % 10 == 0;
}

// The order of the tests decides the answer: a text of the wrong length or with a letter in it is
// WrongLength, and the check digit is only looked at for fifteen digits. None, blank and
// separators alone all count as Empty.
ImeiCheck checkImei(const std::optional<QString>& text)
{
    const QString n = normalizeImei(text.value_or(QString()));
    if (n.isEmpty())
        return ImeiCheck::Empty;
    if (!eleIsFifteenDigits(n))
        return ImeiCheck::WrongLength;
    return luhnValid(n) ? ImeiCheck::Valid : ImeiCheck::BadCheckDigit;
}

// An empty IMEI is fine, as a unit may have none.
bool imeiLooksOk(const std::optional<QString>& text)
{
    const ImeiCheck c = checkImei(text);
    return c == ImeiCheck::Empty || c == ImeiCheck::Valid;
}

QString imeiWarningText(const QString& text)
{
    switch (checkImei(text)) {
    case ImeiCheck::WrongLength:
        return Localization::instance().t(u"ui_electronics_serials.imei_warn_length"_s);
    case ImeiCheck::BadCheckDigit:
        return Localization::instance().t(u"ui_electronics_serials.imei_warn_luhn"_s);
    // Empty and Valid give no text, so an empty result means there is nothing to warn about.
    default:
        return {};
    }
}

QString serialStatusLabel(const QString& status)
{
    // Only known codes are joined to a translation key; an unknown status is shown as it came
    // instead of as a missing key.
    if (status == u"in_stock" || status == u"sold" || status == u"returned")
        return Localization::instance().t(u"ui_electronics_serials.status_"_s + status);
    return status;
}

QString serialStatusTone(const QString& status)
{
    return status == u"in_stock" ? u"success"_s : status == u"returned" ? u"warning"_s : u"muted"_s;
}

QStringList serviceStatuses()
{
    // serialStatusLabel's counterpart for jobs tests against this list, so a status added here
    // also needs its "svc_" translation.
    return {u"open"_s, u"in_progress"_s, u"done"_s, u"delivered"_s, u"cancelled"_s};
}

QString serviceStatusLabel(const QString& status)
{
    if (serviceStatuses().contains(status))
        return Localization::instance().t(u"ui_electronics_serials.svc_"_s + status);
    return status;
}

QString serviceStatusTone(const QString& status)
{
    return textOfCode(status,
        {{u"open", u"warning"}, {u"in_progress", u"primary"}, {u"done", u"success"}, {u"cancelled", u"destructive"}},
        u"muted"_s);
}

} // namespace ElectronicsRules

// Counts whole calendar days from today to the warranty's end. The end day itself is still
// covered: with an end of 2025-03-10 and the same today, days is 0 and inWarranty is true; a day
// later days is -1 and it is false. A blank or unreadable end, or an invalid today, gives a status
// with nothing set.
WarrantyStatus WarrantyStatus::of(const std::optional<QString>& end, QDate today)
{
    const QString text = end.value_or(QString()).trimmed();
    if (text.isEmpty())
        return {};
    // The first ten characters are the date that counts, even for a date-time:
    // "2025-03-10T23:30:00Z" is 10 March in every zone.
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (text.size() > 10) {
        // A date-time: its calendar date as written, no zone shift.
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        // The parsed date-time serves only to refuse text with a broken tail; its value is not
        // used for the day count.
        const QDateTime dt2 = dt.isValid() ? dt : QDateTime::fromString(text, Qt::ISODate);
        if (!dt2.isValid())
            return {};
    }
    if (!date.isValid() || !today.isValid())
        return {};
    const int days = int(today.daysTo(date));
    return WarrantyStatus{days >= 0, days};
}

QVariantMap WarrantyStatus::badge() const
{
    auto& l10n = Localization::instance();
    // Nothing known about the warranty is its own badge, apart from one that has run out.
    if (!inWarranty || !days)
        return {{u"label"_s, l10n.t(u"ui_electronics_serials.no_warranty_info"_s)}, {u"tone"_s, u"muted"_s}};
    // 31 days or more is "success"; from 30 down to 0 it is "warning".
    if (*inWarranty)
        return {{u"label"_s, l10n.t(u"ui_electronics_serials.in_warranty_days"_s, {{u"days"_s, QString::number(*days)}})},
            {u"tone"_s, *days > 30 ? u"success"_s : u"warning"_s}};
    // days is negative here, so the sign is turned for the text: -5 is shown as 5 days out of
    // warranty.
    return {{u"label"_s, l10n.t(u"ui_electronics_serials.out_of_warranty_days"_s, {{u"days"_s, QString::number(-*days)}})},
        {u"tone"_s, u"destructive"_s}};
}

EleSerial EleSerial::fromJson(const QJsonObject& r)
{
    using namespace JsonRead;
    EleSerial s;
    s.id = eleText(prefixed(r, u"id"_s, u"se"_s));
    s.serialNumber = eleText(r.value(u"serialNumber"_s));
    s.imei = trimmedTextOrNone(prefixed(r, u"imei"_s, u"se"_s));
    s.status = eleText(prefixed(r, u"status"_s, u"se"_s));
    s.saleId = trimmedTextOrNone(r.value(u"saleId"_s));
    s.warrantyStart = datePart(r.value(u"warrantyStart"_s));
    s.warrantyEnd = datePart(r.value(u"warrantyEnd"_s));
    s.purchaseRef = trimmedTextOrNone(r.value(u"purchaseRef"_s));
    s.productId = eleText(r.value(u"productId"_s));
    s.productLabel = label({prefixed(r, u"brand"_s, u"p"_s), prefixed(r, u"model"_s, u"p"_s), prefixed(r, u"variant"_s, u"p"_s)});
    s.notes = trimmedTextOrNone(r.value(u"notes"_s));
    return s;
}

// Finds a part of the serial number, the IMEI or the product label, in any case. A blank search
// matches every unit.
bool EleSerial::matches(const QString& q) const
{
    const QString needle = q.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    // Despite the name it may hold letters; only the separators are gone, so "356938-03" finds an
    // IMEI stored as "35693803...".
    const QString digits = ElectronicsRules::normalizeImei(needle);
    if (serialNumber.toLower().contains(needle))
        return true;
    // Without the empty test a search for "-" would normalise to nothing, and every text contains
    // the empty one.
    if (!digits.isEmpty() && ElectronicsRules::normalizeImei(imei.value_or(QString()).toLower()).contains(digits))
        return true;
    return productLabel.toLower().contains(needle);
}

// Compares whole texts where matches() accepts a part: "3569" finds a unit by its IMEI there but
// not here. The product label plays no role.
bool EleSerial::exactlyMatches(const QString& q) const
{
    const QString needle = q.trimmed().toLower();
    const QString digits = ElectronicsRules::normalizeImei(needle);
    return serialNumber.toLower() == needle || ElectronicsRules::normalizeImei(imei.value_or(QString()).toLower()) == digits;
}

EleProduct EleProduct::fromJson(const QJsonObject& r)
{
    EleProduct p;
    p.id = eleText(r.value(u"id"_s));
    p.brand = eleText(r.value(u"brand"_s));
    p.model = eleText(r.value(u"model"_s));
    p.variant = JsonRead::trimmedTextOrNone(r.value(u"variant"_s));
    // Only a JSON false makes a product inactive; a missing or null member leaves it active.
    p.isActive = r.value(u"isActive"_s) != QJsonValue(false);
    return p;
}

QString EleProduct::label() const
{
    // A variant of none goes in as JSON null, keeping its place in the list.
    return JsonRead::label({brand, model, variant ? QJsonValue(*variant) : QJsonValue()});
}

QJsonObject EleSerialInput::toJson() const
{
    QJsonObject o{{u"serialNumber"_s, serialNumber.trimmed()}};
    // A blank IMEI is left out of the object rather than sent as empty text. One that is sent is
    // trimmed but keeps its separators.
    if (imei && !imei->trimmed().isEmpty())
        o.insert(u"imei"_s, imei->trimmed());
    return o;
}

// Each line that is not blank gives one unit: the serial number, then optionally the IMEI, parted
// by comma, semicolon or tab. "SN1, 356938035643809; blue" gives serial "SN1" with that IMEI and
// drops "blue". Nothing is validated or checked for duplicates here.
QList<EleSerialInput> parseBulkSerials(const QString& text)
{
    // Views over the paste, not copies: a paste of thousands of lines becomes only the
    // strings of the units it gives.
    QList<EleSerialInput> out;
    // One more than the line breaks is the most units there can be, so the list does not grow
    // while it is filled.
    if (!text.isEmpty())
        out.reserve(text.count(u'\n') + 1);
    for (QStringView line : qTokenize(text, u'\n')) {
        // This also takes off the '\r' of lines pasted with Windows line ends.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // The first two parts that are not blank; the rest of the line is ignored.
        QStringView parts[2];
        int count = 0;
        const auto take = [&](QStringView part) {
            part = part.trimmed();
            // Blank parts do not use up a place: "A,,B" gives A and B, and ",A" gives A as the
            // serial number.
            if (part.isEmpty())
                return;
            // count goes on past 2, so the bound must be tested before writing to parts.
            if (count < 2)
                parts[count] = part;
            ++count;
        };
        if (!line.isValidUtf16()) {
            // A line holding half a surrogate pair is not split: it stays one part, as
            // pasted lines have always been read.
            take(line);
        } else {
            qsizetype start = 0;
            for (qsizetype i = 0; i < line.size(); ++i) {
                const QChar c = line[i];
                if (c == u',' || c == u';' || c == u'\t') {
                    take(line.sliced(start, i - start));
                    start = i + 1;
                }
            }
            // The last part has no separator after it; after a trailing one the slice is empty and
            // take() skips it.
            take(line.sliced(start));
        }
        // A line of separators alone, such as ",;", is no unit.
        if (count == 0)
            continue;
        EleSerialInput in;
        // The views point into the paste, so the text is copied before it goes into the result.
        in.serialNumber = parts[0].toString();
        // A lone part that is fifteen digits once normalised is taken as both serial number and
        // IMEI, which suits a scanned handset. Its check digit is not tested.
        if (count >= 2)
            in.imei = parts[1].toString();
        else if (eleIsFifteenDigitsOnceNormalized(parts[0]))
            in.imei = in.serialNumber;
        out.append(std::move(in));
    }
    return out;
}

// Gives the first reason to refuse the whole batch, in the order of the inputs, with the offending
// text as typed but trimmed; none means that no duplicate was found. The IMEI's length and check
// digit do not refuse a batch.
std::optional<BatchRefusal> refuseBatch(const QList<EleSerialInput>& inputs, const QList<EleSerial>& held)
{
    if (inputs.isEmpty())
        return BatchRefusal{u"ui_electronics_serials.need_one"_s, {}};
    // One handset is one IMEI however it was typed or scanned ("35693803 5643809",
    // "356938-035643809"): IMEIs are compared in their normalised form.
    QSet<QString> heldImeis;
    // Units held without an IMEI are left out, so the set has no empty entry.
    for (const EleSerial& unit : held)
        if (const QString n = ElectronicsRules::normalizeImei(unit.imei.value_or(QString())); !n.isEmpty())
            heldImeis.insert(n);
    QSet<QString> serials, imeis;
    serials.reserve(inputs.size());
    imeis.reserve(inputs.size());
    for (const EleSerialInput& in : inputs) {
        const QString s = in.serialNumber.trimmed();
        // Serial numbers are compared trimmed but case-sensitive: "sn1" and "SN1" are two units.
        if (serials.contains(s))
            return BatchRefusal{u"ui_electronics_serials.dup_in_list"_s, s};
        serials.insert(s);
        const QString i = ElectronicsRules::normalizeImei(in.imei.value_or(QString()));
        // Units without an IMEI skip these tests, or the second of them would count as a duplicate
        // of the first. A normalised text that is not empty also proves that in.imei holds a
        // value, which the dereferences below rely on.
        if (!i.isEmpty()) {
            if (imeis.contains(i))
                return BatchRefusal{u"ui_electronics_serials.dup_in_list"_s, in.imei->trimmed()};
            if (heldImeis.contains(i))
                return BatchRefusal{u"ui_electronics_serials.dup_in_stock"_s, in.imei->trimmed()};
            imeis.insert(i);
        }
    }
    return std::nullopt;
}

// Counts wrong lengths and bad check digits; units without an IMEI are not counted.
int imeiWarningCount(const QList<EleSerialInput>& inputs)
{
    int n = 0;
    for (const EleSerialInput& in : inputs)
        if (!ElectronicsRules::imeiLooksOk(in.imei))
            ++n;
    return n;
}

EleServiceJob EleServiceJob::fromJson(const QJsonObject& r)
{
    using namespace JsonRead;
    EleServiceJob j;
    j.id = eleText(prefixed(r, u"id"_s, u"j"_s));
    j.jobNumber = eleText(r.value(u"jobNumber"_s));
    j.productLabel = trimmedTextOrNone(r.value(u"productLabel"_s));
    j.issue = eleText(prefixed(r, u"issue"_s, u"j"_s));
    j.status = eleText(prefixed(r, u"status"_s, u"j"_s));
    // Read loosely, as the flag may come as true, 1 or their text forms.
    j.isWarranty = eleLooseFlag(r.value(u"isWarranty"_s));
    j.charge = number(prefixed(r, u"charge"_s, u"j"_s));
    j.receivedDate = datePart(r.value(u"receivedDate"_s));
    j.deliveredDate = datePart(r.value(u"deliveredDate"_s));
    j.technician = trimmedTextOrNone(prefixed(r, u"technician"_s, u"j"_s));
    j.customerName = trimmedTextOrNone(r.value(u"customerName"_s));
    j.customerPhone = trimmedTextOrNone(r.value(u"customerPhone"_s));
    return j;
}

// None both when no sale was found and when the sale has no such value; callers cannot tell the
// two apart.
std::optional<QString> EleWarrantyLookup::saleValue(const QString& key) const
{
    if (!sale)
        return std::nullopt;
    return JsonRead::trimmedTextOrNone(sale->value(key));
}

std::optional<QString> EleWarrantyLookup::saleValue(const QString& key, const QString& orKey) const
{
    auto v = saleValue(key);
    // The second key is read only when the first gives none.
    return v ? v : saleValue(orKey);
}

EleWarrantyRow EleWarrantyRow::fromJson(const QJsonObject& r)
{
    using namespace JsonRead;
    EleWarrantyRow w;
    w.id = eleText(prefixed(r, u"id"_s, u"se"_s));
    w.serialNumber = eleText(r.value(u"serialNumber"_s));
    w.warrantyEnd = datePart(r.value(u"warrantyEnd"_s));
    w.saleId = trimmedTextOrNone(r.value(u"saleId"_s));
    w.productLabel = label({r.value(u"productBrand"_s), r.value(u"productModel"_s)});
    w.saleNumber = trimmedTextOrNone(r.value(u"saleNumber"_s));
    w.customerName = trimmedTextOrNone(r.value(u"customerName"_s)).value_or(u"—"_s);
    w.customerPhone = trimmedTextOrNone(r.value(u"customerPhone"_s));
    return w;
}

// Shared by EleSale and EmiContract, so a renamed member has to be changed only here.
void EleRunningTotals::readTotals(const QJsonObject& r)
{
    readJsonMembers<LooseReads>(r, *this,
        {{u"totalCollected", &EleRunningTotals::totalCollected}, {u"totalDue", &EleRunningTotals::totalDue},
            {u"emiAmount", &EleRunningTotals::emiAmount}});
}

// The columns common to the sale schedule and both kinds of overdue row. Each caller then reads
// its own members on top.
void EleInstalment::readInstalment(const QJsonObject& r)
{
    readJsonMembers<LooseReads>(r, *this,
        {{u"id", &EleInstalment::id}, {u"installmentNumber", &EleInstalment::installmentNumber},
            {u"amount", &EleInstalment::amount}, {u"paidAmount", &EleInstalment::paidAmount}});
    // Read apart from the table because it is cut to its date part.
    dueDate = eleDate(r.value(u"dueDate"_s));
}

EleSale EleSale::fromJson(const QJsonObject& r)
{
    EleSale s;
    readJsonMembers<LooseReads>(r, s,
        {{u"id", &EleSale::id}, {u"saleNumber", &EleSale::saleNumber}, {u"paymentType", &EleSale::paymentType},
            {u"durationMonths", &EleSale::durationMonths}});
    s.saleDate = eleDate(r.value(u"saleDate"_s));
    s.readTotals(r);
    s.customerName = eleNameOrDash(r.value(u"customerName"_s));
    s.productLabel = JsonRead::label({r.value(u"productBrand"_s), r.value(u"productModel"_s), r.value(u"productVariant"_s)});
    return s;
}

EleSchedule EleSchedule::fromJson(const QJsonObject& r)
{
    EleSchedule s;
    s.readInstalment(r);
    s.status = eleText(r.value(u"status"_s));
    // Stricter than eleLooseFlag: only a JSON true counts, while 1 or "true" does not.
    s.isGracePeriod = r.value(u"isGracePeriod"_s) == QJsonValue(true);
    return s;
}

// Keeps the whole sale object next to the parsed schedule, so that textOr and numberOf can look up
// members by key later. Anything but an object, null included, gives an empty detail.
EleSaleDetail EleSaleDetail::fromJson(const QJsonValue& v)
{
    EleSaleDetail d;
    if (!v.isObject())
        return d;
    d.sale = v.toObject();
    for (const QJsonObject& o : JsonRead::objects(JsonRead::listOrEmpty(d.sale.value(u"schedules"_s), u"the sale's schedule"_s)))
        d.schedule << EleSchedule::fromJson(o);
    return d;
}

// The dash stands for a missing or null member only; a member that is present goes through
// textForm.
QString EleSaleDetail::textOr(const QString& key) const
{
    const QJsonValue v = sale.value(key);
    return v.isNull() || v.isUndefined() ? u"—"_s : JsonRead::textForm(v);
}

double EleSaleDetail::numberOf(const QString& key) const
{
    return JsonRead::number(sale.value(key));
}

EleOverdueRow EleOverdueRow::fromJson(const QJsonObject& r)
{
    EleOverdueRow o;
    o.readInstalment(r);
    readJsonMembers<LooseReads>(r, o,
        {{u"saleId", &EleOverdueRow::saleId}, {u"customerPhone", &EleOverdueRow::customerPhone},
            {u"area", &EleOverdueRow::area}});
    // Kept out of the table above so that a missing name becomes a dash.
    o.customerName = eleNameOrDash(r.value(u"customerName"_s));
    o.productLabel = JsonRead::label({r.value(u"productBrand"_s), r.value(u"productModel"_s)});
    return o;
}

EleDashboard EleDashboard::fromJson(const QJsonValue& v)
{
    EleDashboard d;
    if (!v.isObject())
        return d;
    // The member names mix two spellings, "active_sales" beside "monthCollection", and have to
    // stay exactly as they are to be found.
    readJsonMembers<LooseReads>(v.toObject(), d,
        {{u"active_sales", &EleDashboard::activeSales}, {u"total_due", &EleDashboard::totalDue},
            {u"monthCollection", &EleDashboard::monthCollection}, {u"overdueCount", &EleDashboard::overdueCount},
            {u"warrantyExpiring", &EleDashboard::warrantyExpiring}});
    return d;
}

EmiDashboard EmiDashboard::fromJson(const QJsonValue& v)
{
    EmiDashboard d;
    if (!v.isObject())
        return d;
    const QJsonObject o = v.toObject();
    readJsonMembers<LooseReads>(o, d,
        {{u"activeContracts", &EmiDashboard::activeContracts}, {u"totalOutstanding", &EmiDashboard::totalOutstanding},
            {u"monthCollected", &EmiDashboard::monthCollected}});
    const QJsonValue overdue = o.value(u"overdueCount"_s);
    // "cnt" steps in only when overdueCount is missing or null; an overdueCount of 0 is kept as 0.
    d.overdueCount = JsonRead::wholeNumber(overdue.isNull() || overdue.isUndefined() ? o.value(u"cnt"_s) : overdue);
    return d;
}

EmiContract EmiContract::fromJson(const QJsonObject& r)
{
    EmiContract c;
    readJsonMembers<LooseReads>(r, c,
        {{u"id", &EmiContract::id}, {u"contractNumber", &EmiContract::contractNumber},
            {u"customerName", &EmiContract::customerName}, {u"itemDescription", &EmiContract::itemDescription},
            {u"status", &EmiContract::status}});
    c.readTotals(r);
    return c;
}

EmiOverdueRow EmiOverdueRow::fromJson(const QJsonObject& r)
{
    EmiOverdueRow o;
    o.readInstalment(r);
    readJsonMembers<LooseReads>(r, o,
        {{u"contractId", &EmiOverdueRow::contractId}, {u"customerName", &EmiOverdueRow::customerName},
            {u"customerPhone", &EmiOverdueRow::customerPhone}, {u"itemDescription", &EmiOverdueRow::itemDescription}});
    return o;
}

} // namespace brovan
