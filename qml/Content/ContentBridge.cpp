#include "ContentBridge.h"

#include "content/AnswerText.h"
#include "content/InlineMarkdown.h"
#include "content/StyledDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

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
  if (pending_) fill();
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
  if (kind_ == QLatin1String("code"))
    fillCode(doc, text_, language_, colors);
  else if (kind_ == QLatin1String("cell"))
    fillTableCell(doc, text_, header_, colors);
  else if (answer)
    fillAnswerParagraph(doc, text_, AnswerColors::forAppearance(dark_));
  else if (run)
    textFiller_.fill(doc, block_.value<TextRun>().blocks, streaming_, colors);
  else if (block)
    textFiller_.fill(doc, block_.value<Block>(), streaming_, colors);
  else
    doc.clear();
  // The text item draws each paragraph from its laid-out glyphs: kept, they
  // are not shaped a second time for drawing after every layout.
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    if (block.layout() && !block.layout()->cacheEnabled()) block.layout()->setCacheEnabled(true);
  ++fills_;
  Q_EMIT filled();
}

void ViewportBand::setTarget(QQuickItem* target) {
  if (target == target_) return;
  if (target_) disconnect(target_, nullptr, this, nullptr);
  target_ = target;
  if (target_) {
    // Its place in the view moves as it grows and as it is laid out; the
    // view around it is known once it is in a window.
    connect(target_, &QQuickItem::heightChanged, this, &ViewportBand::update);
    connect(target_, &QQuickItem::yChanged, this, &ViewportBand::update);
    connect(target_, &QQuickItem::windowChanged, this, [this] {
      findView();
      update();
    });
  }
  findView();
  update();
  Q_EMIT targetChanged();
}

void ViewportBand::findView() {
  for (const auto& c : std::as_const(viewConnections_)) disconnect(c);
  viewConnections_.clear();
  view_ = nullptr;
  QList<QQuickItem*> between;
  for (QQuickItem* item = target_ ? target_->parentItem() : nullptr; item; item = item->parentItem()) {
    if (item->inherits("QQuickFlickable")) {
      view_ = item;
      break;
    }
    between.append(item);
  }
  if (!view_) return;
  // A list places its rows itself: the target moves in the view when any
  // item between them moves.
  for (QQuickItem* item : std::as_const(between))
    viewConnections_.append(connect(item, &QQuickItem::yChanged, this, &ViewportBand::update));
  const QMetaObject* meta = view_->metaObject();
  const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("update()"));
  for (const char* name : {"contentY", "originY", "contentHeight", "height"}) {
    const QMetaProperty property = meta->property(meta->indexOfProperty(name));
    if (property.hasNotifySignal()) viewConnections_.append(connect(view_, property.notifySignal(), this, slot));
  }
}

void ViewportBand::update() {
  double top = -std::numeric_limits<double>::infinity(), bottom = std::numeric_limits<double>::infinity();
  if (!view_ && target_ && target_->window()) findView();
  if (target_ && view_) {
    // The view's top edge in the target's coordinates.
    const double shownTop = view_->mapToItem(target_, QPointF(0, 0)).y();
    top = std::floor((shownTop - step) / step) * step;
    bottom = std::ceil((shownTop + view_->height() + step) / step) * step;
  }
  if (top == top_ && bottom == bottom_) return;
  top_ = top;
  bottom_ = bottom;
  Q_EMIT bandChanged();
}

double ContentTools::chatFontSize() const { return content::chatFontSize(); }

void ContentTools::copyText(const QString& text) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

QVariantMap ContentTools::tableGeometry(const QStringList& headers, const QVariantList& rows) const {
  QList<QList<double>> widths;
  QList<double> headerWidths;
  for (const QString& h : headers) headerWidths.append(tableCellTextWidth(h, true));
  widths.append(headerWidths);
  for (const QVariant& row : rows) {
    QList<double> cells;
    for (const QString& c : row.toStringList()) cells.append(tableCellTextWidth(c, false));
    widths.append(cells);
  }
  const TableGeometry g = content::tableGeometry(widths);
  QVariantList cellWidth;
  for (double w : g.cellWidth) cellWidth.append(w);
  return {{QStringLiteral("width"), g.width}, {QStringLiteral("cellWidth"), cellWidth}};
}

QVariantList ContentTools::inlineParts(const QVariant& block) const {
  QVariantList parts;
  if (!block.canConvert<Block>()) return parts;
  const Block b = block.value<Block>();
  if (b.kind != Block::Kind::paragraph) return parts;
  for (const TextPart& part : parseInlineLatex(b.content)) {
    QVariantMap map{{QStringLiteral("isLatex"), part.isLatex}, {QStringLiteral("content"), part.content}};
    if (!part.isLatex) map.insert(QStringLiteral("block"), QVariant::fromValue(Block::paragraph(part.content)));
    parts.append(map);
  }
  return parts;
}

}  // namespace zorva::ui
