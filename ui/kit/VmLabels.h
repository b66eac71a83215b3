// Non-editable, borderless labels.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

#include "kit/VmAttributedString.h"

// A plain label; an invalid background means clear.
QLabel* fieldWithValue(const QString& text, const QFont& font, const QColor& color,
                       const QColor& background = QColor(),
                       Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                       QWidget* parent = nullptr);
// A label showing styled text; an invalid background means clear.
QLabel* fieldWithAttriValue(const VmAttributedString& text, const QColor& background = QColor(),
                            QWidget* parent = nullptr);
// A wrapping, selectable label whose links can be clicked (linkActivated), clear background.
QLabel* vm_wrappingLabelWithAttriValue(const VmAttributedString& text, QWidget* parent = nullptr);
