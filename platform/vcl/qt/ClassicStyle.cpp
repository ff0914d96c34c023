#include "ClassicStyle.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <optional>
#include <utility>

ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

QPalette ClassicStyle::standardPalette() const {
  const QColor face(0xD4, 0xD0, 0xC8);
  const QColor shadow(0x80, 0x80, 0x80);
  QPalette palette;
  const std::pair<QPalette::ColorRole, QColor> colours[] = {
      {QPalette::Window, face},
      {QPalette::WindowText, Qt::black},
      {QPalette::Button, face},
      {QPalette::ButtonText, Qt::black},
      {QPalette::Base, Qt::white},
      {QPalette::AlternateBase, face},
      {QPalette::Text, Qt::black},
      {QPalette::BrightText, Qt::white},
      // The bevels: white and face outside a raised edge, grey and dark grey inside.
      {QPalette::Light, Qt::white},
      {QPalette::Midlight, face},
      {QPalette::Mid, QColor(0xA0, 0x9D, 0x97)},
      {QPalette::Dark, shadow},
      {QPalette::Shadow, QColor(0x40, 0x40, 0x40)},
      {QPalette::Highlight, QColor(0x0A, 0x24, 0x6A)},
      {QPalette::HighlightedText, Qt::white},
      {QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1)},
      {QPalette::ToolTipText, Qt::black},
      {QPalette::PlaceholderText, shadow},
      {QPalette::Link, Qt::blue},
      {QPalette::LinkVisited, QColor(0x80, 0x00, 0x80)},
  };
  for (const auto& [role, colour] : colours) {
    palette.setColor(role, colour);
  }
  // A list in a window that is not active shows its selection in grey.
  palette.setColor(QPalette::Inactive, QPalette::Highlight, face);
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, shadow);
  }
  return palette;
}

namespace {

// The option of an item or row in a list, recoloured when the list lacks the focus: the
// selection goes to the face colour, as the classic lists show a selection they keep.
std::optional<QStyleOptionViewItem> OutOfFocus(const QStyleOption* option, const QWidget* widget) {
  const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
  const auto* view = qobject_cast<const QAbstractItemView*>(widget);
  if (item == nullptr || view == nullptr || view->hasFocus()) {
    return std::nullopt;
  }
  QStyleOptionViewItem recoloured(*item);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    recoloured.palette.setColor(group, QPalette::Highlight,
                                item->palette.color(group, QPalette::Button));
    recoloured.palette.setColor(group, QPalette::HighlightedText,
                                item->palette.color(group, QPalette::ButtonText));
  }
  return recoloured;
}

}  // namespace

void ClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  if (element == PE_PanelItemViewItem || element == PE_PanelItemViewRow) {
    if (const auto recoloured = OutOfFocus(option, widget)) {
      QProxyStyle::drawPrimitive(element, &*recoloured, painter, widget);
      return;
    }
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ClassicStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  if (element == CE_HeaderEmptyArea) {
    // A list's header goes on past its last column as one blank raised section.
    QStyleOptionHeader blank;
    blank.QStyleOption::operator=(*option);
    blank.state |= State_Raised;
    proxy()->drawControl(CE_HeaderSection, &blank, painter, widget);
    return;
  }
  if (element == CE_ItemViewItem) {
    if (const auto recoloured = OutOfFocus(option, widget)) {
      QProxyStyle::drawControl(element, &*recoloured, painter, widget);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

int ClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_MessageBox_CenterButtons:
      return 1;
    case SH_DialogButtonBox_ButtonsHaveIcons:
      return 0;
    case SH_DialogButtonLayout:
      return QDialogButtonBox::WinLayout;
    default:
      return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

QRect ClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                   SubControl subControl, const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr || (box->subControls & SC_GroupBoxCheckBox)) {
    return QProxyStyle::subControlRect(control, option, subControl, widget);
  }
  // The caption sits on the frame's top line, 8 pixels in, with a gap of 2 pixels either
  // side; the inside starts 2 pixels within the frame and below the caption's line.
  const QRect& all = box->rect;
  const int textHeight = box->fontMetrics.height();
  switch (subControl) {
    case SC_GroupBoxFrame:
      return all.adjusted(0, textHeight / 2, 0, 0);
    case SC_GroupBoxLabel:
      return box->text.isEmpty()
                 ? QRect()
                 : QRect(all.x() + 6, all.y(), box->fontMetrics.horizontalAdvance(box->text) + 4,
                         textHeight);
    case SC_GroupBoxContents:
      return all.adjusted(2, textHeight + 2, -2, -2);
    default:
      return QProxyStyle::subControlRect(control, option, subControl, widget);
  }
}

QRect ClassicStyle::subElementRect(SubElement element, const QStyleOption* option,
                                   const QWidget* widget) const {
  const QRect rect = QProxyStyle::subElementRect(element, option, widget);
  // A tab sheet keeps 2 pixels of the face colour from the page's border all round.
  return element == SE_TabWidgetTabContents ? rect.adjusted(2, 2, -2, -2) : rect;
}
