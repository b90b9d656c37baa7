// The controls of a dialog template over Qt widgets: creation at their pixel rectangles, and the
// text conversions at the boundary (CP1252 inside, static labels without mnemonics).
#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
#include <functional>
#include <string>

#include "DialogTemplate.h"

namespace torvi::ui {

// Delivered by a control: its id and the notice code (BN_CLICKED, EN_CHANGE ...).
using ControlNotice = std::function<void(int id, UINT code)>;

// Makes the control inside parent at rect; buddy is the control made just before it (up-down).
QWidget* MakeDialogControl(const DialogControlTemplate& control, QWidget* parent, const QRect& rect,
                           QWidget* buddy, const ControlNotice& notice);

QString FromCp1252(const std::string& text);
std::string ToCp1252(const QString& text);
// A static label shows "&&" as "&" and a lone "&" as nothing.
QString StaticLabelText(const std::string& text);

// The alignment of a report list's column of format LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER.
Qt::Alignment ListColumnAlignment(int format);

// Up-down control state.
void SetUpDownRange(QWidget* upDown, int lower, int upper);
bool GetUpDownRange(QWidget* upDown, int& lower, int& upper);
// The position is kept within the range; setting it sends no notice.
void SetUpDownPos(QWidget* upDown, int position);
int GetUpDownPos(QWidget* upDown);
// The up (direction > 0) or down arrow, for tests that click it.
QAbstractButton* UpDownArrow(QWidget* upDown, int direction);
bool IsUpDown(QWidget* widget);

// The dialog font's base units ("MS Sans Serif" substituted) and the dialog font itself.
QFont DialogFont(const std::string& face, int pointSize);
QSize DialogBaseUnits(const QFont& font);

}  // namespace torvi::ui
