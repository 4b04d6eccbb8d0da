// What a screen reader says for the dialog's controls, in the person's
// language. The form has no captions meant for speech: a text box, an
// up-down, the tree and an option button are named by the label that
// captions them on the form, a button by its caption without the access-key
// mark, and each cell of a period's row by the period's number, start and
// end, and whether its start is locked.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/period_grid.h"

namespace ostrel::gui {

// A caption as it is read: "确认(&O)" is "确认", "&OK" is "OK" ("&&" stays one
// '&'), "启用会计年度：" and "Start year:" lose their colon.
QString SpokenCaption(const std::string& caption);

// The visible label that captions `control` on `form`: the nearest one that
// ends to its left on the same line, else one whose left edge lines up with
// the control's just above it; nullptr when there is none.
const platform::Label* CaptionLabelOf(const platform::Form& form, const platform::Control& control);
// That label's caption as it is read; empty when there is none.
QString SpokenLabelOf(const platform::Form& form, const platform::Control& control);

// An option read with the label of its group: "会计期间数：12"; the option's
// own caption alone when there is no group label or the text cannot be made.
QString SpokenOption(const QString& group, const QString& own);

// The name of a period's row (model row 2 and below) of `grid`: "第3期，开始
// 2026-03-01，结束 2026-03-31" in the person's language, the end left out when
// the start dates do not give it, "，已锁定" added when the start is locked.
// Empty for a row that does not exist.
std::string PeriodRowName(platform::PeriodGrid& grid, int32_t row);

// Changes a widget's accessible name or description only when it differs:
// every change is an event that a screen reader may announce.
void SetSpokenName(QWidget& widget, const QString& name);
void SetSpokenDescription(QWidget& widget, const QString& description);

}  // namespace ostrel::gui
