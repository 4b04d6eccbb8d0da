#include "gui/accessible_names.h"

#include <QRegularExpression>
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
  QString text = QString::fromStdString(caption);
  // "(&O)" after a Chinese caption is only the access key; in a Latin caption
  // the '&' marks a letter of the word.
  static const QRegularExpression keyInBrackets(QStringLiteral("[(（]&[^&][)）]"));
  text.remove(keyInBrackets);
  QString spoken;
  spoken.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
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

const platform::Label* CaptionLabelOf(const platform::Form& form, const platform::Control& control) {
  const platform::Geometry& own = control.Place();
  const platform::Label* left = nullptr;
  const platform::Label* above = nullptr;
  for (const platform::Control* other : form.Controls()) {
    const auto* label = dynamic_cast<const platform::Label*>(other);
    if (label == nullptr || !label->Visible() || SpokenCaption(label->Caption()).isEmpty()) continue;
    const platform::Geometry& g = label->Place();
    if (SameLine(g, own) && g.left + g.width <= own.left) {
      if (left == nullptr || g.left > left->Place().left) left = label;
    } else if (g.top + g.height <= own.top && own.top - (g.top + g.height) <= kAboveSlack &&
               std::abs(g.left - own.left) <= kAboveSlack) {
      if (above == nullptr || g.top > above->Place().top) above = label;
    }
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
