// A transaction whose COMMIT the engine refuses: here because another connection to the
// same file is reading (the file is locked), as a second database object on one file
// does. The write is rolled back and the error is the engine's own; the connection is
// left as it was before the transaction, so the next one (nested or not) commits once
// the lock is gone. A connection that counted the failed level twice named a savepoint
// "s-1" in every later transaction and failed each with a syntax error.
#include "core/database/db_connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace transaction_commit_test {

struct CommitCase {
    const char* name;
    bool nested; // the write sits in a savepoint inside the refused transaction
};

class TransactionCommitTest : public ::testing::TestWithParam<CommitCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(u"locked.db"_s);
        writer.open(file, u"commit-test-key"_s);
        writer.execute(u"CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)"_s);
        reader.open(file, u"commit-test-key"_s);
    }

    void write(DbConnection& c, const QString& v)
    {
        if (GetParam().nested)
            c.transaction([&](DbConnection& t) { t.transaction([&](DbConnection& s) { insert(s, v); }); });
        else
            c.transaction([&](DbConnection& t) { insert(t, v); });
    }
    static void insert(DbConnection& c, const QString& v) { c.execute(u"INSERT INTO t (v) VALUES (?)"_s, {v}); }

    QTemporaryDir dir;
    DbConnection writer;
    DbConnection reader;
};

TEST_P(TransactionCommitTest, ARefusedCommitRollsBackAndLeavesTheConnectionUsable)
{
    // The reader's open read keeps the file locked against the writer's commit.
    reader.executeScript(u"BEGIN"_s);
    EXPECT_EQ(reader.scalar(u"SELECT count(*) FROM t"_s).toLongLong(), 0);

    QString error;
    try {
        write(writer, u"refused"_s);
    } catch (const DatabaseError& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.contains(u"locked"_s)) << error.toStdString();
    EXPECT_EQ(writer.transactionDepth(), 0);
    EXPECT_FALSE(writer.inTransaction());

    reader.executeScript(u"COMMIT"_s);
    // Twice: a depth counted wrong shows at the first, a transaction left open at the second.
    ASSERT_NO_THROW(write(writer, u"after"_s));
    ASSERT_NO_THROW(write(writer, u"again"_s));
    EXPECT_EQ(writer.transactionDepth(), 0);
    const auto rows = reader.query(u"SELECT v FROM t ORDER BY k"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(u"v"_s).toString(), u"after"_s);
    EXPECT_EQ(rows[1].value(u"v"_s).toString(), u"again"_s);
}

INSTANTIATE_TEST_SUITE_P(Levels, TransactionCommitTest,
    ::testing::Values(CommitCase{"Plain", false}, CommitCase{"WithASavepoint", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace transaction_commit_test
} // namespace brovan
