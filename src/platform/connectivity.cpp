#include "platform/connectivity.h"

#include <QNetworkInformation>

namespace brovan {

NetworkConnectivity::NetworkConnectivity(QObject* parent) : Connectivity(parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    auto* info = QNetworkInformation::instance();
    if (!info)
        return;
    m_hasBackend = true;
    auto apply = [this](QNetworkInformation::Reachability r) {
        // Unknown counts as online; only a backend that says "disconnected" is believed.
        setOnline(r != QNetworkInformation::Reachability::Disconnected);
    };
    apply(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this, apply);
}

} // namespace brovan
