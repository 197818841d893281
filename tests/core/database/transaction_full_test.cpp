// A transaction that meets a full file. The engine may then roll the whole transaction
// back on its own (a one-row INSERT keeps nothing to undo it alone): the write fails
// whole with the engine's reason, whatever the levels above it or a caller that goes
// on past the failed statement do; nothing of it is stored, what was there stays, and
// the connection writes again once there is room.
#include "core/database/db_connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace transaction_full_test {

enum class Shape { Plain, InASavepoint, GoesOnPastTheFailure };
struct FullCase {
    const char* name;
    Shape shape;
};

class TransactionOnAFullFile : public ::testing::TestWithParam<FullCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        c.open(dir.filePath(u"full.db"_s), u"full-test-key"_s);
        c.execute(u"CREATE TABLE sale (k INTEGER PRIMARY KEY, v TEXT)"_s);
        c.execute(u"CREATE TABLE line (k INTEGER PRIMARY KEY, v TEXT)"_s);
        c.execute(u"INSERT INTO sale (v) VALUES ('kept')"_s);
    }
    void limitToNow(bool full)
    {
        const qint64 pages = c.scalar(u"PRAGMA page_count"_s).toLongLong();
        c.executeScript(u"PRAGMA max_page_count = "_s + QString::number(full ? pages : 1000000000));
    }
    // A sale and its line; the line is what needs room.
    void write(const QString& line)
    {
        const auto addLine = [&](DbConnection& t) { t.execute(u"INSERT INTO line (v) VALUES (?)"_s, {line}); };
        c.transaction([&](DbConnection& t) {
            t.execute(u"INSERT INTO sale (v) VALUES ('new')"_s);
            switch (GetParam().shape) {
            case Shape::Plain:
                addLine(t);
                break;
            case Shape::InASavepoint:
                t.transaction(addLine);
                break;
            case Shape::GoesOnPastTheFailure:
                try {
                    t.transaction(addLine);
                } catch (const DatabaseError&) {
                }
                t.execute(u"INSERT INTO sale (v) VALUES ('after')"_s);
                break;
            }
        });
    }
    QStringList sales()
    {
        QStringList out;
        for (const SqlRow& r : c.query(u"SELECT v FROM sale ORDER BY k"_s))
            out << r.value(u"v"_s).toString();
        return out;
    }

    QTemporaryDir dir;
    DbConnection c;
};

TEST_P(TransactionOnAFullFile, FailsWholeWithTheReasonAndWritesAgainWithRoom)
{
    limitToNow(true);
    QString error;
    try {
        write(QString(20000, QChar(0x09B2))); // "ল", three bytes each: pages of its own
    } catch (const DatabaseError& e) {
        error = e.message();
    }
    EXPECT_TRUE(error.contains(u"full"_s)) << "reported as: " << error.toStdString();
    EXPECT_EQ(sales(), QStringList{u"kept"_s});
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM line"_s).toInt(), 0);
    EXPECT_EQ(c.transactionDepth(), 0);
    EXPECT_FALSE(c.inTransaction());

    limitToNow(false);
    ASSERT_NO_THROW(write(u"line"_s));
    const QStringList expected = GetParam().shape == Shape::GoesOnPastTheFailure
        ? QStringList{u"kept"_s, u"new"_s, u"after"_s}
        : QStringList{u"kept"_s, u"new"_s};
    EXPECT_EQ(sales(), expected);
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM line"_s).toInt(), 1);
    EXPECT_EQ(c.transactionDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TransactionOnAFullFile,
    ::testing::Values(FullCase{"Plain", Shape::Plain}, FullCase{"InASavepoint", Shape::InASavepoint},
        FullCase{"GoesOnPastTheFailure", Shape::GoesOnPastTheFailure}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace transaction_full_test
} // namespace brovan
