#pragma once

#include "core/database/generated/verticals.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// The preview of an instalment plan, in the order the form shows it.
struct EmiPlan {
    double principal = 0;
    double totalInterest = 0;
    double totalPayable = 0;
    double monthlyInstalment = 0;
    bool operator==(const EmiPlan&) const = default;
};

// A sale as the hub lists it: the columns its table shows, without the terms, dates,
// notes and sync columns a whole `ShowroomSale` decodes (a tenth of them are shown).
struct ShowroomHubLine {
    qint64 id = 0;
    QString saleNumber;
    QString bikeName;
    QString paymentType;
    qint64 durationMonths = 0;
    double totalPayable = 0;
    double totalCollected = 0;
    double totalDue = 0;
    QString status;
};
// Every sale, newest first, with the hub's two sums (added in that order) worked out in
// the same read.
struct ShowroomHubList {
    std::vector<ShowroomHubLine> lines;
    double totalDue = 0;
    double totalCollected = 0;
};

// The showroom's bike sales and their instalment schedules. Every write is one
// transaction with the sale's outbox row; instalment rows never leave this device.
class ShowroomRepository {
public:
    using ScheduleBuilder = std::function<std::vector<InstallmentSchedulesCompanion>(qint64 saleId)>;

    explicit ShowroomRepository(AppDatabase& db) : m_db(&db) { }
    static ShowroomRepository forCurrentDatabase();

    // Inserts the sale and the rows the builder gives for its id, and queues the sale's
    // CREATE. Gives the sale's local id.
    static qint64 createSaleWithSchedule(DbConnection& c, const ShowroomSalesCompanion& sale, const ScheduleBuilder& schedule);
    QCoro::Task<qint64> createSaleWithSchedule(ShowroomSalesCompanion sale, ScheduleBuilder schedule) const;

    QCoro::Task<std::optional<ShowroomSale>> getSale(qint64 id) const;
    // The sale's instalments, first to last. An instalment sale that has none here (it was
    // recorded on another device, or this file was reset) gets them rebuilt from its
    // stored terms, with what it has collected applied in instalment order.
    static std::vector<InstallmentSchedule> getSchedules(DbConnection& c, qint64 saleId);
    QCoro::Task<std::vector<InstallmentSchedule>> getSchedules(qint64 saleId) const;
    // Every sale, newest first; with a status only those with it.
    LiveQuery<std::vector<ShowroomSale>>* watchSales(QObject* parent, std::optional<QString> status = std::nullopt) const;
    // The hub's list of every sale, read and summed on the worker; shared, so a new
    // delivery is taken without copying its rows.
    static ShowroomHubList readHubList(DbConnection& c);
    LiveQuery<std::shared_ptr<const ShowroomHubList>>* watchHubList(QObject* parent) const;

    // Pays up to `amount` on one instalment (never more than it still owes, never carried
    // to the next), moves the sale's totals and queues its UPDATE. Gives what was applied.
    static double payInstallment(DbConnection& c, qint64 instalmentId, qint64 saleId, double amount);
    QCoro::Task<double> payInstallment(qint64 instalmentId, qint64 saleId, double amount) const;

    // The sale's outbox payload; withTotals adds what a payment changes.
    static QJsonObject salePayload(DbConnection& c, const ShowroomSale& sale, bool withTotals = false);

private:
    AppDatabase* m_db;
};

// What the showroom's screens call: numbering, the schedule, the preview.
class ShowroomService {
public:
    explicit ShowroomService(ShowroomRepository repository) : m_repository(repository) { }
    static ShowroomService forCurrentDatabase();

    // Fails with the instalment engine's argument error (nothing written) on bad terms.
    QCoro::Task<qint64> createSale(QString bikeName, std::optional<QString> chassisNumber, std::optional<QString> colour,
        qint64 customerId, int months, double price, double downPayment, double monthlyRate,
        std::optional<QString> engineNumber, QString paymentType) const;
    // The companion and schedule rows createSale would write, built before any write.
    static ShowroomSalesCompanion saleCompanion(const QString& saleNumber, const QString& bikeName,
        const std::optional<QString>& chassisNumber, const std::optional<QString>& colour, qint64 customerId, int months,
        double price, double downPayment, double monthlyRate, const std::optional<QString>& engineNumber,
        const QString& paymentType, std::vector<InstallmentSchedulesCompanion>* rowsWithoutSale);
    static EmiPlan calcEmi(int months, double price, double downPayment, double monthlyRate);
    QCoro::Task<double> payInstallment(qint64 instalmentId, qint64 saleId, double amount) const;
    const ShowroomRepository& repository() const { return m_repository; }

private:
    ShowroomRepository m_repository;
};

} // namespace brovan
