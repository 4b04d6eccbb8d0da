// tvwPeriod as a QTreeWidget. A person's click on a node, or moving the
// current node with the keys, is TreeView::UserClickNode. While the tree's own
// signal is being handled the widget's items are not rebuilt under it; the
// mirror then runs when the handler has returned.
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "gui/binding.h"

namespace ostrel::gui {

class TreeBinding : public Binding {
 public:
  TreeBinding(FormView& view, platform::TreeView& tree, QWidget* parent);
  QWidget* Widget() const override { return m_widget; }
  QWidget* FocusWidget() const override { return m_widget; }
  void Mirror() override;

 private:
  std::vector<std::pair<std::string, std::string>> Shape() const;
  void Rebuild();
  void PersonClicked(QTreeWidgetItem* item);

  platform::TreeView& m_tree;
  QTreeWidget* m_widget;
  std::vector<std::pair<std::string, std::string>> m_shape;  // key and parent key per node
  std::vector<QTreeWidgetItem*> m_items;
  std::map<std::string, QIcon> m_pictures;  // by image key, drawn once
  const QIcon& Picture(const std::string& key);
  bool m_inOwnSignal = false;
  bool m_currentJustChanged = false;
};

}  // namespace ostrel::gui
