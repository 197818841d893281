#include "core/database/unreadable_file_notice.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace brovan {

UnreadableFileNotice& UnreadableFileNotice::instance()
{
    static UnreadableFileNotice* notice = new UnreadableFileNotice;
    return *notice;
}

UnreadableFileNotice* UnreadableFileNotice::create(QQmlEngine*, QJSEngine*)
{
    auto* notice = &instance();
    QJSEngine::setObjectOwnership(notice, QJSEngine::CppOwnership);
    return notice;
}

void UnreadableFileNotice::raise(const QString& movedTo)
{
    if (movedTo.isEmpty() || movedTo == m_movedTo)
        return;
    m_movedTo = movedTo;
    emit changed();
}

void UnreadableFileNotice::acknowledge()
{
    if (m_movedTo.isEmpty())
        return;
    m_movedTo.clear();
    emit changed();
}

void UnreadableFileNotice::resetForTests()
{
    instance().acknowledge();
}

} // namespace brovan
