#include "webpages/WebPageState.h"

#include "webpages/WebPages.h"

namespace zorva::webpages {

FormulaPageState::FormulaPageState(QObject* parent) : QObject(parent) { rebuild(); }

void FormulaPageState::setFormula(const QString& v) {
  if (v == formula_) return;
  formula_ = v;
  Q_EMIT inputsChanged();
  rebuild();
}

void FormulaPageState::setIsBlock(bool v) {
  if (v == isBlock_) return;
  isBlock_ = v;
  Q_EMIT inputsChanged();
  rebuild();
}

void FormulaPageState::setTextColor(const QString& v) {
  if (v == textColor_) return;
  textColor_ = v;
  Q_EMIT inputsChanged();
  rebuild();
}

QUrl FormulaPageState::baseUrl() const { return bundleBaseUrl(); }

void FormulaPageState::rebuild() {
  const QString page = formulaPage(formula_, isBlock_, textColor_);
  if (page == html_) return;
  html_ = page;
  Q_EMIT htmlChanged();
}

void FormulaPageState::consoleMessage(const QString& message) {
  const auto reported = heightFromConsoleMessage(message);
  if (!reported || *reported <= 10) return;
  const qreal next = *reported + 8;
  if (next == height_) return;
  height_ = next;
  Q_EMIT heightChanged();
}

MermaidPageState::MermaidPageState(QObject* parent) : QObject(parent) { rebuild(); }

void MermaidPageState::setCode(const QString& v) {
  if (v == code_) return;
  code_ = v;
  Q_EMIT inputsChanged();
  rebuild();
}

void MermaidPageState::setDark(bool v) {
  if (v == dark_) return;
  dark_ = v;
  Q_EMIT inputsChanged();
  rebuild();
}

QUrl MermaidPageState::baseUrl() const { return bundleBaseUrl(); }

void MermaidPageState::rebuild() {
  const QString page = mermaidPage(code_, dark_);
  if (page == html_) return;
  html_ = page;
  Q_EMIT htmlChanged();
}

void MermaidPageState::grow(qreal to) {
  if (to <= height_) return;
  height_ = to;
  Q_EMIT heightChanged();
}

void MermaidPageState::consoleMessage(const QString& message) {
  if (const auto reported = heightFromConsoleMessage(message)) grow(*reported);
}

void MermaidPageState::scrollHeightResult(const QVariant& value) {
  const auto number = numberFromScriptResult(value);
  if (number && *number > 50) grow(*number + 20);
}

}  // namespace zorva::webpages
