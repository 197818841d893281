#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"
#include "features/inventory/data/product_model.h"
#include "features/inventory/domain/barcode_label_pdf.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// Shelf labels of one product of the server's catalogue (its first 200 by name): the
// product, the number of copies (1 to 100) and the paper; the preview's texts; and the
// print, which refuses a value Code 128 cannot carry before it builds anything, then
// hands the PDF to the system's print dialog.
class BarcodeLabelController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY listChanged)
    // The drop-down's entries under the search: {id, text}.
    Q_PROPERTY(QVariantList items READ items NOTIFY listChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY listChanged)
    // Where the selected product stands among the items, -1 when hidden by the search.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY listChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString labelValue READ labelValue NOTIFY selectionChanged)
    Q_PROPERTY(QString labelName READ labelName NOTIFY selectionChanged)
    Q_PROPERTY(QString priceLabel READ priceLabel NOTIFY selectionChanged)
    Q_PROPERTY(double salePrice READ salePrice NOTIFY selectionChanged)
    Q_PROPERTY(int copies READ copies NOTIFY copiesChanged)
    Q_PROPERTY(int previewCount READ previewCount NOTIFY copiesChanged)
    Q_PROPERTY(QString paper READ paper WRITE setPaper NOTIFY paperChanged)
    // The printer's resolution the bars are laid out for: the paper's usual one until
    // the user picks another.
    Q_PROPERTY(int dpi READ dpi WRITE setDpi NOTIFY paperChanged)
    // Before printing: why the selected value cannot be printed on this label at this
    // resolution, or a warning that its bars come out thin; empty when it prints well.
    Q_PROPERTY(QString densityNote READ densityNote NOTIFY densityChanged)
    Q_PROPERTY(bool densityRefused READ densityRefused NOTIFY densityChanged)
public:
    static constexpr int listLimit = 200;
    static constexpr int maxCopies = 100;
    static constexpr int maxPreview = 24;

    explicit BarcodeLabelController(QObject* parent = nullptr);

    bool loading() const;
    QString loadError() const;
    QVariantList items() const;
    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    int selectedIndex() const;
    bool hasSelection() const { return m_selected.has_value(); }
    QString labelValue() const { return m_selected ? labelValueOf(*m_selected) : QString(); }
    QString labelName() const { return m_selected ? labelNameOf(*m_selected) : QString(); }
    QString priceLabel() const { return m_selected ? priceLabelOf(m_selected->salePrice) : QString(); }
    double salePrice() const { return m_selected ? m_selected->salePrice : 0; }
    int copies() const { return m_copies; }
    int previewCount() const { return m_selected ? std::min(m_copies, maxPreview) : 0; }
    QString paper() const { return m_paper == LabelPaper::Roll ? QStringLiteral("roll") : QStringLiteral("a4"); }
    void setPaper(const QString& paper);
    int dpi() const { return m_dpi > 0 ? m_dpi : BarcodeLabelPdf::defaultDpi(m_paper); }
    void setDpi(int dpi);
    LabelFit labelFit() const;
    QString densityNote() const;
    bool densityRefused() const;

    // Chooses the first product under the search with that server id.
    Q_INVOKABLE void select(const QString& id);
    // The copies box: a whole number within 1 to 100, anything else 1.
    Q_INVOKABLE void setCopiesText(const QString& text);
    Q_INVOKABLE void print();
    QCoro::Task<> printNow();
    // Tests choose a product without the server list.
    void selectProduct(const ProductModel& product);
    const LabelShapes& shapes() const { return m_shapes; }

    // The trimmed barcode when it has one, else the SKU as it is.
    static QString labelValueOf(const ProductModel& p);
    // The Bengali name whenever the product has one (even empty), else the name.
    static QString labelNameOf(const ProductModel& p);
    // "৳" and the price in whole taka, plain digits.
    static QString priceLabelOf(double price);
    static int copiesFrom(const QString& text);
    // Whether a product shows under a search text (trimmed to decide, matched as typed).
    static bool matches(const ProductModel& p, const QString& search);

signals:
    void listChanged();
    void selectionChanged();
    void copiesChanged();
    void paperChanged();
    void densityChanged();

private:
    QList<ProductModel> products() const;

    QPointer<RemoteValue> m_list;
    QString m_search;
    std::optional<ProductModel> m_selected;
    int m_copies = 12;
    LabelPaper m_paper = LabelPaper::A4;
    int m_dpi = 0; // 0: the paper's usual resolution
    // Shaped once per text, size and weight, for the life of the screen.
    LabelShapes m_shapes;
};

} // namespace brovan
