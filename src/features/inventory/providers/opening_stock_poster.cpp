#include "features/inventory/providers/opening_stock_poster.h"

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/assign.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

OpeningStockPoster& OpeningStockPoster::instance()
{
    static OpeningStockPoster* poster = new OpeningStockPoster();
    return *poster;
}

OpeningStockPoster::OpeningStockPoster()
{
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { m_requestIds.clear(); });
}

void OpeningStockPoster::setBusy(bool b)
{
    if (assignIfChanged(m_busy, b))
        emit busyChanged();
}

QString OpeningStockPoster::requestIdFor(qint64 productId, const QString& text)
{
    auto& [sentText, requestId] = m_requestIds[productId];
    // Another quantity is another movement: it gets an id of its own.
    if (requestId.isEmpty() || sentText != text) {
        sentText = text;
        requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    return requestId;
}

QCoro::Task<OpeningStockOutcome> OpeningStockPoster::post(std::vector<OpeningStockPost> posts)
{
    // The poster lives as long as the process, so "this" outlasts every await here.
    setBusy(true);
    const quint64 epoch = DbEpoch::instance().value();
    const ScopeTicket ticket;
    OpeningStockOutcome out;
    for (const OpeningStockPost& p : posts) {
        // Signed out, or another company's file opened, since the run began: the boxes
        // left belong to a session that has ended, and their product ids to a file no
        // longer open. Posted now they would go out under the new session, and their
        // request ids would sit in the new file's table, where the same product ids
        // name other products. They are not sent.
        if (!ticket.holds()) {
            out.failedNames << p.name;
            continue;
        }
        QJsonObject body = p.body;
        body.insert(u"clientRequestId"_s, requestIdFor(p.productId, p.text));
        bool ok = true;
        try {
            co_await ApiClient::instance().postData(u"/inventory/stock-movements"_s, body);
        } catch (...) {
            ok = false;
        }
        if (ok) {
            // After a database change the product ids name other products: the id
            // table was emptied then and is left alone.
            if (DbEpoch::instance().value() == epoch)
                m_requestIds.remove(p.productId);
            out.sent.push_back(p.productId);
        } else {
            out.failedNames << p.name;
        }
    }
    if (!out.sent.empty() && ticket.holds())
        syncControllerProvider().syncNowFromView(true);
    setBusy(false);
    co_return out;
}

} // namespace brovan
