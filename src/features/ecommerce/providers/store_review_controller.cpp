/*
 * Holds the list of product reviews behind a QML view: a live query delivers all reviews, and a
 * filtered copy of them is what the rows show. The delivery callback and setFilter both go through
 * Parts::refilter, so the copy follows both the data and the filter. The totals and the average
 * bypass the filter and read the live query's value directly. A moderation writes to the
 * repository and leaves the row copy alone.
 */
#include "features/ecommerce/providers/store_review_controller.h"

#include "features/ecommerce/providers/ecommerce_controller_support.h"
#include "features/ecommerce/data/ecommerce_repositories.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace ecommerce_controllers;

struct ReviewsController::Parts {
    // Set by watch() in the constructor and not null after that; the getters dereference it
    // without a check.
    LiveQuery<ReviewBook>* reviews = nullptr;
    std::vector<ProductReview> shown;
    QString filter = u"pending"_s;
    // An empty filter shows every status. The reviews are copied, so row() and count() stay
    // consistent with each other until the next call.
    void refilter()
    {
        shown.clear();
        for (const ProductReview& r : reviews->value().reviews)
            if (filter.isEmpty() || r.status == filter)
                shown.push_back(r);
    }
};

ReviewsController::ReviewsController(QObject* parent) : StoreListController(parent), d(std::make_unique<Parts>())
{
    watch();
}

ReviewsController::~ReviewsController() = default;

void ReviewsController::watch()
{
    // deleteLater, not delete: the old query may still be on the call stack, and the pointer is
    // replaced at once.
    if (d->reviews)
        d->reviews->deleteLater();
    d->reviews = ReviewRepository::forCurrentDatabase().watchReviews(this);
    showList(d->reviews, [this] { d->refilter(); });
    emit rowsChanged();
}

void ReviewsController::retry() { watch(); }
QString ReviewsController::filter() const { return d->filter; }
void ReviewsController::setFilter(const QString& f)
{
    d->filter = f;
    d->refilter();
    emit rowsChanged();
}
int ReviewsController::count() const { return int(d->shown.size()); }
int ReviewsController::totalCount() const { return int(d->reviews->value().reviews.size()); }
double ReviewsController::average() const { return EcommerceRules::approvedRatingSummary(d->reviews->value().reviews).average; }
int ReviewsController::approvedCount() const { return EcommerceRules::approvedRatingSummary(d->reviews->value().reviews).count; }
QString ReviewsController::statusLabel(const QString& code) const
{
    return EcommerceRules::label(EcommerceRules::reviewStatusLabels(), code);
}

QVariantMap ReviewsController::row(int index) const
{
    if (index < 0 || size_t(index) >= d->shown.size())
        return {};
    const ProductReview& r = d->shown[size_t(index)];
    return {{u"id"_s, r.id}, {u"customerName"_s, r.customerName}, {u"rating"_s, r.rating},
        {u"comment"_s, optionalText(r.comment)}, {u"status"_s, r.status}, {u"createdAt"_s, when(r.serverCreatedAt)},
        {u"pending"_s, d->reviews->value().pendingDecision.contains(r.id)}};
}

// The coroutine takes its own copy of status, since the caller's reference may be gone once it
// suspends.
void ReviewsController::moderate(qint64 reviewId, const QString& status)
{
    moderateAsync(reviewId, status);
}

QCoro::Task<void> ReviewsController::moderateAsync(qint64 reviewId, QString status)
{
    // Checked before any write, so a second click during a running write ends here.
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    co_await runRefusableWrite(
        [repo = ReviewRepository::forCurrentDatabase(), reviewId, status] { return repo.moderate(reviewId, status); },
        {.done = [this, status] {
            showInfo(t(status == u"approved"_s ? u"ui_ecommerce.reviews.approved"_s : u"ui_ecommerce.reviews.rejected"_s));
        }});
}

} // namespace brovan
