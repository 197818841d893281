// The sales entry screens as they open: each screen's own inputs, flags and filters
// start at the same values every time it is opened, whatever the shared carts hold.
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/document_cart.h"

#include "platform/platform.h"
#include "support/qml_harness.h"

#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace sales_screen_start_test {

// One screen: its type, where its values are read (an object name along the visual
// tree, or "" for the page itself, then a property path) and what each must be.
struct StartValue {
    const char* object; // "" the page; otherwise an item's object name
    const char* property; // "a.b": property b of the object held in property a
    QVariant expected;
    bool inInterfaceDigits = false; // a figure the form writes: in the interface language's digits
};
struct ScreenStart {
    const char* screen;
    std::vector<StartValue> values;
    // The date the screen starts at (today), read as "object.property"; none when it has none.
    const char* today = nullptr;
};

void PrintTo(const ScreenStart& s, std::ostream* os)
{
    *os << s.screen;
}

const QVariant noDate = QVariant(QDate());

std::vector<ScreenStart> screenStarts()
{
    return {
        {"CreateInvoiceScreen",
            {{"", "form.paymentMethod", u"cash"_s}, {"", "form.discountType", u"amount"_s}, {"", "form.discountText", u"0"_s, true},
                {"", "form.receivedText", u"0"_s, true}, {"", "form.notes", QString()}, {"", "form.dueDate", noDate},
                {"", "form.submitting", false}, {"", "form.loading", false}, {"", "form.effectiveExcess", u"none"_s},
                {"discountField", "text", u"0"_s, true}, {"receivedField", "text", u"0"_s, true},
                // An empty form at 0 owes nothing and has cleared nothing: neither line shows.
                {"outstandingRow", "visible", false}, {"duesCleared", "visible", false}},
            "form.invoiceDate"},
        {"CreateQuotationScreen",
            {{"", "ctl.saving", false}, {"documentDiscount", "text", u"0"_s, true}, {"documentTax", "text", u"0"_s, true}}, "ctl.date"},
        {"CreateSalesOrderScreen",
            {{"", "ctl.saving", false}, {"", "ctl.deliveryDate", QVariant()}, {"documentDiscount", "text", u"0"_s, true},
                {"documentTax", "text", u"0"_s, true}},
            "ctl.orderDate"},
        {"InvoicesListScreen",
            {{"", "model.searchText", QString()}, {"", "model.dayFilter", noDate}, {"", "model.statusFilter", u"all"_s},
                {"", "model.sortKey", u"date"_s}, {"", "model.ascending", false}}},
    };
}

class SalesScreenStart : public CatalogueTest, public ::testing::WithParamInterface<ScreenStart> {
protected:
    void TearDown() override
    {
        resetCartForTests();
        quotationCartProvider().clear();
        salesOrderCartProvider().clear();
        CatalogueTest::TearDown();
    }
    static QQuickItem* findItem(QQuickItem* at, const QString& name)
    {
        if (at->objectName() == name)
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* hit = findItem(child, name))
                return hit;
        return nullptr;
    }
    static QVariant read(QObject* object, const QString& path)
    {
        QVariant v;
        for (const QString& step : path.split(u'.')) {
            if (!object)
                return QVariant(u"<no object before "_s + step + u'>');
            v = object->property(step.toLatin1().constData());
            object = v.value<QObject*>();
        }
        return v;
    }
};

TEST_P(SalesScreenStart, OpensAtItsStartValues)
{
    grantOnly({u"sales.invoice.create"_s, u"sales.quotation.manage"_s, u"sales.order.manage"_s});
    // The shared carts hold what another visit left: a discount and a tax.
    cartProvider().setDiscount(15);
    quotationCartProvider().setDiscount(7);
    quotationCartProvider().setTax(3);
    salesOrderCartProvider().setDiscount(7);
    salesOrderCartProvider().setTax(3);

    const ScreenStart& s = GetParam();
    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    QmlLoad load = loadQml(*engine, moduleQmlFile(QString::fromLatin1(s.screen)));
    ASSERT_TRUE(load.ok()) << qPrintable(load.problems.join(u'\n'));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr);
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(1366, 800));
    window->resize(1366, 800);
    window->show();
    QCoreApplication::processEvents();

    for (const StartValue& v : s.values) {
        QObject* at = page;
        if (*v.object) {
            QQuickItem* item = findItem(page, QString::fromLatin1(v.object));
            ASSERT_NE(item, nullptr) << v.object;
            // An amount row's own field holds its text.
            if (QQuickItem* field = findItem(item, u"amountField"_s))
                item = field;
            at = item;
        }
        const QVariant got = read(at, QString::fromLatin1(v.property));
        if (v.expected.metaType() == QMetaType::fromType<QDate>())
            EXPECT_EQ(got.toDate(), v.expected.toDate()) << v.object << " " << v.property;
        else if (!v.expected.isValid())
            EXPECT_TRUE(!got.isValid() || got.isNull() || !got.toDateTime().isValid()) << v.property;
        else
            EXPECT_EQ(got.toString(), v.inInterfaceDigits ? Fmt::localiseDigits(v.expected.toString()) : v.expected.toString())
                << v.object << " " << v.property;
    }
    if (s.today)
    {
        const QVariant d = read(page, QString::fromLatin1(s.today));
        const QDate day = d.metaType() == QMetaType::fromType<QDate>() ? d.toDate() : BusinessDay::dayOf(d.toDateTime());
        // The shop's today, by the program's clock (tests may set it) or the system's.
        EXPECT_TRUE(day == BusinessDay::dayOf(Platform::clock().now()) || day == BusinessDay::today())
            << s.today << " " << qPrintable(day.toString());
    }
}

INSTANTIATE_TEST_SUITE_P(SalesScreens, SalesScreenStart, ::testing::ValuesIn(screenStarts()),
    [](const auto& info) { return std::string(info.param.screen); });

} // namespace sales_screen_start_test
} // namespace brovan::test
