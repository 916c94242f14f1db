#include "StyledTextFill.h"

#include "content/AnswerText.h"
#include "content/CodeSlicer.h"
#include "content/TableCells.h"
#include "content/TextRunSlicer.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace zorva::ui {

using namespace zorva::content;

StyledTextFill::StyledTextFill(QObject* parent) : QObject(parent) {
  connect(this, &StyledTextFill::changed, this, &StyledTextFill::schedule);
}

// Bindings settle one by one; fill once after they have.
void StyledTextFill::schedule() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(this, &StyledTextFill::fill, Qt::QueuedConnection);
}

void StyledTextFill::componentComplete() {
  if (!pending_) return;
  presetLayout();
  fill();
}

// Made together, the filler completes just before its text item, which then
// gives the document its base address and width; each of those lays the
// whole document out again, and until then the document is 0 wide, where
// every character wraps onto a line of its own. Given both first, as the
// item will, the filled document is laid out once, already wrapped.
void StyledTextFill::presetLayout() {
  if (!document_ || !document_->textDocument()) return;
  auto* item = qobject_cast<QQuickItem*>(document_->parent());
  if (!item || !item->inherits("QQuickTextEdit")) return;
  QTextDocument& doc = *document_->textDocument();
  if (const QQmlContext* context = qmlContext(item)) {
    const QUrl base = context->resolvedUrl(item->property("baseUrl").toUrl());
    if (doc.baseUrl() != base) doc.setBaseUrl(base);
  }
  // Before its completion the item has no implicit size, so a width here was
  // given to it; without wrapping the item sizes its document another way.
  const double width = item->width() - item->property("leftPadding").toDouble() - item->property("rightPadding").toDouble();
  if (doc.textWidth() <= 0 && width > 0 && item->property("wrapMode").toInt() != QTextOption::NoWrap) doc.setTextWidth(width);
}

void StyledTextFill::fill() {
  if (!pending_) return;
  pending_ = false;
  if (!document_ || !document_->textDocument()) return;
  // What is filled here holds no links (but a search answer's paragraph), so
  // its text item needs no hover events; without them the window's hover pass
  // on every frame skips the text items of a long answer instead of visiting
  // each one.
  const bool answer = kind_ == QLatin1String("answer");
  auto* item = qobject_cast<QQuickItem*>(document_->parent());
  if (item && !answer && item->acceptHoverEvents()) item->setAcceptHoverEvents(false);
  QTextDocument& doc = *document_->textDocument();
  const ContentColors colors = ContentColors::forAppearance(textColor_, dark_);
  // Anything but a text run's own fill leaves the document unknown to it.
  const bool run = block_.canConvert<TextRun>(), block = block_.canConvert<Block>();
  if (kind_ != QLatin1String("text") || !(run || block)) textFiller_ = {};
  if (kind_ == QLatin1String("codeSlice")) {
    fillCodeSlice(doc, block_.value<CodeSlice>(), colors);
    naturalWidth_ = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) naturalWidth_ = std::max(naturalWidth_, codeLineWidth(b.text()));
  } else if (kind_ == QLatin1String("cell"))
    fillTableCell(doc, text_, header_, colors);
  else if (answer)
    fillAnswerParagraph(doc, text_, AnswerColors::forAppearance(dark_));
  else if (kind_ == QLatin1String("slice"))
    fillTextSlice(doc, block_.value<TextSlice>(), colors);
  else if (run)
    textFiller_.fill(doc, block_.value<TextRun>().blocks, false, colors);
  else if (block)
    textFiller_.fill(doc, block_.value<Block>(), false, colors);
  else
    doc.clear();
  ++fills_;
  Q_EMIT filled();
}

// A code line's width unwrapped, laid out as its paragraph is (tab stops
// included) in the code font; bold keywords keep a monospaced font's advance.
double StyledTextFill::codeLineWidth(const QString& line) {
  static const QFont font = [] {
    QFont f(monoFontFamily());
    f.setPixelSize(14);
    return f;
  }();
  if (line.isEmpty()) return 0;
  QTextLayout layout(line, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  return layout.maximumWidth();
}

}  // namespace zorva::ui
