#include "core/database/validation_result.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString ValidationResult::message() const
{
    QString s = u"Sorry, "_s + m_recordText + u" cannot be used for that because: \n"_s;
    for (const auto& [field, text] : m_failures)
        s += u"• "_s + field + u": "_s + text + u'\n';
    return s;
}

} // namespace brovan
