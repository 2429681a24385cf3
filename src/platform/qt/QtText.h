#pragma once
// The engine's UTF-16 text as Qt text.
#include <QString>
#include <string>

namespace tova::qtp {

inline QString toQString(const std::u16string& s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace tova::qtp
