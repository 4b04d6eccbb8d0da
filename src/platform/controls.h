// Control models: the state and the event semantics of the legacy controls,
// without any window. The dialog's code, the scripted driver and the Qt front
// end all work on these objects.
//
// Event rules the dialog relies on:
//  - text written by code raises nothing;
//  - CheckBox::SetValue with a different value runs Click at once, before the
//    next statement; the same value runs nothing;
//  - OptionButton::SetValue(true) on a button that was not selected deselects
//    the others of its group without running their handlers, then runs its own
//    Click at once; selecting the selected button runs nothing;
//  - the User* calls are what a person's click does: they do nothing on a
//    disabled control and answer whether the click was taken.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::platform {

struct FontSpec {
  std::string name;   // e.g. "宋体", "Arial"
  double size = 9.0;  // points
  bool bold = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct Geometry {  // twips, within the form's client area
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

enum class ControlKind { Label, TextBox, UpDown, CheckBox, OptionButton, CommandButton, Frame, TreeView, Grid };

class Control {
 public:
  Control(std::string name, ControlKind kind, int index = -1);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return m_name; }
  int Index() const { return m_index; }  // control-array index, -1 when not in an array
  ControlKind Kind() const { return m_kind; }

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  bool Visible() const { return m_visible; }
  void SetVisible(bool visible);
  const Geometry& Place() const { return m_geometry; }
  void SetPlace(Geometry geometry);
  const FontSpec& Font() const { return m_font; }
  void SetFont(FontSpec font);
  // The font the control was designed with; language fonts never change it.
  const FontSpec& DesignFont() const { return m_designFont; }
  void SetDesignFont(FontSpec font);
  // The text shown when the pointer rests on the control; empty shows none.
  const std::string& ToolTipText() const { return m_toolTipText; }
  void SetToolTipText(std::string text);

  // Caption of labels, check boxes, option and command buttons, frames.
  virtual bool HasCaption() const { return false; }
  virtual std::string Caption() const { return {}; }
  virtual void SetCaption(const std::string&) {}

  // Called after code changed a property, so that a view can mirror the model
  // quietly. One observer per control (the view that shows it).
  void SetObserver(std::function<void(Control&)> observer) { m_observer = std::move(observer); }

 protected:
  void Changed();

 private:
  std::string m_name;
  ControlKind m_kind;
  int m_index;
  bool m_enabled = true;
  bool m_visible = true;
  Geometry m_geometry;
  FontSpec m_font;
  FontSpec m_designFont;
  std::string m_toolTipText;
  std::function<void(Control&)> m_observer;
};

class CaptionedControl : public Control {
 public:
  using Control::Control;
  bool HasCaption() const override { return true; }
  std::string Caption() const override { return m_caption; }
  void SetCaption(const std::string& caption) override;

 private:
  std::string m_caption;
};

class Label : public CaptionedControl {
 public:
  explicit Label(std::string name) : CaptionedControl(std::move(name), ControlKind::Label) {}
  bool AutoSize() const { return m_autoSize; }
  void SetAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    Changed();
  }

 private:
  bool m_autoSize = false;
};

class Frame : public CaptionedControl {
 public:
  Frame(std::string name, int index) : CaptionedControl(std::move(name), ControlKind::Frame, index) {}
};

class TextBox : public Control {
 public:
  explicit TextBox(std::string name) : Control(std::move(name), ControlKind::TextBox) {}
  const std::string& Text() const { return m_text; }
  void SetText(std::string text);  // raises nothing
  const std::string& Tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  bool Locked() const { return m_locked; }
  void SetLocked(bool locked) {
    m_locked = locked;
    Changed();
  }

 private:
  std::string m_text;
  std::string m_tag;
  bool m_locked = false;
};

// An up-down bound to a text box. An arrow click reads the number shown in the
// box, steps it within Min..Max, writes it back into the box and then raises
// Change. A click that cannot step (at the end of the range) changes nothing
// and raises nothing.
class UpDown : public Control {
 public:
  UpDown(std::string name, TextBox& buddy) : Control(std::move(name), ControlKind::UpDown), m_buddy(&buddy) {}
  int32_t Min() const { return m_min; }
  int32_t Max() const { return m_max; }
  int32_t Increment() const { return m_increment; }
  void SetMin(int32_t v) {
    m_min = v;
    Changed();
  }
  void SetMax(int32_t v) {
    m_max = v;
    Changed();
  }
  void SetIncrement(int32_t v) { m_increment = v; }
  TextBox& Buddy() const { return *m_buddy; }

  std::function<void()> Change;

  bool UserClickUp();
  bool UserClickDown();

 private:
  bool Step(int32_t direction);
  TextBox* m_buddy;
  int32_t m_min = 0;
  int32_t m_max = 10;
  int32_t m_increment = 1;
};

class CheckBox : public CaptionedControl {
 public:
  explicit CheckBox(std::string name) : CaptionedControl(std::move(name), ControlKind::CheckBox) {}
  int Value() const { return m_value; }
  void SetValue(int value);  // runs Click at once when the value changes
  bool UserClick();          // a person's click toggles the box
  bool CaptionOnLeft() const { return m_captionOnLeft; }
  void SetCaptionOnLeft(bool left) { m_captionOnLeft = left; }

  std::function<void()> Click;

 private:
  int m_value = 0;
  bool m_captionOnLeft = false;
};

class OptionButton;

// Option buttons that exclude one another.
class OptionGroup {
 public:
  void Add(OptionButton& button);
  const std::vector<OptionButton*>& Buttons() const { return m_buttons; }

 private:
  std::vector<OptionButton*> m_buttons;
};

class OptionButton : public CaptionedControl {
 public:
  OptionButton(std::string name, OptionGroup& group);
  bool Value() const { return m_value; }
  // true on a button that was not selected: deselects the others quietly, then
  // runs Click. false: deselects, runs nothing.
  void SetValue(bool value);
  bool UserClick();

  std::function<void()> Click;

 private:
  friend class OptionGroup;
  void SetQuietly(bool value);
  OptionGroup* m_group;
  bool m_value = false;
};

class CommandButton : public CaptionedControl {
 public:
  explicit CommandButton(std::string name) : CaptionedControl(std::move(name), ControlKind::CommandButton) {}
  bool IsDefault() const { return m_default; }
  void SetDefault(bool v) { m_default = v; }
  bool IsCancel() const { return m_cancel; }
  void SetCancel(bool v) { m_cancel = v; }
  // The access key of a caption such as "确认(&O)": 'O'; 0 when there is none.
  char AccessKey() const;
  bool UserClick();

  std::function<void()> Click;

 private:
  bool m_default = false;
  bool m_cancel = false;
};

// Keys of the pictures in an image list; the front end draws them.
class ImageList {
 public:
  explicit ImageList(std::string name) : m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }
  void Add(std::string key) { m_keys.push_back(std::move(key)); }
  const std::vector<std::string>& Keys() const { return m_keys; }

 private:
  std::string m_name;
  std::vector<std::string> m_keys;
};

class TreeView;

class TreeNode {
 public:
  const std::string& Key() const { return m_key; }
  const std::string& Text() const { return m_text; }
  void SetText(std::string text);
  const std::string& Image() const { return m_image; }
  const std::string& SelectedImage() const { return m_selectedImage; }
  TreeNode* Parent() const { return m_parent; }
  int Index() const { return m_index; }  // 1-based position in the tree's Nodes
  bool Expanded() const { return m_expanded; }
  void SetExpanded(bool expanded);
  bool Selected() const;
  void SetSelected(bool selected);  // selecting one node deselects the other
  void EnsureVisible();             // expands the parents and scrolls to the node

 private:
  friend class TreeNodes;
  TreeView* m_tree = nullptr;
  TreeNode* m_parent = nullptr;
  std::string m_key;
  std::string m_text;
  std::string m_image;
  std::string m_selectedImage;
  int m_index = 0;
  bool m_expanded = false;
};

class TreeNodes {
 public:
  explicit TreeNodes(TreeView& tree) : m_tree(&tree) {}
  // Adds a node as the last child of the node with key `relativeKey` (top level
  // when it is empty). A key already present fails with kErrDuplicateKey; an
  // unknown relative fails with kErrElementNotFound.
  TreeNode& Add(const std::string& relativeKey, const std::string& key, const std::string& text,
                const std::string& image, const std::string& selectedImage);
  void Clear();
  int Count() const { return static_cast<int>(m_nodes.size()); }
  TreeNode& Item(const std::string& key);  // kErrElementNotFound when missing
  TreeNode& Item(int index);               // 1-based; kErrSubscript when out of range
  TreeNode* Find(const std::string& key);

 private:
  TreeView* m_tree;
  std::vector<std::unique_ptr<TreeNode>> m_nodes;
};

class TreeView : public Control {
 public:
  explicit TreeView(std::string name);
  TreeNodes& Nodes() { return m_nodes; }
  const TreeNodes& Nodes() const { return m_nodes; }
  // The selected node; kErrInvalidCall ("no node selected") when there is none.
  TreeNode& SelectedItem();
  TreeNode* SelectedOrNull() const { return m_selected; }
  const std::string& Tag() const { return m_tag; }
  void SetTag(std::string tag) { m_tag = std::move(tag); }
  ImageList* Images() const { return m_images; }
  void SetImages(ImageList* images) { m_images = images; }
  // The node the view last scrolled to (EnsureVisible), for the front end.
  TreeNode* ScrolledTo() const { return m_scrolledTo; }

  std::function<void(TreeNode&)> NodeClick;
  // A person's click on the node with that key: selects it, then NodeClick.
  bool UserClickNode(const std::string& key);

  void NotifyChanged() { Changed(); }

 private:
  friend class TreeNode;
  friend class TreeNodes;
  TreeNodes m_nodes;
  TreeNode* m_selected = nullptr;
  TreeNode* m_scrolledTo = nullptr;
  ImageList* m_images = nullptr;
  std::string m_tag;
};

}  // namespace ostrel::platform
