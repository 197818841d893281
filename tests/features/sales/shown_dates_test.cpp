// A day on a screen is in the one shared form, whichever controller writes it:
// "05-03-2025" on an English page, "০৫-০৩-২০২৫" on a Bengali one, never a form of the
// controller's own ("5/3/2025", "05/03/2025") nor Latin digits on a Bengali page. What
// each one shows for no day stays its own ("—" or nothing).
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/accounting/providers/expense_controllers.h"
#include "features/accounting/providers/party_profile_controller.h"
#include "features/accounting/providers/recurring_invoice_controllers.h"
#include "features/banking/providers/cheque_loan_controllers.h"
#include "features/dashboard/providers/dashboard_controller.h"
#include "features/deliveries/providers/local_records_controllers.h"
#include "features/inventory/data/batch_repository.h"
#include "features/pharmacy/providers/pharmacy_controllers.h"
#include "features/purchases/data/purchase_bills.h"
#include "features/purchases/providers/purchase_order_form_controller.h"
#include "features/sales/providers/document_form_controller.h"
#include "features/sales/providers/order_dialog_controllers.h"
#include "support/language_scope.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace shown_dates_test {

const QDateTime kDay(QDate(2025, 3, 5), QTime(9, 0));

struct ShownDate {
    const char* name;
    std::function<QString()> text;
    QString english;
    QString bengali;
};

QString refusal(const QDate& expiry)
{
    return ExpiredStockRefusal(ExpiredStock{1, u"Napa"_s, u"N-1"_s, expiry}).text(u"auto.sale_only_expired_stock"_s);
}

QString expiryLine(const QDateTime& expiry)
{
    PharmacyBatch b;
    b.productName = u"Napa"_s;
    b.batchNumber = u"N-1"_s;
    b.quantity = 3;
    b.expiryDate = expiry;
    return pharmacyBatchTile(b, expiry.addDays(-13)).value(u"expiryLine"_s).toString();
}

// The date of a party's ledger line; 0 is a line without one.
QString ledgerDay(qint64 ms)
{
    ProfileLedgerModel model;
    ProfileEntry e;
    e.at = ms;
    model.setEntries({e});
    return model.data(model.index(0), ProfileLedgerModel::DateRole).toString();
}

TEST(ShownDates, EveryScreenShowsItsDayInTheSharedFormAndThePagesDigits)
{
    ProjectFormController project;
    ChequeFormController cheque;
    const std::vector<ShownDate> cases = {
        {"document form", [] { return DocumentFormController::dateText(kDay); }, u"05-03-2025"_s, u"০৫-০৩-২০২৫"_s},
        {"document form, none", [] { return DocumentFormController::dateText(QVariant()); }, u"—"_s, u"—"_s},
        {"order dialog", [] { return orderDialogDateText(kDay); }, u"05-03-2025"_s, u"০৫-০৩-২০২৫"_s},
        {"order dialog, none", [] { return orderDialogDateText(QDateTime()); }, QString(), QString()},
        {"project form", [&] { return project.dayText(kDay); }, u"05-03-2025"_s, u"০৫-০৩-২০২৫"_s},
        {"cheque form", [&] { return cheque.dayText(kDay); }, u"05-03-2025"_s, u"০৫-০৩-২০২৫"_s},
        {"cheque form, none", [&] { return cheque.dayText(QDateTime()); }, QString(), QString()},
        {"project form, none", [&] { return project.dayText(QDateTime()); }, u"—"_s, u"—"_s},
        {"recurring invoice", [] { return RecurringInvoiceFormController::dayText(kDay); }, u"05-03-2025"_s,
            u"০৫-০৩-২০২৫"_s},
        {"recurring invoice, none", [] { return RecurringInvoiceFormController::dayText(QDateTime()); }, u"—"_s, u"—"_s},
        {"expense list", [] { return ExpenseListController::dateText(kDay); }, u"05-03-2025"_s, u"০৫-০৩-২০২৫"_s},
        {"purchase bill", [] { PurchaseBill b; b.date = u"2025-03-05T00:00:00.000Z"_s; return b.dayText(); }, u"05-03-2025"_s,
            u"০৫-০৩-২০২৫"_s},
        {"expense list, none", [] { return ExpenseListController::dateText(QDateTime()); }, QString(), QString()},
        {"party ledger", [] { return ledgerDay(kDay.toMSecsSinceEpoch()); }, u"05-03-2025"_s, u"০৫-০৩-২০২৫"_s},
        {"party ledger, none", [] { return ledgerDay(0); }, QString(), QString()},
        // Two days back and more: the day itself, where today and yesterday are words.
        {"dashboard, older", [] { return DashboardController::relativeDayAt(kDay, kDay.addDays(2)); }, u"05-03-2025"_s,
            u"০৫-০৩-২০২৫"_s},
        {"pharmacy expiry and days left", [] { return expiryLine(kDay); }, u"Expiry: 05-03-2025  (13 days left)"_s,
            u"মেয়াদ: ০৫-০৩-২০২৫  (১৩ দিন বাকি)"_s},
        {"expired stock refusal", [] { return refusal(kDay.date()); },
            u"Napa: only expired stock is left (batch N-1, expired 05-03-2025); it is not sold."_s,
            u"Napa: শুধু মেয়াদোত্তীর্ণ স্টক বাকি (ব্যাচ N-1, মেয়াদ শেষ ০৫-০৩-২০২৫); এটি বিক্রি হয় না।"_s},
    };
    for (const auto& [lang, bengali] : {std::pair{u"en"_s, false}, std::pair{u"bn"_s, true}}) {
        test::LanguageScope page(lang);
        for (const ShownDate& c : cases)
            EXPECT_EQ(c.text(), bengali ? c.bengali : c.english) << c.name << " on a " << lang.toStdString() << " page";
    }
}

// A form that opens on a day of its own hands its calendar the day its field shows, the
// shop's today, whatever zone the machine runs in: the calendar marks the machine's date
// of the value it is given, and the moment the form opened is on the shop's yesterday
// west of it early in the shop's day, on its tomorrow east of it late in the day. At any
// hour one of the first two machines (UTC-12, UTC+14) is on another date than the shop.
// The cheque matures 30 days after it is issued.
TEST(ShownDates, AFormsCalendarOpensOnTheDayItsFieldShowsInAnyZone)
{
    const auto onPage = [](const QObject& form, const char* property) { return form.property(property).toDateTime(); };
    for (const char* machine : {"Etc/GMT+12", "Pacific/Kiritimati", "Asia/Dhaka"}) {
        const test::ScopedTimeZone zone(machine);
        const QDate today = BusinessDay::today();
        ChequeFormController cheque;
        LoanFormController loan;
        RecurringInvoiceFormController recurring;
        QuotationFormController quotation;
        SalesOrderFormController order;
        PurchaseOrderFormController purchase;
        const struct {
            const char* field;
            QDateTime value;
            QString text;
            QDate day;
        } fields[] = {
            {"cheque issue", onPage(cheque, "issueDate"), cheque.dayText(onPage(cheque, "issueDate")), today},
            {"cheque maturity", onPage(cheque, "maturityDate"), cheque.dayText(onPage(cheque, "maturityDate")),
                today.addDays(30)},
            {"loan start", onPage(loan, "startDate"), Fmt::date(onPage(loan, "startDate")), today},
            {"recurring invoice start", onPage(recurring, "startDate"), recurring.startText(), today},
            {"quotation", onPage(quotation, "date"), DocumentFormController::dateText(onPage(quotation, "date")), today},
            {"sales order", onPage(order, "orderDate"), DocumentFormController::dateText(onPage(order, "orderDate")),
                today},
            {"purchase order", onPage(purchase, "orderDate"),
                DocumentFormController::dateText(onPage(purchase, "orderDate")), today},
        };
        for (const auto& f : fields) {
            SCOPED_TRACE(std::string(machine) + " " + f.field);
            EXPECT_EQ(f.value.toLocalTime().date().toString(Qt::ISODate).toStdString(),
                f.day.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(f.text.toStdString(), Fmt::date(f.day).toStdString());
        }
    }
}

}} // namespace brovan::shown_dates_test
