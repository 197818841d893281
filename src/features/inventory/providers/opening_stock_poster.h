#pragma once

#include <QJsonObject>
#include <QObject>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <vector>

namespace brovan {

// One opening movement to post: the box it came from (product and text as typed) and
// the body without its request id.
struct OpeningStockPost {
    qint64 productId = 0;
    QString name;
    QString text;
    QJsonObject body;
};

struct OpeningStockOutcome {
    std::vector<qint64> sent; // products whose movement the server accepted
    QStringList failedNames; // in posting order
};

// Posts opening stock movements for the whole process, not for one screen: a user who
// leaves the screen while its posts run must not cut off the rest of them, nor the
// forced sync that brings the new stock home. The client request id of a box is kept
// here, for the same product and text, until the server accepts it, so a post whose
// answer was lost is recognised by the server when it is sent again, also from a
// screen opened later. The ids name local products: they go when the database does.
class OpeningStockPoster : public QObject {
    Q_OBJECT
public:
    static OpeningStockPoster& instance();

    bool busy() const { return m_busy; }
    // The posts one after the other, never in parallel; a failed one does not stop the
    // rest. When any went, a forced sync follows. Once the session or the database ends
    // (a sign-out, another company) the posts not yet sent are dropped and counted as
    // failed.
    QCoro::Task<OpeningStockOutcome> post(std::vector<OpeningStockPost> posts);
    // The request id the next post of this box carries (kept or new).
    QString requestIdFor(qint64 productId, const QString& text);

signals:
    void busyChanged();

private:
    OpeningStockPoster();
    void setBusy(bool b);
    bool m_busy = false;
    QHash<qint64, QPair<QString, QString>> m_requestIds; // product → (text sent, request id)
};

} // namespace brovan
