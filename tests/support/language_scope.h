#pragma once

#include "core/l10n/localization.h"

namespace brovan::test {

// The interface language for one test's scope; the one before comes back after it.
class LanguageScope {
public:
    explicit LanguageScope(const QString& lang) : m_old(Localization::instance().language())
    {
        Localization::instance().setLanguage(lang);
    }
    ~LanguageScope() { Localization::instance().setLanguage(m_old); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    QString m_old;
};

} // namespace brovan::test
