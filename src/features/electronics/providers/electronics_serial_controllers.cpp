/*
 * Carries out the changes to serial-numbered stock: editing, returning and deleting one unit, and
 * adding a batch of units for a product. Each write first passes the busy and permission checks,
 * then goes to the repository through the form base's write helpers, and on success invalidates
 * the cached serial lists. The batch form keeps its input as rows and checks them in stages, from
 * the cheap local checks to a comparison with the stock held on the server. Two signals split its
 * updates: one for rows that the view must reload, one for the figures derived from their text.
 */
#include "features/electronics/providers/electronics_serial_controllers.h"

#include "core/l10n/localization.h"
#include "core/utils/assign.h"
#include "features/electronics/data/electronics_repository.h"
#include "features/electronics/providers/electronics_controller_support.h"
#include "features/electronics/providers/electronics_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString EleSerialActions::imeiWarning(const QString& imei) const
{
    return ElectronicsRules::imeiWarningText(imei);
}

namespace {

// Every serial list shows the change, also when the page has closed meanwhile.
void eleSerialsChanged()
{
    ElectronicsProviders::invalidateAll(u"serials"_s);
}

} // namespace

// A blank serial number ends here with false and no message of its own, before the permission is
// checked.
QCoro::Task<bool> EleSerialActions::runEdit(QString id, QString serialNumber, QString imei, QString notes)
{
    if (busy() || serialNumber.trimmed().isEmpty() || refuseWithout(eleSerialKey))
        co_return false;
    co_return co_await runWrite(
        [id, serialNumber, imei, notes] { return ElectronicsRepository::instance().updateSerial(id, serialNumber, imei, notes); },
        {.success = t(u"ui_electronics_serials.saved"_s), .afterSuccess = eleSerialsChanged, .saved = QVariant(id)});
}

// One path for two actions: `markReturned` picks both the repository call and the success text, so
// the two must stay in step.
QCoro::Task<bool> EleSerialActions::runChange(QString id, bool markReturned)
{
    if (busy() || refuseWithout(eleSerialKey))
        co_return false;
    co_return co_await runWrite(
        [id, markReturned] {
            return markReturned ? ElectronicsRepository::instance().returnSerial(id)
                                : ElectronicsRepository::instance().deleteSerial(id);
        },
        {.success = t(markReturned ? u"ui_electronics_serials.returned_done"_s : u"ui_electronics_serials.deleted_done"_s),
            .afterSuccess = eleSerialsChanged});
}

// ---- AddSerialsController ----

namespace {

// A refusal that concerns a particular value has it put into the text as `value`; one without a
// value uses the plain text.
QString eleRefusalText(const BatchRefusal& refusal)
{
    return refusal.value.isEmpty() ? Localization::instance().t(refusal.key)
                                   : Localization::instance().t(refusal.key, {{u"value"_s, refusal.value}});
}

} // namespace

AddSerialsController::AddSerialsController(QObject* parent) : FormController(parent)
{
    // The form starts with one blank row and `removeRow` refuses to take the last, so `m_rows` is
    // never empty.
    m_rows << Row{};
}

QVariantList AddSerialsController::rows() const
{
    QVariantList out;
    for (const Row& r : m_rows)
        out << QVariantMap{{u"serial"_s, r.serial}, {u"imei"_s, r.imei}, {u"warning"_s, ElectronicsRules::imeiWarningText(r.imei)}};
    return out;
}

QStringList AddSerialsController::warnings() const
{
    QStringList out;
    for (const Row& r : m_rows)
        out << ElectronicsRules::imeiWarningText(r.imei);
    return out;
}

// A row counts as soon as either field holds more than spaces. Rows (A1, blank), (blank, 123) and
// (blank, blank) give 2.
int AddSerialsController::unitCount() const
{
    int n = 0;
    for (const Row& r : m_rows)
        n += r.serial.trimmed().isEmpty() && r.imei.trimmed().isEmpty() ? 0 : 1;
    return n;
}

void AddSerialsController::setProductId(const QString& id)
{
    if (assignIfChanged(m_productId, id))
        emit textsChanged();
}

void AddSerialsController::addRow()
{
    m_rows << Row{};
    // Both signals are needed: `rows` follows the first, while `warnings` and `unitCount` follow
    // the second.
    emit rowsChanged();
    emit textsChanged();
}

void AddSerialsController::removeRow(int index)
{
    if (m_rows.size() <= 1 || index < 0 || index >= m_rows.size())
        return;
    m_rows.removeAt(index);
    emit rowsChanged();
    emit textsChanged();
}

void AddSerialsController::setRowText(int index, QString Row::*field, const QString& text)
{
    if (index < 0 || index >= m_rows.size() || m_rows[index].*field == text)
        return;
    m_rows[index].*field = text;
    emit textsChanged();
}

void AddSerialsController::setSerial(int index, const QString& text)
{
    setRowText(index, &Row::serial, text);
}

void AddSerialsController::setImei(int index, const QString& text)
{
    setRowText(index, &Row::imei, text);
}

// Any field name other than "imei" writes the serial number. The new text comes from outside the
// input field, so `rowsChanged` is sent even when no row was added; `textsChanged` alone would not
// make `rows` be read again.
void AddSerialsController::scanned(int index, const QString& field, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty() || index < 0 || index >= m_rows.size())
        return;
    (field == u"imei" ? m_rows[index].imei : m_rows[index].serial) = c;
    // Keeps a blank row ready for the next scan. With one row, a scan at index 0 leaves two rows;
    // a second scan at index 0 still leaves two.
    if (index == m_rows.size() - 1)
        m_rows << Row{};
    emit rowsChanged();
    emit textsChanged();
}

int AddSerialsController::pasteBulk(const QString& text)
{
    const QList<EleSerialInput> units = parseBulkSerials(text);
    // Text without a unit leaves the rows as they were.
    if (units.isEmpty())
        return 0;
    // Filled rows come first in their old order, then the pasted units. Rows A1 and blank plus two
    // pasted units become A1, the two units and one blank, and the call returns 2.
    QList<Row> kept;
    for (const Row& r : m_rows)
        if (!(r.serial.trimmed().isEmpty() && r.imei.trimmed().isEmpty()))
            kept << r;
    for (const EleSerialInput& u : units)
        kept << Row{u.serialNumber, u.imei.value_or(QString())};
    kept << Row{};
    m_rows = kept;
    emit rowsChanged();
    emit textsChanged();
    return int(units.size());
}

// Returns false without writing when a check fails or when the IMEI warnings still need an answer.
// A confirmed call starts again from the top, so rows edited in the meantime are checked anew.
QCoro::Task<bool> AddSerialsController::runSave(bool confirmed)
{
    if (busy() || refuseWithout(eleSerialKey))
        co_return false;
    if (m_productId.isEmpty()) {
        showError(t(u"ui_electronics_serials.pick_product"_s));
        co_return false;
    }
    QList<EleSerialInput> inputs;
    for (const Row& r : m_rows) {
        if (r.serial.trimmed().isEmpty() && r.imei.trimmed().isEmpty())
            continue;
        // A unit with an IMEI alone uses that IMEI as its serial number too; (blank, 123) is sent
        // as serial 123 with IMEI 123.
        inputs << EleSerialInput{r.serial.trimmed().isEmpty() ? r.imei.trimmed() : r.serial, r.imei};
    }
    // This first pass judges the batch by itself and needs no request. The same check runs again
    // below against the units in stock.
    if (const auto refusal = refuseBatch(inputs)) {
        showError(eleRefusalText(*refusal));
        co_return false;
    }
    // A unit cost is a typed number: text that is none is refused, not dropped unseen.
    std::optional<double> cost;
    const bool costRead = eleReadOptionalAmount(m_unitCost, t(u"ui_electronics_serials.unit_cost"_s), cost, m_unitCostError);
    // Sent before the result is looked at, so the field's error appears on a bad amount and goes
    // away on a good one.
    emit textsChanged();
    if (!costRead)
        co_return false;
    const int warnings = imeiWarningCount(inputs);
    if (warnings > 0 && !confirmed) {
        emit confirmWarnings(warnings);
        co_return false;
    }
    // Copies, so typing while the write is under way does not alter what is sent.
    const QString productId = m_productId, purchaseRef = m_purchaseRef;
    // Lives in this coroutine's frame, which stays suspended until the write helper is done; that
    // is what lets both lambdas below share it by reference.
    int added = 0;
    co_return co_await runRefusableWrite(
        [productId, inputs, purchaseRef, cost, &added]() -> QCoro::Task<std::optional<QString>> {
            // The units in stock now, read before the write: an IMEI already held is refused.
            const QList<EleSerial> held = co_await ElectronicsRepository::instance().serials(QString(), u"in_stock"_s);
            // A returned text means refused, and `addSerials` is then not reached; `nullopt` means
            // the write went through.
            if (const auto refusal = refuseBatch(inputs, held))
                co_return eleRefusalText(*refusal);
            added = co_await ElectronicsRepository::instance().addSerials(productId, inputs, purchaseRef, cost);
            co_return std::nullopt;
        },
        {.afterSuccess = eleSerialsChanged, .done = [this, &added] {
             // The count is the server's, known only once the write is back.
             showSuccess(t(u"ui_electronics_serials.added_done"_s, {{u"count"_s, added}}));
             emit saved(added);
         }});
}

} // namespace brovan
