#include "gui/qt_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace ostrel::gui {

QLocale LocaleOfLanguage(const std::string& languageId) {
  if (languageId == "en") return QLocale(QLocale::English, QLocale::UnitedStates);
  if (languageId == "cht") return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
  return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

Qt::DayOfWeek FirstDayOfWeek(const QLocale& locale) {
  if (locale.language() == QLocale::Chinese && locale.territory() == QLocale::China) return Qt::Monday;
  return locale.firstDayOfWeek();
}

QtLanguage::QtLanguage(const std::string& languageId) : m_previousLocale(QLocale()) {
  const QLocale locale = LocaleOfLanguage(languageId);
  QLocale::setDefault(locale);
  // Qt's texts are written in English: an English window needs no catalog,
  // and a catalog left over from the process locale must not be loaded.
  if (languageId == "en") return;
  const QString file = languageId == "cht" ? QStringLiteral("qtbase_zh_TW") : QStringLiteral("qtbase_zh_CN");
  if (m_translator.load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    m_installed = QCoreApplication::installTranslator(&m_translator);
  }
}

QtLanguage::~QtLanguage() {
  if (m_installed) QCoreApplication::removeTranslator(&m_translator);
  QLocale::setDefault(m_previousLocale);
}

}  // namespace ostrel::gui
