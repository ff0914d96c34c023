#pragma once

#include <QProxyStyle>

// The look of the class library's controls: Qt's own Windows style (raised buttons with a
// dotted focus rectangle, sunken lists and fields, etched group boxes) in the classic
// Windows colours, with the metrics and habits of the classic controls that the style
// leaves to the desktop: where a group box's and a tab sheet's insides lie, and message
// boxes with plain buttons centred below the text, in the Windows order.
class ClassicStyle : public QProxyStyle {
 public:
  ClassicStyle();

  // The classic "Windows Standard" colours: button face grey, white fields, navy
  // selection, grey selection in a window that is not active.
  QPalette standardPalette() const override;

  // A selected row shows in the selection colour only while its list has the focus, and
  // in the face colour otherwise, so that the focus is plain to see. A list's header goes
  // on past its last column as a blank section.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl subControl, const QWidget* widget) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override;
};
