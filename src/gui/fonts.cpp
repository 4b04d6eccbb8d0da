#include "gui/fonts.h"

#include <QStringList>

namespace ostrel::gui {

QFont QtFont(const platform::FontSpec& spec, const std::string& languageId) {
  QStringList families;
  if (!spec.name.empty()) families << QString::fromStdString(spec.name);
  if (languageId == "cht") {
    families << "Noto Sans CJK TC" << "Noto Sans CJK SC";
  } else {
    families << "Noto Sans CJK SC" << "Noto Sans CJK TC";
  }
  families << "DejaVu Sans";
  QFont font;
  font.setFamilies(families);
  font.setPointSizeF(spec.size > 0.0 ? spec.size : 9.0);
  font.setBold(spec.bold);
  return font;
}

}  // namespace ostrel::gui
