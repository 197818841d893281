#include "features/ecommerce/providers/store_settings_controller.h"

#include "features/ecommerce/providers/ecommerce_controller_support.h"
#include "features/ecommerce/data/ecommerce_repositories.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace ecommerce_controllers;

struct StoreSettingsController::Parts {
    LiveQuery<std::optional<EcommerceStore>>* store = nullptr;
    bool loaded = false;
    std::optional<qint64> storeId;
    QVariantMap form;
    QList<EcommerceRules::DeliveryArea> areas;
};

StoreSettingsController::StoreSettingsController(QObject* parent) : StoreFormController(parent), d(std::make_unique<Parts>())
{
    const auto watch = [this] {
        d->store = StoreRepository::forCurrentDatabase().watchStore(this);
        connect(d->store, &LiveQueryBase::changed, this, [this] { readForm(); });
    };
    watch();
    // The form and the store id were read from the file that is gone: saved now, they
    // would write that company's profile over the store of the one open (or add a second
    // store beside it). The form is read again from the file there is now, by a query
    // of its own (the old one may belong to a database that is gone).
    connect(this, &StoreFormController::databaseChanged, this, [this, watch] {
        disconnect(d->store, nullptr, this, nullptr);
        d->store->deleteLater();
        d->loaded = false;
        d->storeId.reset();
        d->form.clear();
        d->areas.clear();
        emit formChanged();
        emit areasChanged();
        watch();
    });
}

// The store row the live query delivered: the form is filled from the first one.
void StoreSettingsController::readForm()
{
    if (!d->store->isReady())
        return;
    // The row as it was when the form opened; a later pull does not reach what the
    // user is typing, and the save writes the row by id as it is then.
    const auto& s = d->store->value();
    if (s)
        d->storeId = s->id;
    if (d->loaded)
        return;
    d->loaded = true;
    if (s) {
        d->form = {{u"slug"_s, s->slug}, {u"name"_s, s->name}, {u"description"_s, optionalText(s->description)},
            {u"phone"_s, optionalText(s->phone)}, {u"notifyPhone"_s, optionalText(s->notifyPhone)},
            {u"email"_s, optionalText(s->email)}, {u"address"_s, optionalText(s->address)},
            {u"codEnabled"_s, s->codEnabled}, {u"onlinePaymentEnabled"_s, s->onlinePaymentEnabled},
            {u"isActive"_s, s->isActive}, {u"metaPixelId"_s, optionalText(s->metaPixelId)},
            {u"gaTrackingId"_s, optionalText(s->gaTrackingId)}, {u"primaryColor"_s, s->primaryColor},
            {u"synced"_s, s->remoteId && !s->remoteId->isEmpty()}};
        d->areas = EcommerceRules::decodeDeliveryAreas(s->deliveryAreasJson);
    } else {
        d->form = {{u"codEnabled"_s, true}, {u"onlinePaymentEnabled"_s, false}, {u"isActive"_s, false},
            {u"primaryColor"_s, u"#3b82f6"_s}, {u"synced"_s, false}};
    }
    emit formChanged();
    emit areasChanged();
}

StoreSettingsController::~StoreSettingsController() = default;
bool StoreSettingsController::loaded() const { return d->loaded; }
QVariantMap StoreSettingsController::form() const { return d->form; }

QVariantList StoreSettingsController::areas() const
{
    QVariantList out;
    for (const auto& a : d->areas)
        out << QVariantMap{{u"name"_s, a.name}, {u"charge"_s, a.charge}};
    return out;
}

bool StoreSettingsController::addArea(const QString& name, const QString& charge)
{
    if (name.trimmed().isEmpty()) {
        showError(t(u"ui_ecommerce.error.area_name_required"_s));
        return false;
    }
    const TypedNumber n = checkTypedNumber(charge.trimmed(), NumberRule::NonNegative, 0);
    if (!n.ok()) {
        showError(n.error(t(u"ui_ecommerce.store.delivery_charge"_s)));
        return false;
    }
    d->areas.append({name.trimmed(), *n.value});
    emit areasChanged();
    return true;
}

void StoreSettingsController::removeArea(int index)
{
    if (index < 0 || index >= d->areas.size())
        return;
    d->areas.removeAt(index);
    emit areasChanged();
}

void StoreSettingsController::save(const QVariantMap& form)
{
    saveAsync(form);
}

QCoro::Task<void> StoreSettingsController::saveAsync(QVariantMap form)
{
    if (busy() || !d->loaded || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    StoreProfileInput in;
    in.slug = form.value(u"slug"_s).toString();
    in.name = form.value(u"name"_s).toString();
    in.description = form.value(u"description"_s).toString();
    in.phone = form.value(u"phone"_s).toString();
    in.notifyPhone = form.value(u"notifyPhone"_s).toString();
    in.email = form.value(u"email"_s).toString();
    in.address = form.value(u"address"_s).toString();
    in.deliveryAreas = d->areas;
    in.codEnabled = form.value(u"codEnabled"_s).toBool();
    in.onlinePaymentEnabled = form.value(u"onlinePaymentEnabled"_s).toBool();
    in.isActive = form.value(u"isActive"_s).toBool();
    in.metaPixelId = form.value(u"metaPixelId"_s).toString();
    in.gaTrackingId = form.value(u"gaTrackingId"_s).toString();
    co_await runRefusableWrite(
        [repo = StoreRepository::forCurrentDatabase(), storeId = d->storeId, in] { return repo.saveStore(storeId, in); },
        {.success = t(u"ui_ecommerce.store.saved"_s)});
}

} // namespace brovan
