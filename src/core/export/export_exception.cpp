/*
 * Prepares a failed export's text, untranslated for what() at construction and translated on each
 * message() call without server words.
 */
#include "core/export/export_exception.h"

#include "core/l10n/localization.h"

namespace brovan {

// m_what is declared last, so toString() reads members already set.
ExportException::ExportException(QString key, QVariantMap args, std::optional<QString> serverMessage)
    : m_key(std::move(key)), m_args(std::move(args)), m_serverMessage(std::move(serverMessage)), m_what(toString().toUtf8())
{
}

QString ExportException::message() const
{
    if (m_serverMessage)
        return *m_serverMessage;
    return Localization::instance().t(m_key, m_args);
}

} // namespace brovan
