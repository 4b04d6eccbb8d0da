#include "fiscal_view_fixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include "host/host_components.h"
#include "host/lang_info.h"
#include "localisation/mdl_language.h"
#include "platform/date.h"

namespace ostrel::gui::testing {

FiscalViewTest::FiscalViewTest() {
  host::RegisterHostComponents();  // inside the override, which puts the registry back
  host::SetHostLanguage("chs");
  localisation::ResetForTests();
}

// The order matters: the view refers to the form and may be a child of owner, which would delete
// it a second time if it went first. scopedUi was made over *ui, so it goes before ui.
FiscalViewTest::~FiscalViewTest() {
  view.reset();
  owner.reset();
  form.reset();
  set.reset();
  scopedUi.reset();
  ui.reset();
  host::SetHostLanguage("");
  localisation::ResetForTests();
}

// Three calendar years, the ledger starting in 2009 period 1.
void FiscalViewTest::SetUp() {
  set = ostrel::testing::TestAccountSet::Create(contracts::Engine::SQLite);
  set->AddCalendarYears({2009, 2010, 2011});
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "1");
}

void FiscalViewTest::TearDown() {
  // Every box of the dialog, whatever showed it, has the one title.
  const std::string title = localisation::GetResString("Quorin提示");
  for (const SeenBox& box : boxes.Seen()) EXPECT_EQ(box.title, title) << "the box: " << box.text;
  EXPECT_TRUE(boxes.Unanswered().empty()) << "unanswered: " << boxes.Unanswered().front();
  EXPECT_EQ(boxes.PendingAnswers(), 0u) << "a box the test expected was not shown";
}

void FiscalViewTest::UseLanguage(const std::string& languageId) {
  language = languageId;
  host::SetHostLanguage(languageId);
  localisation::ResetForTests();
  // The old scope ends before the backend it was made over is replaced. The view takes the
  // language when it is constructed, so a view already open keeps its own.
  scopedUi.reset();
  ui = std::make_unique<QtUi>(languageId);
  scopedUi = std::make_unique<platform::ScopedUi>(*ui);
}

void FiscalViewTest::Open(QWidget* owner) {
  form = std::make_unique<dialog::frmFiscal>();
  form->m_sToParse = set->Context();
  form->m_strConnectString = set->ConnectString();
  ASSERT_TRUE(form->RefreshPeriodDate(0, 0));
  // The scales are twips per pixel: at 15, a width of 7575 twips becomes 505 pixels.
  view = std::make_unique<FormView>(*form, 15.0, 15.0, language, owner);
  view->show();
  view->MarkActivated();
  view->Dispatch([this] { form->Activate(); });
  QApplication::processEvents();
}

QWidget& FiscalViewTest::MakeOwner(const QRect& geometry) {
  owner = std::make_unique<QWidget>();
  owner->setGeometry(geometry);
  owner->show();
  return *owner;
}

std::vector<std::string> FiscalViewTest::ShownDates() const {
  std::vector<std::string> dates;
  QTableWidget* grid = Grid();
  for (int row = 0; grid != nullptr && row < grid->rowCount(); ++row) {
    // Widget rows and columns count from 0 and leave out the model's heading row, so item(0, 1)
    // shows the model's Cell(2, 2), the start of period 1.
    dates.push_back(grid->item(row, 1)->text().toStdString());
  }
  return dates;
}

std::vector<std::string> FiscalViewTest::ShownYears() const {
  std::vector<std::string> years;
  QTreeWidget* tree = Tree();
  if (tree == nullptr || tree->topLevelItemCount() != 1) return years;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) years.push_back(root->child(i)->text(0).toStdString());
  return years;
}

void FiscalViewTest::ClickTreeItem(const std::string& key) {
  QTreeWidget* tree = Tree();
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* target = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key) target = *it;
  }
  ASSERT_NE(target, nullptr) << key;
  // Scrolled into view first, since a click can only land on an item inside the viewport.
  // visualItemRect gives viewport coordinates, so the viewport is also what gets the click.
  tree->scrollToItem(target);
  const QPoint at = tree->visualItemRect(target).center();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
}

void FiscalViewTest::TypeIntoStartDate(int period, const std::string& text) {
  QTableWidget* grid = Grid();
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  // Period 3 is row 2; column 1 holds the start dates.
  grid->setCurrentCell(period - 1, 1);
  QTest::keyClick(grid, Qt::Key_F2);
  QLineEdit* editor = OpenCellEditor();
  ASSERT_NE(editor, nullptr) << "no editor opened for period " << period;
  // With the old date selected, the first typed character replaces it.
  editor->selectAll();
  TypeInto(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits from the event loop
}

void FiscalViewTest::TypeInto(QLineEdit* editor, const std::string& text) {
  // ASCII as key presses; anything else (年, full-width digits) as an input
  // method commits it.
  const QString typed = QString::fromStdString(text);
  // Splits the text into runs that are wholly ASCII or wholly not: "2009年3" goes in as "2009", "年"
  // and "3". Each run holds at least the character at i, so the loop moves on every time.
  for (qsizetype i = 0; i < typed.size();) {
    qsizetype end = i;
    const bool ascii = typed[i].unicode() < 0x80;
    while (end < typed.size() && (typed[end].unicode() < 0x80) == ascii) ++end;
    if (ascii) {
      QTest::keyClicks(editor, typed.mid(i, end - i));
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(typed.mid(i, end - i));
      QApplication::sendEvent(editor, &commit);
    }
    i = end;
  }
}

QLineEdit* FiscalViewTest::OpenCellEditor() const {
  // An editor that was closed lingers, hidden, until its deferred deletion.
  for (QLineEdit* editor : Grid()->viewport()->findChildren<QLineEdit*>()) {
    if (editor->isVisible()) return editor;
  }
  return nullptr;
}

std::vector<std::string> FiscalViewTest::StoredStarts(int year) const {
  return set->StoredStarts(year);
}

}  // namespace ostrel::gui::testing
