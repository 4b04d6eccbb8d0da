#include "gui/accessible_names.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "localisation/mdl_language.h"
#include "periods/period_span.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/variant.h"

namespace ostrel::gui {

namespace {

// Twips a label above a control may stand off its left edge and its top.
constexpr int kAboveSlack = 240;

bool SameLine(const platform::Geometry& a, const platform::Geometry& b) {
  return a.top < b.top + b.height && b.top < a.top + a.height;
}

}  // namespace

QString SpokenCaption(const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  const auto opens = [](QChar c) { return c == '(' || c == QChar(0xFF08); };
  const auto closes = [](QChar c) { return c == ')' || c == QChar(0xFF09); };
  QString spoken;
  spoken.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // "(&O)" after a Chinese caption is only the access key; in a Latin
    // caption the '&' marks a letter of the word.
    if (opens(text[i]) && i + 3 < text.size() && text[i + 1] == '&' && text[i + 2] != '&' && closes(text[i + 3])) {
      i += 3;
      continue;
    }
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') spoken += '&', ++i;
      continue;
    }
    spoken += text[i];
  }
  spoken = spoken.trimmed();
  while (spoken.endsWith(QChar(0xFF1A)) || spoken.endsWith(':')) spoken.chop(1);
  return spoken.trimmed();
}

// Run on every mirror of the named controls: the places are compared first,
// and only a label that would caption the control has its caption read.
const platform::Label* CaptionLabelOf(const platform::Form& form, const platform::Control& control) {
  const platform::Geometry& own = control.Place();
  const platform::Label* left = nullptr;
  const platform::Label* above = nullptr;
  for (const platform::Control* other : form.Controls()) {
    if (other->Kind() != platform::ControlKind::Label || !other->Visible()) continue;
    const auto* label = static_cast<const platform::Label*>(other);
    const platform::Geometry& g = label->Place();
    const bool isLeft = SameLine(g, own) && g.left + g.width <= own.left;
    const bool isAbove = !isLeft && g.top + g.height <= own.top && own.top - (g.top + g.height) <= kAboveSlack &&
                         std::abs(g.left - own.left) <= kAboveSlack;
    if (isLeft ? left != nullptr && g.left <= left->Place().left
               : !isAbove || (above != nullptr && g.top <= above->Place().top)) {
      continue;
    }
    if (SpokenCaption(label->Caption()).isEmpty()) continue;
    (isLeft ? left : above) = label;
  }
  return left != nullptr ? left : above;
}

QString SpokenLabelOf(const platform::Form& form, const platform::Control& control) {
  const platform::Label* label = CaptionLabelOf(form, control);
  return label != nullptr ? SpokenCaption(label->Caption()) : QString();
}

// One handler: the caption alone is still a name.
QString SpokenOption(const QString& group, const QString& own) {
  if (group.isEmpty()) return own;
  try {
    return QString::fromStdString(localisation::FormatResString(
        "%1：%2", {platform::Variant(group.toStdString()), platform::Variant(own.toStdString())}));
  } catch (const platform::Error&) {
    return own;
  }
}

// One handler: a grid that changes under the question answers with less.
std::string PeriodRowName(platform::PeriodGrid& grid, int32_t row) {
  using platform::Variant;
  try {
    if (row < 2 || row > grid.RowCount()) return {};
    std::vector<std::string> starts;
    for (int32_t r = 2; r <= grid.RowCount(); ++r) starts.push_back(grid.Cell(r, 2).CellText());
    const std::string number = grid.Cell(row, 1).CellText();
    const std::optional<periods::PeriodSpan> span = periods::SpanOf(starts, row - 1);
    std::string name =
        span ? localisation::FormatResString("第%1期，开始 %2，结束 %3",
                                             {Variant(number), Variant(platform::DateToText(span->start)),
                                              Variant(platform::DateToText(span->end))})
             : localisation::FormatResString("第%1期，开始 %2",
                                             {Variant(number), Variant(starts[static_cast<std::size_t>(row - 2)])});
    if (grid.Cell(row, 2).CellLocked()) name = localisation::FormatResString("%1，已锁定", {Variant(name)});
    return name;
  } catch (const platform::Error&) {
    return {};
  }
}

void SetSpokenName(QWidget& widget, const QString& name) {
  if (widget.accessibleName() != name) widget.setAccessibleName(name);
}

void SetSpokenDescription(QWidget& widget, const QString& description) {
  if (widget.accessibleDescription() != description) widget.setAccessibleDescription(description);
}

}  // namespace ostrel::gui
