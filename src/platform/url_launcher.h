#pragma once

#include <QList>
#include <QUrl>

namespace brovan {

// Opens a file or an address with the operating system's handler.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool open(const QUrl& url) = 0;
};

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override;
};

class FakeUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override
    {
        opened << url;
        return succeed;
    }
    QList<QUrl> opened;
    bool succeed = true;
};

} // namespace brovan
