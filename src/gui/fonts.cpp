/*
 * Turns a form's font description into a QFont whose families are tried in order, the wanted face
 * first if it is named.
 */
#include "gui/fonts.h"

#include <QStringList>

namespace ostrel::gui {

QFont QtFont(const platform::FontSpec& wanted, const std::string& languageId) {
  QStringList families;
  if (!wanted.name.empty()) families << QString::fromStdString(wanted.name);
  if (languageId == "cht") {
    families << "Noto Sans CJK TC"
             << "Noto Sans CJK SC";
  } else {
    families << "Noto Sans CJK SC"
             << "Noto Sans CJK TC";
  }
  families << "DejaVu Sans";
  QFont font;
  font.setFamilies(families);
  // Qt rejects point sizes of zero or less, so those become 9.
  font.setPointSizeF(wanted.size > 0.0 ? wanted.size : 9.0);
  font.setBold(wanted.bold);
  return font;
}

}  // namespace ostrel::gui
