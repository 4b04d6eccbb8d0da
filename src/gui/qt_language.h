// Qt's own texts and conventions in the person's language: the calendar's
// month and day names and the day its week starts on, the file chooser, the
// editors' context menus. They follow the language the launcher speaks
// (`--lang`), not the process locale, so that one window never mixes two
// languages. Qt's catalogs come with the system (Debian's Qt translations);
// without them Qt's texts stay English and nothing else changes.
#pragma once

#include <QLocale>
#include <QTranslator>
#include <string>

namespace ostrel::gui {

// The locale of a language id ("chs", "cht", "en"): China, Taiwan, the US.
QLocale LocaleOfLanguage(const std::string& languageId);

// The day a calendar's week starts on in that locale. Qt's locale data puts
// Sunday first in mainland China; the calendars in use there, and the
// national standard for dates, start the week on Monday.
Qt::DayOfWeek FirstDayOfWeek(const QLocale& locale);

// For as long as it lives: the default locale of every widget made from now
// on is the language's, and Qt's catalog for it is installed in the
// application (which must exist first). Both are undone when it ends.
class QtLanguage {
 public:
  explicit QtLanguage(const std::string& languageId);
  ~QtLanguage();
  QtLanguage(const QtLanguage&) = delete;
  QtLanguage& operator=(const QtLanguage&) = delete;

  // Whether Qt's catalog for the language was found and installed; English
  // needs none.
  bool CatalogInstalled() const { return m_installed; }

 private:
  QLocale m_previousLocale;
  QTranslator m_translator;
  bool m_installed = false;
};

}  // namespace ostrel::gui
