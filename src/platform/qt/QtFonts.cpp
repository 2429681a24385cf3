#include "platform/qt/QtText.h"
#include "platform/qt/QtFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QSet>
#include <QStringList>

namespace tova::qtp {

namespace {
struct StandIn {
  const char16_t* windowsFace;
  const char* family;
};
// Metric-compatible stand-ins: full-width letters advance by the pixel size and
// half-width ones by half of it, as the Windows faces did.
const StandIn kStandIns[] = {
    {u"ＭＳ 明朝", "IPAMincho"},       {u"ＭＳ ゴシック", "IPAGothic"},
    {u"ＭＳ Ｐ明朝", "IPAPMincho"},    {u"ＭＳ Ｐゴシック", "IPAPGothic"},
    {u"MS Mincho", "IPAMincho"},       {u"MS Gothic", "IPAGothic"},
    {u"MS PMincho", "IPAPMincho"},     {u"MS PGothic", "IPAPGothic"},
    {u"ＤＦ行書体", "AoyagiKouzanFontT"},
};


// The installed families, case-folded, read once: faces are asked about at
// every page start and font command, and the font system's list is long.
bool familyInstalled(const QString& family) {
  static const QSet<QString> families = [] {
    QSet<QString> set;
    for (const QString& f : QFontDatabase::families()) set.insert(f.toCaseFolded());
    return set;
  }();
  return families.contains(family.toCaseFolded());
}

const StandIn* standInFor(const QString& face) {
  for (const StandIn& s : kStandIns)
    if (face.compare(QString::fromUtf16(s.windowsFace), Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}
}  // namespace

QtFonts::QtFonts() {
  for (const StandIn& s : kStandIns)
    if (familyInstalled(QString::fromLatin1(s.family)))
      QFont::insertSubstitution(QString::fromUtf16(s.windowsFace), QString::fromLatin1(s.family));
}

bool QtFonts::isInstalled(const std::u16string& face) {
  QString f = toQString(face);
  if (f.trimmed().isEmpty()) return false;
  if (const StandIn* s = standInFor(f)) return familyInstalled(QString::fromLatin1(s->family));
  return familyInstalled(f);
}

QString QtFonts::family(const std::u16string& face) const {
  if (const StandIn* s = standInFor(toQString(face))) return QString::fromLatin1(s->family);
  return toQString(face);
}

bool QtFonts::isStandIn(const std::u16string& face) const { return standInFor(toQString(face)) != nullptr; }

}  // namespace tova::qtp
