#include "core/database/unreadable_file_notice.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "platform/platform.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

UnreadableFileNotice& UnreadableFileNotice::instance()
{
    static UnreadableFileNotice* notice = new UnreadableFileNotice;
    return *notice;
}

namespace {

const QString unsentPrefix = u"unsent_changes_of_"_s;

QString unsentKey(const QString& databaseFile)
{
    return unsentPrefix + QFileInfo(databaseFile).fileName();
}

} // namespace

QString UnreadableFileNotice::bodyText(const QString& movedTo, int unsent)
{
    auto& l10n = Localization::instance();
    QString text = l10n.t(u"database.unreadable_body"_s, {{u"file"_s, movedTo}});
    if (unsent > 0)
        text += u' ' + l10n.t(u"database.unreadable_unsent"_s, {{u"count"_s, Fmt::count(unsent)}});
    return text;
}

void UnreadableFileNotice::raise(const QString& movedTo)
{
    if (movedTo.isEmpty() || movedTo == m_movedTo)
        return;
    const qsizetype cut = movedTo.lastIndexOf(u".unreadable-"_s);
    const QString file = cut > 0 ? movedTo.left(cut) : movedTo;
    m_movedTo = movedTo;
    // The count belongs to the file set aside: the fresh one in its place starts at none.
    m_unsent = unsentNoted(file);
    noteUnsent(file, 0);
    emit changed();
}

void UnreadableFileNotice::noteUnsent(const QString& databaseFile, int count)
{
    if (databaseFile.isEmpty())
        return;
    Preferences& prefs = Platform::preferences();
    const QString key = unsentKey(databaseFile);
    if (count > 0) {
        if (prefs.getInt(key) != count)
            prefs.setInt(key, count);
    } else if (prefs.getInt(key)) {
        prefs.remove(key);
    }
}

int UnreadableFileNotice::unsentNoted(const QString& databaseFile)
{
    return int(Platform::preferences().getInt(unsentKey(databaseFile)).value_or(0));
}

void UnreadableFileNotice::acknowledge()
{
    if (m_movedTo.isEmpty())
        return;
    m_movedTo.clear();
    m_unsent = 0;
    emit changed();
}

void UnreadableFileNotice::resetForTests()
{
    instance().acknowledge();
}

} // namespace brovan
