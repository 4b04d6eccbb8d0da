/*
 * Holds a tree as a flat list of nodes in the order they were added, each pointing to its parent
 * and to the tree. The tree itself keeps the selected node and the one last scrolled to as plain
 * pointers into that list, so Clear must reset them. Changes to nodes are announced through
 * NotifyChanged, and a person's click selects the node before NodeClick runs.
 */
#include <utility>

#include "platform/controls.h"
#include "platform/error.h"

namespace ostrel::platform {

namespace {

Error NotFound(const std::string& key) {
  return Error(kErrElementNotFound, ErrorText("元素未找到：\"%1\"", {key}));
}

}  // namespace

void TreeNode::SetText(std::string text) {
  m_text = std::move(text);
  m_tree->NotifyChanged();
}

void TreeNode::SetExpanded(bool expanded) {
  m_expanded = expanded;
  m_tree->NotifyChanged();
}

bool TreeNode::Selected() const {
  return m_tree->m_selected == this;
}

void TreeNode::SetSelected(bool selected) {
  if (selected) {
    // The tree has one selection pointer, so selecting a node deselects the previous one.
    // Deselecting a node that is not selected leaves the selection as it is.
    m_tree->m_selected = this;
  } else if (m_tree->m_selected == this) {
    m_tree->m_selected = nullptr;
  }
  m_tree->NotifyChanged();
}

void TreeNode::EnsureVisible() {
  // Opens the ancestors up to the root; the node's own expanded state stays as it was.
  for (TreeNode* parent = m_parent; parent != nullptr; parent = parent->m_parent) parent->m_expanded = true;
  m_tree->m_scrolledTo = this;
  m_tree->NotifyChanged();
}

TreeNode& TreeNodes::Add(const std::string& relativeKey, const std::string& key, const std::string& text,
                         const std::string& image, const std::string& selectedImage) {
  // An empty key is a node without a key: it can be added any number of times
  // and is reached by index only.
  if (!key.empty() && Find(key) != nullptr) {
    throw Error(kErrDuplicateKey, ErrorText("关键字已存在：\"%1\"", {key}));
  }
  TreeNode* parent = nullptr;
  // The parent is looked up before the node is made, so an unknown relativeKey leaves the tree
  // unchanged.
  if (!relativeKey.empty()) {
    parent = Find(relativeKey);
    if (parent == nullptr) throw NotFound(relativeKey);
  }
  auto node = std::make_unique<TreeNode>();
  node->m_tree = m_tree;
  node->m_parent = parent;
  node->m_key = key;
  node->m_text = text;
  node->m_image = image;
  node->m_selectedImage = selectedImage;
  // Taken before the node joins the list: the first one gets index 1, matching Item(int).
  node->m_index = Count() + 1;
  m_nodes.push_back(std::move(node));
  m_tree->NotifyChanged();
  return *m_nodes.back();
}

// The tree's tag is the dialog's own state and survives a clear.
void TreeNodes::Clear() {
  m_tree->m_selected = nullptr;
  m_tree->m_scrolledTo = nullptr;
  m_nodes.clear();
  m_tree->NotifyChanged();
}

TreeNode& TreeNodes::Item(const std::string& key) {
  TreeNode* node = Find(key);
  if (node == nullptr) throw NotFound(key);
  return *node;
}

TreeNode& TreeNodes::Item(int index) {
  if (index < 1 || index > Count()) {
    throw Error(kErrSubscript, ErrorText("下标越界：%1", {std::to_string(index)}));
  }
  return *m_nodes[static_cast<std::size_t>(index - 1)];
}

TreeNode* TreeNodes::Find(const std::string& key) {
  // Keeps nodes without a key from matching an empty search. Other keys must match exactly,
  // including case.
  if (key.empty()) return nullptr;
  for (auto& node : m_nodes) {
    if (node->m_key == key) return node.get();
  }
  return nullptr;
}

TreeView::TreeView(std::string name) : Control(std::move(name), ControlKind::TreeView), m_nodes(*this) {}

TreeNode& TreeView::SelectedItem() {
  if (m_selected == nullptr) throw Error(kErrInvalidCall, "没有选中的节点", Name());
  return *m_selected;
}

bool TreeView::UserClickNode(const std::string& key) {
  if (!Enabled()) return false;
  TreeNode* node = m_nodes.Find(key);
  if (node == nullptr) return false;
  node->SetSelected(true);
  // The node is not touched after this call, since the handler may clear the tree.
  if (NodeClick) NodeClick(*node);
  return true;
}

}  // namespace ostrel::platform
