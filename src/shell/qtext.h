// Text between the tables' UTF-8 strings and Qt's QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qv::shell {

inline QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string str(const QString& s)
{
    return s.toStdString();
}

}  // namespace qv::shell
