/*
 * Reads the answers of the sale lookup and of a return, writes return lines as JSON, and works out
 * line values and the keys of pending returns. The lookup uses the loose text readers and cuts the
 * invoice date to its day.
 */
#include "features/sales/data/sales_return_models.h"

#include "core/network/json_read.h"
#include "core/utils/rounding.h"
#include "features/sales/data/line_json.h"
#include "features/sales/data/return_writes.h"
#include "features/sales/data/server_day.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QJsonObject ReturnLine::toJson() const
{
    QJsonObject o = lineJsonHead(productId, description, quantity);
    o.insert(u"unitPrice"_s, unitPrice);
    o.insert(u"vatRate"_s, vatRate);
    return o;
}

SaleLookup SaleLookup::fromJson(const QJsonObject& o)
{
    SaleLookup s;
    s.invoiceNumber = JsonRead::looseText(o.value(u"invoiceNumber"_s));
    s.invoiceDate = serverDay(JsonRead::looseText(o.value(u"invoiceDate"_s)));
    s.contactId = JsonRead::looseTextOrNone(o.value(u"contactId"_s));
    s.contactName = JsonRead::looseTextOrNone(o.value(u"contactName"_s));
    s.total = JsonRead::number(o.value(u"total"_s));
    // A missing or null amount leaves `paid` unset, meaning unknown, which differs from 0, nothing
    // left to give back. A negative one becomes 0.
    if (const QJsonValue paid = o.value(u"paidAmount"_s); !paid.isNull() && !paid.isUndefined())
        s.paid = std::max(0.0, JsonRead::number(paid));
    s.items = returnableLinesOf<SaleLookupItem>(o, [](SaleLookupItem& line, const QJsonObject& item) {
        line.quantitySold = JsonRead::number(item.value(u"quantitySold"_s));
        line.unitPrice = JsonRead::number(item.value(u"unitPrice"_s));
        line.vatRate = JsonRead::number(item.value(u"vatRate"_s));
    });
    return s;
}

ReturnResult ReturnResult::fromJson(const QJsonObject& o)
{
    ReturnResult r{JsonRead::number(o.value(u"refund"_s)), JsonRead::number(o.value(u"cashRefund"_s)),
        JsonRead::number(o.value(u"creditApplied"_s)), std::nullopt};
    if (o.value(u"lineCount"_s).isDouble())
        r.lineCount = o.value(u"lineCount"_s).toInt();
    return r;
}

// For example 0.333 units at 10.01 with 15 percent VAT: the net 3.33333 becomes 3.3333, its VAT
// 0.499995 becomes 0.5, and the result is 3.8333. Rounding just once at the end could differ from
// the sale's figure.
double returnedLineValue(double quantity, double unitNet, double vatRate)
{
    const double net = Rounding::halfUp(quantity * unitNet, 4);
    return Rounding::halfUp(net + Rounding::halfUp(net * vatRate / 100, 4), 4);
}

QString saleReturnWriteKey(const QString& invoiceNumber, const QList<ReturnLine>& lines)
{
    return saleReturnWritePrefix(invoiceNumber) + returnLinesKey(lines);
}

// The closing bar keeps sales apart: without it the prefix for INV-1 would also match the keys of
// INV-12. Trimming makes a number typed with stray spaces give the same key.
QString saleReturnWritePrefix(const QString& invoiceNumber)
{
    return u"sale-return|"_s + invoiceNumber.trimmed() + u'|';
}

} // namespace brovan
