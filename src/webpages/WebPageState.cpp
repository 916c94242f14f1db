/*
 * Turns changed inputs into rebuilt pages, and the pages' reports into view sizes. A property
 * setter stores its input and calls rebuild(), whose HTML goes to setHtml(); sizes come back
 * through consoleMessage() or scrollHeightResult() and reach setHeight(). Equal values are dropped
 * on the way, so listeners hear only real changes.
 */
#include "webpages/WebPageState.h"

#include "webpages/WebPages.h"

namespace zorva::webpages {

QUrl GeneratedPageState::baseUrl() const { return bundleBaseUrl(); }

void GeneratedPageState::setHtml(const QString& page) {
  if (page == html_) return;
  html_ = page;
  Q_EMIT htmlChanged();
}

void GeneratedPageState::setHeight(qreal height) {
  if (height == height_) return;
  height_ = height;
  Q_EMIT heightChanged();
}

// A virtual call in the base constructor would not reach this rebuild(), so the subclass builds
// its first page itself, from the field defaults.
FormulaPageState::FormulaPageState(QObject* parent) : GeneratedPageState(40, parent) { rebuild(); }

void FormulaPageState::rebuild() { setHtml(formulaPage(formula_, isBlock_, textColor_)); }

void FormulaPageState::consoleMessage(const QString& message) {
  const auto reported = heightFromConsoleMessage(message);
  if (reported && *reported > 10) setHeight(*reported + 8);
  const auto width = widthFromConsoleMessage(message);
  if (width && *width > 0 && *width != contentWidth_) {
    contentWidth_ = *width;
    Q_EMIT contentWidthChanged();
  }
}

MermaidPageState::MermaidPageState(QObject* parent) : GeneratedPageState(1, parent) { rebuild(); }

void MermaidPageState::rebuild() { setHtml(mermaidPage(code_, dark_)); }

void MermaidPageState::grow(qreal to) {
  if (to > height()) setHeight(to);
}

void MermaidPageState::consoleMessage(const QString& message) {
  if (const auto reported = heightFromConsoleMessage(message)) grow(*reported);
}

void MermaidPageState::scrollHeightResult(const QVariant& value) {
  const auto number = numberFromScriptResult(value);
  // A scroll height of 51 asks for 71; 50 is ignored.
  if (number && *number > 50) grow(*number + 20);
}

}  // namespace zorva::webpages
