#include "gui/tree_binding.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include "gui/accessible_names.h"
#include "gui/focus_cue.h"
#include "gui/form_view.h"
#include "gui/node_pictures.h"

namespace ostrel::gui {

TreeBinding::TreeBinding(FormView& view, platform::TreeView& tree, QWidget* parent)
    : Binding(view, tree), m_tree(tree), m_widget(new QTreeWidget(parent)) {
  m_widget->setObjectName(QString::fromStdString(tree.Name()));
  AddFocusCue(*m_widget);
  m_widget->setHeaderHidden(true);
  m_widget->setColumnCount(1);
  m_widget->setIconSize(QSize(16, 16));
  m_widget->setSelectionMode(QAbstractItemView::SingleSelection);
  // The press changes the current node; the release's itemClicked follows.
  // A click on the node that is current already only gives itemClicked.
  QObject::connect(m_widget, &QTreeWidget::currentItemChanged, m_widget, [this](QTreeWidgetItem* current) {
    m_currentJustChanged = true;
    PersonClicked(current);
  });
  QObject::connect(m_widget, &QTreeWidget::itemClicked, m_widget, [this](QTreeWidgetItem* item) {
    if (m_currentJustChanged) {
      m_currentJustChanged = false;
      return;
    }
    PersonClicked(item);
  });
  QObject::connect(m_widget, &QTreeWidget::itemPressed, m_widget,
                   [this](QTreeWidgetItem*) { m_currentJustChanged = false; });
}

void TreeBinding::PersonClicked(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  const std::string key = item->data(0, Qt::UserRole).toString().toStdString();
  // The click's focus change normally ends an open cell editor; one still
  // open is ended before the click acts on the grid.
  View().FinishCellEdits();
  m_inOwnSignal = true;
  View().Dispatch([this, key] { m_tree.UserClickNode(key); }, FormView::Work::MaySave);
  m_inOwnSignal = false;
  // Deleting the items inside the view's own signal would pull them from
  // under it; a new shape waits for the event loop.
  if (Shape() != m_shape) {
    QMetaObject::invokeMethod(
        m_widget, [this] { Mirror(); }, Qt::QueuedConnection);
  } else {
    Mirror();
  }
}

// The shape lists keys in model order, with an empty parent key for a root: a root "A" with a
// child "B" gives ("A", ""), ("B", "A"). Texts, pictures and expansion are left out, so a change
// in them keeps the existing items.
std::vector<std::pair<std::string, std::string>> TreeBinding::Shape() const {
  std::vector<std::pair<std::string, std::string>> shape;
  platform::TreeNodes& nodes = m_tree.Nodes();
  for (int i = 1; i <= nodes.Count(); ++i) {
    const platform::TreeNode& node = nodes.Item(i);
    shape.emplace_back(node.Key(), node.Parent() != nullptr ? node.Parent()->Key() : std::string());
  }
  return shape;
}

// Needs parents before their children in the model's order, because a parent's item is looked up
// in m_items while that list is still being filled. clear() deletes the items, so the old pointers
// must go with it.
void TreeBinding::Rebuild() {
  m_widget->clear();
  m_items.clear();
  m_shape.clear();
  platform::TreeNodes& nodes = m_tree.Nodes();
  for (int i = 1; i <= nodes.Count(); ++i) {
    platform::TreeNode& node = nodes.Item(i);
    QTreeWidgetItem* parentItem = nullptr;
    if (node.Parent() != nullptr) {
      parentItem = m_items[static_cast<std::size_t>(node.Parent()->Index() - 1)];
    }
    auto* item = parentItem != nullptr ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_widget);
    item->setData(0, Qt::UserRole, QString::fromStdString(node.Key()));
    m_items.push_back(item);
    m_shape.emplace_back(node.Key(), node.Parent() != nullptr ? node.Parent()->Key() : std::string());
  }
}

// A key without a picture is cached too, as a null icon. The reference stays valid when more
// pictures are added, since a std::map does not move its elements.
const QIcon& TreeBinding::Picture(const std::string& key) {
  auto found = m_pictures.find(key);
  if (found == m_pictures.end()) found = m_pictures.emplace(key, QIcon(NodePicture(key))).first;
  return found->second;
}

void TreeBinding::Mirror() {
  if (m_inOwnSignal) return;  // mirrored once the handler has returned
  MirrorCommon();
  const QSignalBlocker blocker(m_widget);
  // The hidden header is still read as the column's name.
  const QString name = SpokenLabelOf(View().Model(), m_tree);
  SetSpokenName(*m_widget, name);
  if (m_widget->headerItem()->text(0) != name) m_widget->setHeaderLabel(name);
  platform::TreeNodes& nodes = m_tree.Nodes();
  if (Shape() != m_shape || static_cast<int>(m_items.size()) != nodes.Count()) Rebuild();

  QTreeWidgetItem* selected = nullptr;
  for (int i = 1; i <= nodes.Count(); ++i) {
    platform::TreeNode& node = nodes.Item(i);
    QTreeWidgetItem* item = m_items[static_cast<std::size_t>(i - 1)];
    item->setText(0, QString::fromStdString(node.Text()));
    const std::string& image = node.Selected() && !node.SelectedImage().empty() ? node.SelectedImage() : node.Image();
    item->setIcon(0, Picture(image));
    item->setExpanded(node.Expanded());
    if (node.Selected()) selected = item;
  }
  if (selected != nullptr) {
    m_widget->setCurrentItem(selected);
  } else {
    m_widget->clearSelection();
    m_widget->setCurrentItem(nullptr);
  }
  if (platform::TreeNode* target = m_tree.ScrolledTo();
      target != nullptr && target->Index() >= 1 && target->Index() <= static_cast<int>(m_items.size())) {
    m_widget->scrollToItem(m_items[static_cast<std::size_t>(target->Index() - 1)]);
  }
}

}  // namespace ostrel::gui
