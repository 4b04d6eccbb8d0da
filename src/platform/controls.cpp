#include "platform/controls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::platform {

Control::Control(std::string name, ControlKind kind, int index)
    : m_name(std::move(name)), m_kind(kind), m_index(index) {}

void Control::SetEnabled(bool enabled) {
  m_enabled = enabled;
  Changed();
}

void Control::SetVisible(bool visible) {
  m_visible = visible;
  Changed();
}

void Control::SetToolTipText(std::string text) {
  if (text == m_toolTipText) return;  // nothing for a view to mirror
  m_toolTipText = std::move(text);
  Changed();
}

void Control::SetPlace(Geometry geometry) {
  m_geometry = geometry;
  Changed();
}

void Control::SetFont(FontSpec font) {
  m_font = std::move(font);
  Changed();
}

// The design font is also the font in use until a language font replaces it.
void Control::SetDesignFont(FontSpec font) {
  // Copied first, because the next line moves `font` away.
  m_designFont = font;
  m_font = std::move(font);
  Changed();
}

void Control::Changed() {
  if (m_observer) m_observer(*this);
}

void CaptionedControl::SetCaption(const std::string& caption) {
  m_caption = caption;
  Changed();
}

void TextBox::SetText(std::string text) {
  m_text = std::move(text);
  Changed();
}

bool UpDown::UserClickUp() {
  return Step(+1);
}
bool UpDown::UserClickDown() {
  return Step(-1);
}

// The step is added to the number shown and the sum kept within the range. A
// number shown outside the range moves towards it (13 under a maximum of 12,
// down: 12) and never away from it or across the step's direction (9999
// under a maximum of 2100, up: nothing moves, rather than 2100).
bool UpDown::Step(int32_t direction) {
  if (!Enabled()) return false;
  // A reversed range (Min above Max) still bounds the value on both sides.
  int64_t low = std::min(m_min, m_max);
  int64_t high = std::max(m_min, m_max);
  double shown = LeadingNumber(m_buddy->Text());
  int64_t current = std::isfinite(shown) ? static_cast<int64_t>(std::clamp(std::nearbyint(shown), -1e15, 1e15)) : low;
  int64_t next = std::clamp(current + static_cast<int64_t>(direction) * m_increment, low, high);
  // At the end of the range, or beyond it on the step's side: nothing moves,
  // nothing is raised.
  if (direction > 0 ? next <= current : next >= current) return true;
  m_buddy->SetText(std::to_string(next));
  if (Change) Change();
  return true;
}

void CheckBox::SetValue(int value) {
  if (value < 0 || value > 2) {
    throw Error(kErrInvalidCall, ErrorText("无效的属性值：%1", {std::to_string(value)}), Name());
  }
  if (value == m_value) return;
  // Stored before Click runs, so a handler that sets the same value again returns at the test
  // above instead of recursing.
  m_value = value;
  Changed();
  if (Click) Click();
}

bool CheckBox::UserClick() {
  if (!Enabled()) return false;
  // Code can set 2, but a click never does: from 2 it goes to 1, as from 0.
  SetValue(m_value == 1 ? 0 : 1);
  return true;
}

void OptionGroup::Add(OptionButton& button) {
  // The group keeps a bare pointer and does not own the button; adding the same one twice lists it
  // once.
  if (std::find(m_buttons.begin(), m_buttons.end(), &button) == m_buttons.end()) m_buttons.push_back(&button);
  button.m_group = this;
}

OptionButton::OptionButton(std::string name, OptionGroup& group)
    : CaptionedControl(std::move(name), ControlKind::OptionButton), m_group(&group) {
  group.Add(*this);
}

void OptionButton::SetValue(bool value) {
  if (!value) {
    SetQuietly(false);
    return;
  }
  if (m_value) return;
  // The others are cleared first, so an observer called midway doesn't see the old and the new
  // button both selected.
  for (OptionButton* other : m_group->Buttons()) {
    if (other != this) other->SetQuietly(false);
  }
  SetQuietly(true);
  if (Click) Click();
}

bool OptionButton::UserClick() {
  if (!Enabled()) return false;
  SetValue(true);
  return true;
}

void OptionButton::SetQuietly(bool value) {
  if (m_value == value) return;
  m_value = value;
  Changed();
}

char CommandButton::AccessKey() const {
  std::string caption = Caption();
  // Writing the bound as i + 1 avoids unsigned wraparound on an empty caption and ignores a
  // trailing '&'.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    char next = caption[i + 1];
    // Skipping both characters lets "A&&B(&s)" go on to find 'S'.
    if (next == '&') {  // "&&" is a literal ampersand
      ++i;
      continue;
    }
    auto byte = static_cast<unsigned char>(next);
    // A space, a control character or a byte of a non-ASCII character after '&' ends the search
    // with no key.
    if (byte < 0x21 || byte > 0x7E) return 0;
    return ToUpperAscii(std::string(1, next))[0];
  }
  return 0;
}

bool CommandButton::UserClick() {
  if (!Enabled()) return false;
  // The click counts as taken even when no handler is set.
  if (Click) Click();
  return true;
}

}  // namespace ostrel::platform
