// The real dialog frmFiscal in the Qt front end: a real SQLite account set,
// the real host components (inside a registry override, so that a test may
// put a spy in place of one), the host language "chs", the Qt UI backend with
// its real message boxes, answered by a MessageBoxAnswerer. Open() does what
// WinShow and the modal show do: RefreshPeriodDate(0, 0), then the window is
// shown and activated. At the end no box may have gone unanswered and no
// answer may be left over.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "gui/form_view.h"
#include "gui/qt_ui.h"
#include "message_box_answerer.h"
#include "platform/registry.h"
#include "platform/ui_backend.h"
#include "support/account_sets.h"

namespace ostrel::gui::testing {

class FiscalViewTest : public ::testing::Test {
 protected:
  FiscalViewTest();
  ~FiscalViewTest() override;
  void SetUp() override;
  void TearDown() override;

  // Shows the dialog; with an owner the window is that widget's child.
  void Open(QWidget* owner = nullptr);
  // The host language of the next Open ("chs", "en" or "cht"): captions,
  // fonts and message boxes in that language.
  void UseLanguage(const std::string& languageId);
  // A shown top-level window at that place, living longer than the dialog.
  QWidget& MakeOwner(const QRect& geometry);

  template <class W>
  W* Widget(const char* name) const {
    W* widget = view->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QTableWidget* Grid() const { return Widget<QTableWidget>("qr"); }
  QTreeWidget* Tree() const { return Widget<QTreeWidget>("tvwPeriod"); }
  // Start-date texts the grid widget shows, period 1 first.
  std::vector<std::string> ShownDates() const;
  // Texts of the year nodes the tree widget shows, in order.
  std::vector<std::string> ShownYears() const;
  // A person's click on the tree item of that node.
  void ClickTreeItem(const std::string& key);
  // Opens the cell editor of a period's start date as a person does (the
  // cell made current, then F2), types text and presses Enter. Text beyond
  // ASCII arrives as an input method's commit.
  void TypeIntoStartDate(int period, const std::string& text);
  // Types text where the editor's cursor is, as TypeIntoStartDate does.
  static void TypeInto(QLineEdit* editor, const std::string& text);
  // The grid's open cell editor; nullptr when none is open.
  QLineEdit* OpenCellEditor() const;
  // Stored start dates of a year, "YYYY-MM-DD" per period.
  std::vector<std::string> StoredStarts(int year) const;

  platform::ScopedRegistryOverride registry;
  std::string language = "chs";
  std::unique_ptr<QtUi> ui = std::make_unique<QtUi>("chs");
  std::unique_ptr<platform::ScopedUi> scopedUi = std::make_unique<platform::ScopedUi>(*ui);
  MessageBoxAnswerer boxes;
  std::unique_ptr<QWidget> owner;
  std::unique_ptr<ostrel::testing::TestAccountSet> set;
  std::unique_ptr<dialog::frmFiscal> form;
  std::unique_ptr<FormView> view;
};

}  // namespace ostrel::gui::testing
