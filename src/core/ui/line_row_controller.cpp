#include "core/ui/line_row_controller.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

LineRowController::LineRowController(LineValues values, QList<Conversion> conversions, LineActions actions, QObject* parent)
    : QObject(parent)
    , m_values(std::move(values))
    , m_conversions(std::move(conversions))
    , m_sub(subUnitFor(m_values.baseUnit, m_conversions))
    , m_actions(std::move(actions))
    , m_qtyText(formatQuantity(m_values.quantity, m_sub))
    , m_priceText(formatPrice(m_values.unitPrice))
{
}

std::optional<SubUnit> LineRowController::subUnitFor(const std::optional<QString>& baseUnit, const QList<Conversion>& conversions)
{
    if (!baseUnit || baseUnit->isEmpty() || isCountUnit(*baseUnit))
        return std::nullopt;
    return subUnitOf(*baseUnit, conversions);
}

QString LineRowController::formatQuantity(double quantity, const std::optional<SubUnit>& sub)
{
    if (sub)
        return toMixedShorthand(quantity, sub->factor);
    return quantity == std::floor(quantity) ? QString::number(quantity, 'f', 0) : Fmt::fixed(quantity);
}

QString LineRowController::formatPrice(double price)
{
    return Fmt::fixed(price);
}

std::optional<double> LineRowController::readDecimal(const QString& text)
{
    return readTypedNumber(text); // the one reader of typed numbers: "1,250" is 1250, "1e3" none
}

TypedNumber LineRowController::readQuantity(const QString& text, const std::optional<SubUnit>& sub)
{
    if (sub)
        return parseMixedQty(text, sub->factor); // an empty text reads 0
    // The reader's own reason when it is no number; a minus is refused as on a weighed
    // line, so "-5" typed over a quantity never takes the line out.
    return checkTypedNumber(text, NumberRule::NonNegative);
}

QString LineRowController::baseQuantityText() const
{
    if (!m_sub || !m_values.baseUnit || m_values.quantity <= 0)
        return {};
    const double frac = m_values.quantity - std::floor(m_values.quantity);
    if (frac <= 0.000001)
        return {};
    // A rest that rounds up to a whole unit is that unit (1.9999999999999998 kg, the dust
    // of a sum, is 2 kg), so it names no sub-units, as for a whole quantity.
    if (Rounding::halfAway(frac * m_sub->factor, 3) >= m_sub->factor)
        return {};
    return u"= "_s + formatBaseQty(*m_values.baseUnit, m_conversions, m_values.quantity);
}

void LineRowController::update(const LineValues& values, const QList<Conversion>& conversions)
{
    const bool qtyMoved = values.quantity != m_values.quantity;
    const bool priceMoved = values.unitPrice != m_values.unitPrice;
    const auto sub = subUnitFor(values.baseUnit, conversions);
    const bool subMoved = (sub.has_value() != m_sub.has_value()) || (sub && m_sub && sub->factor != m_sub->factor);
    m_values = values;
    m_conversions = conversions;
    m_sub = sub;
    if (!m_qtyFocused && (qtyMoved || subMoved))
        setQtyText(formatQuantity(m_values.quantity, m_sub));
    if (!m_priceFocused && priceMoved)
        setPriceText(formatPrice(m_values.unitPrice));
    emit valuesChanged();
}

void LineRowController::setQtyText(const QString& t)
{
    if (!assignIfChanged(m_qtyText, t))
        return;
    emit quantityTextChanged();
}

void LineRowController::setPriceText(const QString& t)
{
    if (!assignIfChanged(m_priceText, t))
        return;
    emit priceTextChanged();
}

void LineRowController::setQuantityFocused(bool on)
{
    if (!assignIfChanged(m_qtyFocused, on))
        return;
    emit focusChanged();
    if (!on)
        commitQuantity();
}

void LineRowController::setPriceFocused(bool on)
{
    if (!assignIfChanged(m_priceFocused, on))
        return;
    emit focusChanged();
    if (!on)
        commitPrice();
}

void LineRowController::editQuantity(const QString& text)
{
    setQtyText(text);
    const auto v = readQuantity(text, m_sub).value;
    // Only a quantity above 0 follows the typing: "0" may be the start of "0.5".
    if (v && *v > 0 && *v != m_values.quantity && m_actions.setQuantity)
        m_actions.setQuantity(m_values.productId, *v);
}

void LineRowController::commitQuantity()
{
    // The box still showing the line's own quantity is no new quantity: one finer than
    // the box shows (1.125 shown "1.13", 0.004 shown "0.00") is not rounded, nor the
    // line removed, by a focus passing through.
    if (m_qtyText == formatQuantity(m_values.quantity, m_sub))
        return;
    const TypedNumber typed = readQuantity(m_qtyText, m_sub);
    const auto v = typed.value;
    if (!v) {
        // Unreadable: the line keeps its quantity, and the reason is shown. A typo never
        // takes the line out.
        setQtyText(formatQuantity(m_values.quantity, m_sub));
        emit refused(typed.errorKey);
        return;
    }
    if (*v != m_values.quantity && m_actions.setQuantity)
        m_actions.setQuantity(m_values.productId, *v); // 0 removes the line
    else if (!m_qtyFocused)
        setQtyText(formatQuantity(m_values.quantity, m_sub));
}

void LineRowController::editPrice(const QString& text)
{
    setPriceText(text); // typing alone does not commit
}

bool LineRowController::commitPrice()
{
    const auto v = readDecimal(m_priceText);
    // The field still showing the line's own price (2 decimals) is no new price: a price
    // stored with more decimals is not rounded by a focus passing through.
    if (!v || m_priceText == formatPrice(m_values.unitPrice)) {
        setPriceText(formatPrice(m_values.unitPrice)); // the line's price, committed as it stands
        if (m_actions.priceCommitted)
            m_actions.priceCommitted(m_values.productId);
        return true;
    }
    if (*v < 0 || !std::isfinite(*v)) {
        setPriceText(formatPrice(m_values.unitPrice));
        emit refused(u"auto.price_cannot_be_negative"_s);
        return false;
    }
    if (*v != m_values.unitPrice && m_actions.setPrice)
        m_actions.setPrice(m_values.productId, *v);
    if (m_actions.priceCommitted)
        m_actions.priceCommitted(m_values.productId);
    if (!m_priceFocused)
        setPriceText(formatPrice(*v));
    return true;
}

void LineRowController::remove()
{
    if (m_actions.remove)
        m_actions.remove(m_values.productId);
}

LineRowsModel::LineRowsModel(LineActions actions, QObject* parent) : QAbstractListModel(parent), m_actions(std::move(actions)) { }

int LineRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LineRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    LineRowController* row = m_rows[size_t(index.row())];
    if (role == RowRole)
        return QVariant::fromValue(row);
    if (role == ProductIdRole)
        return row->productId();
    return {};
}

QHash<int, QByteArray> LineRowsModel::roleNames() const
{
    return {{RowRole, "row"}, {ProductIdRole, "productId"}};
}

int LineRowsModel::indexOf(qint64 productId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->productId() == productId)
            return int(i);
    return -1;
}

LineRowController* LineRowsModel::rowFor(qint64 productId) const
{
    const int i = indexOf(productId);
    return i < 0 ? nullptr : m_rows[size_t(i)];
}

LineRowController* LineRowsModel::rowAt(int index) const
{
    return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)] : nullptr;
}

void LineRowsModel::setLines(const std::vector<LineValues>& lines, const QList<Conversion>& conversions)
{
    const int before = int(m_rows.size());
    // Rows whose product left the lines go first, from the back.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const qint64 id = m_rows[size_t(i)]->productId();
        const bool kept = std::any_of(lines.begin(), lines.end(), [id](const LineValues& l) { return l.productId == id; });
        if (!kept) {
            beginRemoveRows({}, i, i);
            m_rows[size_t(i)]->deleteLater();
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }
    }
    // Then each position takes its line: kept rows move there, new ones are inserted.
    for (size_t pos = 0; pos < lines.size(); ++pos) {
        const LineValues& l = lines[pos];
        if (pos < m_rows.size() && m_rows[pos]->productId() == l.productId) {
            m_rows[pos]->update(l, conversions);
            continue;
        }
        const int at = indexOf(l.productId);
        if (at >= 0) {
            beginMoveRows({}, at, at, {}, int(pos));
            LineRowController* row = m_rows[size_t(at)];
            m_rows.erase(m_rows.begin() + at);
            m_rows.insert(m_rows.begin() + long(pos), row);
            endMoveRows();
            row->update(l, conversions);
            continue;
        }
        beginInsertRows({}, int(pos), int(pos));
        auto* row = new LineRowController(l, conversions, m_actions, this);
        connect(row, &LineRowController::refused, this, &LineRowsModel::refused);
        m_rows.insert(m_rows.begin() + long(pos), row);
        endInsertRows();
    }
    if (int(m_rows.size()) != before)
        emit countChanged();
}

} // namespace brovan
