#pragma once

#include <QObject>

namespace brovan {

// Whether the machine has a network. When no backend can tell, it is taken as online:
// a false "offline" would stop sync for good, a false "online" only costs a failed call.
class Connectivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
public:
    using QObject::QObject;
    bool online() const { return m_online; }

signals:
    void onlineChanged(bool online);

protected:
    void setOnline(bool online)
    {
        if (online == m_online)
            return;
        m_online = online;
        emit onlineChanged(online);
    }

private:
    bool m_online = true;
};

// Backed by QNetworkInformation's reachability.
class NetworkConnectivity final : public Connectivity {
    Q_OBJECT
public:
    explicit NetworkConnectivity(QObject* parent = nullptr);
    bool hasBackend() const { return m_hasBackend; }

private:
    bool m_hasBackend = false;
};

class FakeConnectivity final : public Connectivity {
    Q_OBJECT
public:
    using Connectivity::Connectivity;
    using Connectivity::setOnline;
};

} // namespace brovan
