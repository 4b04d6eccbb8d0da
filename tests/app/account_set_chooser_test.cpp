// The file chooser the launcher opens without a named account set, driven in
// process as a person does: each modal window is answered when it shows (the
// chooser with a pick or Cancel, the box that says why with OK).
#include "app/account_set_chooser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <fstream>

#include "app/login_context_builder.h"
#include "app/person_language.h"
#include "contracts/account_schema.h"
#include "gui/qt_ui.h"
#include "support/temp_files.h"

namespace ostrel::app {
namespace {

using ostrel::testing::TempFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Answers the chooser with the next pick ("" cancels) and the box with OK,
// recording the chooser's folder and the box's text.
class Person {
 public:
  explicit Person(std::deque<std::string> picks) : m_picks(std::move(picks)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
    m_timer.start(10);
  }
  std::vector<std::string> folders;
  std::vector<std::string> told;
  std::size_t PicksLeft() const { return m_picks.size(); }

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == m_answered) return;
    if (auto* chooser = qobject_cast<QFileDialog*>(modal); chooser != nullptr && !m_picks.empty()) {
      m_answered = modal;
      folders.push_back(chooser->directory().absolutePath().toStdString());
      const std::string pick = m_picks.front();
      m_picks.pop_front();
      if (pick.empty()) {
        chooser->reject();
      } else {
        chooser->selectFile(QString::fromStdString(pick));
        QMetaObject::invokeMethod(chooser, "accept");
      }
    } else if (modal->objectName() == "notation") {
      m_answered = modal;
      told.push_back(modal->findChild<QLabel*>("notationText")->text().toStdString());
      static_cast<QDialog*>(modal)->accept();
    }
  }

  std::deque<std::string> m_picks;
  QTimer m_timer;
  QPointer<QWidget> m_answered;
};

class AccountSetChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(notes) << "not a database\n";
    contracts::CreateAccountSet(SqliteConnectString(good));
    contracts::CreateAccountSet(SqliteConnectString(other))->Execute("DROP TABLE t_PeriodDate");
  }

  const TempFolder folder{"ostrel-chooser"};
  const std::string notes = folder.File("notes.db");
  const std::string other = folder.File("other.db");
  const std::string good = folder.File("good.db");
};

TEST_F(AccountSetChooserTest, APickThatIsNoAccountSetIsToldAndTheChooserShownAgain) {
  ChoosePersonLanguage(std::string("en"));
  gui::QtUi ui("en");
  Person person({notes, other, good});
  EXPECT_EQ(ChooseAccountSet("en", ui), good);
  EXPECT_EQ(person.PicksLeft(), 0u);
  ASSERT_EQ(person.told.size(), 2u);
  const std::string why = "The chosen file cannot be opened as an account set: ";
  EXPECT_THAT(person.told[0], HasSubstr(why + notes + " is not a usable account set file"));
  EXPECT_THAT(person.told[1], HasSubstr(why + "it lacks a table the accounting periods need"));
  EXPECT_THAT(person.told[1], HasSubstr("Choose another account set file, or Cancel to open none."));
  ASSERT_EQ(person.folders.size(), 3u);
  EXPECT_EQ(person.folders[1], folder.Path().string()) << "offered again where the person was";
}

TEST_F(AccountSetChooserTest, CancelAfterABadPickOpensNothing) {
  ChoosePersonLanguage(std::string("chs"));
  gui::QtUi ui("chs");
  Person person({notes, ""});
  EXPECT_EQ(ChooseAccountSet("chs", ui), std::nullopt);
  EXPECT_THAT(person.told, ElementsAre(HasSubstr("所选的文件不能作为账套打开：" + notes + " 不是可用的账套文件")));
}

TEST_F(AccountSetChooserTest, WhatIsAnAccountSet) {
  const LauncherTexts texts(ChoosePersonLanguage(std::string("en")));
  EXPECT_EQ(WhyNotAnAccountSet(good, texts), std::nullopt);
  EXPECT_NE(WhyNotAnAccountSet(other, texts), std::nullopt);
  EXPECT_NE(WhyNotAnAccountSet(notes, texts), std::nullopt);
  EXPECT_NE(WhyNotAnAccountSet(folder.File("missing.db"), texts), std::nullopt);
}

}  // namespace
}  // namespace ostrel::app
