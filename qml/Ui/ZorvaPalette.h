/*
 * Offers the palette to QML as one property per colour, so that views can bind to them by name. A
 * read goes from the property to a getter made by the macro, then to color(), which looks the name
 * up in the core table for the current dark flag. That flag is the only state. Changing it emits
 * darkChanged, the notify signal shared by the colour properties, and bindings then read their
 * colours again. Two instances with different flags can therefore be used side by side.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// Turns the getter's own name into the lookup key: ZORVA_PALETTE_COLOR(border) defines border(),
// which returns color("border"). The spelling must match the palette entry exactly, because a
// wrong one still compiles and shows as magenta at run time. The macro is undefined at the end of
// the header so that it does not reach the files that include it.
#define ZORVA_PALETTE_COLOR(name) \
  QColor name() const { return color(QStringLiteral(#name)); }

// The palette's colours for one appearance (`dark`), from the one table in
// the core library (with the glass stand-ins). ZorvaColor is the instance
// that follows the app's appearance; a flow that is drawn dark whatever the
// theme (the sign-in screens) keeps its own instance with `dark: true` and
// hands it to everything it draws, so a light desktop cannot leak into one
// of its boxes.
class ZorvaPalette : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
  Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
  Q_PROPERTY(QColor active READ active NOTIFY darkChanged)
  Q_PROPERTY(QColor inputBackground READ inputBackground NOTIFY darkChanged)
  Q_PROPERTY(QColor sheetBackground READ sheetBackground NOTIFY darkChanged)
  Q_PROPERTY(QColor codeBlockBackground READ codeBlockBackground NOTIFY darkChanged)
  Q_PROPERTY(QColor inlineCodeText READ inlineCodeText NOTIFY darkChanged)
  Q_PROPERTY(QColor secondarySurface READ secondarySurface NOTIFY darkChanged)
  Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY darkChanged)
  Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY darkChanged)
  Q_PROPERTY(QColor textPlaceholder READ textPlaceholder NOTIFY darkChanged)
  Q_PROPERTY(QColor border READ border NOTIFY darkChanged)
  Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY darkChanged)
  Q_PROPERTY(QColor overlay READ overlay NOTIFY darkChanged)
  Q_PROPERTY(QColor glassTintActive READ glassTintActive NOTIFY darkChanged)
  Q_PROPERTY(QColor subtleFill READ subtleFill NOTIFY darkChanged)
  Q_PROPERTY(QColor cardFill READ cardFill NOTIFY darkChanged)
  Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY darkChanged)
  Q_PROPERTY(QColor pressedFill READ pressedFill NOTIFY darkChanged)
  Q_PROPERTY(QColor subtleBorder READ subtleBorder NOTIFY darkChanged)
  Q_PROPERTY(QColor strongBorder READ strongBorder NOTIFY darkChanged)
  Q_PROPERTY(QColor primaryPurple READ primaryPurple NOTIFY darkChanged)
  Q_PROPERTY(QColor primaryPurpleHover READ primaryPurpleHover NOTIFY darkChanged)
  Q_PROPERTY(QColor checkmarkGreen READ checkmarkGreen NOTIFY darkChanged)
  Q_PROPERTY(QColor lemon READ lemon NOTIFY darkChanged)
  Q_PROPERTY(QColor lemonDark READ lemonDark NOTIFY darkChanged)
  Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
  Q_PROPERTY(QColor accentAdaptive READ accentAdaptive NOTIFY darkChanged)
  Q_PROPERTY(QColor accentText READ accentText NOTIFY darkChanged)
  Q_PROPERTY(QColor primaryButton READ primaryButton NOTIFY darkChanged)
  Q_PROPERTY(QColor primaryButtonText READ primaryButtonText NOTIFY darkChanged)
  Q_PROPERTY(QColor success READ success NOTIFY darkChanged)
  Q_PROPERTY(QColor error READ error NOTIFY darkChanged)
  Q_PROPERTY(QColor warning READ warning NOTIFY darkChanged)
  Q_PROPERTY(QColor accentBlue READ accentBlue NOTIFY darkChanged)
  Q_PROPERTY(QColor selectionPurple READ selectionPurple NOTIFY darkChanged)
  Q_PROPERTY(QColor glassField READ glassField NOTIFY darkChanged)
  Q_PROPERTY(QColor glassFieldActive READ glassFieldActive NOTIFY darkChanged)
  // Platform colours that are not palette entries, as the desktop draws them.
  Q_PROPERTY(QColor systemBlue READ systemBlue NOTIFY darkChanged)
  Q_PROPERTY(QColor secondaryLabel READ secondaryLabel NOTIFY darkChanged)
 public:
  using QObject::QObject;

  bool dark() const { return dark_; }
  // Setting the present value again does nothing, so bindings are not evaluated without need.
  void setDark(bool dark);

  // A new palette colour needs a line here and a Q_PROPERTY above with the same name and
  // darkChanged as its notify signal; without that signal, bindings would keep the old colour
  // after a switch.
  ZORVA_PALETTE_COLOR(background)
  ZORVA_PALETTE_COLOR(surface)
  ZORVA_PALETTE_COLOR(active)
  ZORVA_PALETTE_COLOR(inputBackground)
  ZORVA_PALETTE_COLOR(sheetBackground)
  ZORVA_PALETTE_COLOR(codeBlockBackground)
  ZORVA_PALETTE_COLOR(inlineCodeText)
  ZORVA_PALETTE_COLOR(secondarySurface)
  ZORVA_PALETTE_COLOR(textPrimary)
  ZORVA_PALETTE_COLOR(textSecondary)
  ZORVA_PALETTE_COLOR(textPlaceholder)
  ZORVA_PALETTE_COLOR(border)
  ZORVA_PALETTE_COLOR(textTertiary)
  ZORVA_PALETTE_COLOR(overlay)
  ZORVA_PALETTE_COLOR(glassTintActive)
  ZORVA_PALETTE_COLOR(subtleFill)
  ZORVA_PALETTE_COLOR(cardFill)
  ZORVA_PALETTE_COLOR(hoverFill)
  ZORVA_PALETTE_COLOR(pressedFill)
  ZORVA_PALETTE_COLOR(subtleBorder)
  ZORVA_PALETTE_COLOR(strongBorder)
  ZORVA_PALETTE_COLOR(primaryPurple)
  ZORVA_PALETTE_COLOR(primaryPurpleHover)
  ZORVA_PALETTE_COLOR(checkmarkGreen)
  ZORVA_PALETTE_COLOR(lemon)
  ZORVA_PALETTE_COLOR(lemonDark)
  ZORVA_PALETTE_COLOR(accent)
  ZORVA_PALETTE_COLOR(accentAdaptive)
  ZORVA_PALETTE_COLOR(accentText)
  ZORVA_PALETTE_COLOR(primaryButton)
  ZORVA_PALETTE_COLOR(primaryButtonText)
  ZORVA_PALETTE_COLOR(success)
  ZORVA_PALETTE_COLOR(error)
  ZORVA_PALETTE_COLOR(warning)
  ZORVA_PALETTE_COLOR(accentBlue)
  ZORVA_PALETTE_COLOR(selectionPurple)
  ZORVA_PALETTE_COLOR(glassField)
  ZORVA_PALETTE_COLOR(glassFieldActive)
  QColor systemBlue() const;
  // Computed here and not looked up in the table: white at 55% opacity when dark, black at 50%
  // when light.
  QColor secondaryLabel() const;

  // The colour with its opacity multiplied by `opacity`.
  Q_INVOKABLE QColor withOpacity(const QColor& color, double opacity) const;

 Q_SIGNALS:
  // Emitted after the flag has been stored, so a handler that reads a colour already gets the one
  // for the new appearance.
  void darkChanged();

 private:
  // Nothing is cached, so no colour has to be refreshed when the flag changes.
  QColor color(const QString& name) const;

  // An instance is light until told otherwise; a flow that is drawn dark has to set the flag
  // itself.
  bool dark_ = false;
};

#undef ZORVA_PALETTE_COLOR

}  // namespace zorva::ui
