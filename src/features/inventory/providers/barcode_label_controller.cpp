/*
 * Loads one page of products, keeps a copy of the chosen one, and turns it with the copies, paper
 * and resolution into a label PDF for printing. The list, the search and the selected index share
 * one filter, so positions in the drop-down agree. Changes to the selection, paper or resolution
 * also refresh the density verdict, which the screen shows and the print obeys. Printing checks
 * the value first, shapes the texts here, builds the PDF on a worker and then awaits the print
 * service, with the busy flag held throughout.
 */
#include "features/inventory/providers/barcode_label_controller.h"

#include "core/export/code128.h"
#include "core/export/report_pdf.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/inventory/providers/catalogue_providers.h"
#include "features/sales/providers/remote_list_state.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
ProductQuery labelListQuery()
{
    ProductQuery q;
    q.search.clear();
    q.sortBy = u"name"_s;
    q.sortOrder = u"ASC"_s;
    q.page = 1;
    q.limit = BarcodeLabelController::listLimit;
    return q;
}

// A value as a message quotes it: a long one only by its start, so the message stays
// readable whatever the value holds.
QString shownLabelValue(const QString& value)
{
    constexpr int shown = 24;
    return value.size() <= shown ? value : value.left(shown) + u'\u2026';
}

// Everything one PDF build needs, held by value, so the worker reads nothing from the controller
// while the user goes on changing it.
struct LabelJob {
    BarcodeLabel label;
    int copies = 1;
    LabelPaper paper = LabelPaper::A4;
    int dpi = BarcodeLabelPdf::rollDpi;
    LabelShapes shapes;
};
} // namespace

BarcodeLabelController::BarcodeLabelController(QObject* parent) : FormController(parent)
{
    m_list = CatalogueProviders::productListProvider(labelListQuery(), this);
    connect(m_list, &RemoteValue::changed, this, &BarcodeLabelController::listChanged);
    // The density verdict depends on the value, the paper and the resolution; setDpi announces
    // itself through paperChanged, so these two connections cover all three.
    connect(this, &BarcodeLabelController::selectionChanged, this, &BarcodeLabelController::densityChanged);
    connect(this, &BarcodeLabelController::paperChanged, this, &BarcodeLabelController::densityChanged);
    m_list->load();
}

bool BarcodeLabelController::loading() const
{
    return RemoteList::loading(m_list);
}

QString BarcodeLabelController::loadError() const
{
    return RemoteList::error(m_list);
}

QList<ProductModel> BarcodeLabelController::products() const
{
    return CatalogueProviders::productPageOf(m_list).products;
}

bool BarcodeLabelController::matches(const ProductModel& p, const QString& search)
{
    if (search.trimmed().isEmpty())
        return true;
    const QString needle = search.toLower();
    return p.name.toLower().contains(needle) || p.sku.toLower().contains(needle);
}

QVariantList BarcodeLabelController::items() const
{
    QVariantList out;
    for (const ProductModel& p : products())
        if (matches(p, m_search))
            out << QVariantMap{{u"id"_s, p.id}, {u"text"_s, labelNameOf(p) + u" ("_s + p.sku + u')'}};
    return out;
}

int BarcodeLabelController::selectedIndex() const
{
    if (!m_selected)
        return -1;
    // Counts only products that pass the filter, to match the order of items(): with A, B and C
    // loaded and A hidden by the search, C is at 1.
    int i = 0;
    for (const ProductModel& p : products()) {
        if (!matches(p, m_search))
            continue;
        if (p.id == m_selected->id)
            return i;
        ++i;
    }
    return -1;
}

void BarcodeLabelController::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    // The selection stays: a product hidden by the search can still be printed.
    m_search = text;
    emit listChanged();
}

void BarcodeLabelController::select(const QString& id)
{
    // An id that is absent or hidden by the search leaves the current selection as it was.
    for (const ProductModel& p : products()) {
        if (matches(p, m_search) && p.id == id) {
            selectProduct(p);
            return;
        }
    }
}

void BarcodeLabelController::selectProduct(const ProductModel& product)
{
    m_selected = product;
    emit selectionChanged();
    emit copiesChanged(); // the preview count follows the selection
    // selectedIndex notifies through listChanged, so a new selection has to raise it although the
    // list is the same.
    emit listChanged();
}

int BarcodeLabelController::copiesFrom(const QString& text)
{
    // A typed number like any other ("১০" is ten); a count is whole, and anything else
    // prints one copy.
    const std::optional<double> n = readTypedNumber(text);
    // "2.5" and unreadable text give 1. Whole numbers are clamped while still a double, so 0 gives
    // 1, 250 gives 100, and a huge number never reaches the int conversion out of range.
    if (!n || *n != std::floor(*n))
        return 1;
    return int(std::clamp(*n, 1.0, double(maxCopies)));
}

void BarcodeLabelController::setCopiesText(const QString& text)
{
    const int n = copiesFrom(text);
    if (assignIfChanged(m_copies, n))
        emit copiesChanged();
}

void BarcodeLabelController::setPaper(const QString& paper)
{
    // Any text other than "roll" selects A4.
    const LabelPaper p = paper == u"roll"_s ? LabelPaper::Roll : LabelPaper::A4;
    if (assignIfChanged(m_paper, p))
        emit paperChanged();
}

void BarcodeLabelController::setDpi(int dpi)
{
    // Compared with the resolution in force, not with m_dpi: choosing the paper's usual value
    // while m_dpi is 0 stores nothing, and the resolution goes on following the paper. Once
    // stored, a value stays through paper changes.
    if (dpi <= 0 || dpi == this->dpi())
        return;
    m_dpi = dpi;
    emit paperChanged();
}

LabelFit BarcodeLabelController::labelFit() const
{
    return BarcodeLabelPdf::fit(labelValue(), m_paper, dpi());
}

bool BarcodeLabelController::densityRefused() const
{
    const QString value = labelValue();
    // Empty or unencodable values are not counted as too dense; printNow handles them earlier,
    // with their own outcome.
    return !value.isEmpty() && Code128::isValid(value) && labelFit().verdict == LabelFit::Verdict::TooDense;
}

QString BarcodeLabelController::densityNote() const
{
    const QString value = labelValue();
    if (value.isEmpty() || !Code128::isValid(value))
        return {};
    const LabelFit f = labelFit();
    const QString dpiText = Fmt::localiseDigits(QString::number(dpi()));
    if (f.verdict == LabelFit::Verdict::TooDense)
        return t(u"ui_inventory.barcode_too_dense"_s, {{u"value"_s, shownLabelValue(value)}, {u"dpi"_s, dpiText}});
    if (f.verdict == LabelFit::Verdict::Thin)
        return t(u"ui_inventory.barcode_thin"_s, {{u"value"_s, shownLabelValue(value)}, {u"dpi"_s, dpiText},
            {u"width"_s, Fmt::localiseDigits(QString::number(f.moduleMm, 'f', 2))}});
    return {};
}

QString BarcodeLabelController::labelValueOf(const ProductModel& p)
{
    const QString barcode = p.barcode.value_or(QString()).trimmed();
    return barcode.isEmpty() ? p.sku : barcode;
}

QString BarcodeLabelController::labelNameOf(const ProductModel& p)
{
    return p.nameBn ? *p.nameBn : p.name;
}

QString BarcodeLabelController::priceLabelOf(double price)
{
    // Adding 0.0 turns a negative zero into plain zero, so no "-0" is printed; a price of 12.5
    // shows as 13.
    return QString::fromUtf16(Fmt::takaSign) + QString::number(Rounding::halfUp(price, 0) + 0.0, 'f', 0);
}

void BarcodeLabelController::print()
{
    printNow();
}

QCoro::Task<> BarcodeLabelController::printNow()
{
    // The busy flag keeps a second print from starting while one is still being built or handed
    // over.
    if (busy() || !m_selected)
        co_return;
    const QString value = labelValueOf(*m_selected);
    if (value.isEmpty())
        co_return;
    // Refused here, with the reason, before any document is made.
    if (const Code128::Refusal refusal = Code128::check(value); refusal != Code128::Refusal::None) {
        // An empty refusal ends quietly; the other refusals tell the user which limit the value
        // broke.
        if (refusal != Code128::Refusal::Empty)
            showError(t(refusal == Code128::Refusal::TooLong ? u"ui_inventory.barcode_too_long"_s
                                                             : u"ui_inventory.barcode_outside_set"_s,
                {{u"value"_s, shownLabelValue(value)}}));
        co_return;
    }
    // Too dense for the label at the printer's resolution: its bars would be thinner
    // than a printer dot or a scanner can tell apart. Refused before anything is made.
    if (densityRefused()) {
        showError(densityNote());
        co_return;
    }
    setBusy(true);
    // The controller can be destroyed during either await; the QPointer then reads null, and the
    // coroutine ends without touching the busy state or showing an error.
    QPointer guard{this};
    QString failure;
    try {
        LabelJob job{BarcodeLabel{labelNameOf(*m_selected), value, priceLabelOf(m_selected->salePrice)}, m_copies, m_paper,
            dpi(), {}};
        // Both texts must be shaped before m_shapes is copied into the job, because the worker
        // draws from that copy. Shapes stay in m_shapes for later prints.
        BarcodeLabelPdf::preShape(m_shapes, job.label.name, BarcodeLabelPdf::nameSize);
        BarcodeLabelPdf::preShape(m_shapes, job.label.price, BarcodeLabelPdf::priceSize, true);
        job.shapes = m_shapes;
        const QString jobName = job.label.name + u".pdf"_s;
        const QByteArray pdf = co_await buildPdfOnWorker(
            [](const LabelJob& j) { return BarcodeLabelPdf::build(j.label, j.copies, j.paper, j.shapes, j.dpi); }, job);
        if (!guard)
            co_return;
        co_await Platform::printService().printPdf(pdf, jobName);
    } catch (const PrintFailure& e) {
        // A PrintFailure carries a translation key, so it is put into the page's language; other
        // exceptions offer only their own text.
        failure = t(e.key);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!guard)
        co_return;
    if (!failure.isEmpty())
        showError(t(u"auto.export_failed"_s, {{u"error"_s, failure}}));
    // Reached after success and failure alike; without it the busy check would turn away every
    // later print.
    setBusy(false);
}

} // namespace brovan
