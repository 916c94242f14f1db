#include "ContentBridge.h"

#include "content/AnswerText.h"
#include "content/InlineMarkdown.h"
#include "content/CodeSlicer.h"
#include "content/StyledDocument.h"
#include "content/TableCells.h"
#include "content/TextBlockFiller.h"
#include "content/TextRunSlicer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <functional>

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
  if (kind_ != QLatin1String("code")) codeFiller_ = {};
  if (kind_ == QLatin1String("code")) {
    codeFiller_.fill(doc, text_, language_, colors);
    // Lines before the edit stand: their width counts as it was.
    if (codeFiller_.lastEditStart() == 0) naturalWidth_ = 0;
    for (QTextBlock b = doc.findBlock(int(codeFiller_.lastEditStart())); b.isValid(); b = b.next())
      naturalWidth_ = std::max(naturalWidth_, codeLineWidth(b.text()));
  } else if (kind_ == QLatin1String("codeSlice")) {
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
    textFiller_.fill(doc, block_.value<TextRun>().blocks, streaming_, colors);
  else if (block)
    textFiller_.fill(doc, block_.value<Block>(), streaming_, colors);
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

void StyledTextFill::relayout() {
  if (!document_ || !document_->textDocument() || kind_ != QLatin1String("text")) return;
  textFiller_.relayout(*document_->textDocument());
}

QString StyledTextFill::selectedText(int from, int to) const {
  if (!document_ || !document_->textDocument()) return {};
  return TextBlockFiller::plainText(*document_->textDocument(), from, to);
}

void TextSlicesModel::setBlock(const QVariant& block) {
  if (source()->model()) return;  // the model's row is read instead
  block_ = block;
  Q_EMIT blockChanged();
  update();
}

void TextSlicesModel::setStreaming(bool streaming) {
  if (streaming == streaming_) return;
  streaming_ = streaming;
  Q_EMIT streamingChanged();
  update();
}

void TextSlicesModel::setWidth(double width) {
  if (width == width_) return;
  width_ = width;
  Q_EMIT widthChanged();
  update();
}

void TextSlicesModel::readSource() {
  if (const std::optional<QVariant> block = source()->value("block")) {
    block_ = *block;
    update();
  }
}

// At once: the text items exist as soon as the run is given.
void TextSlicesModel::update() {
  QList<Block> blocks;
  if (block_.canConvert<TextRun>())
    blocks = block_.value<TextRun>().blocks;
  else if (block_.canConvert<Block>())
    blocks.append(block_.value<Block>());
  const qsizetype first = slicer_.update(blocks, streaming_, width_);
  showSlices(first, int(slicer_.slices().size()));
}

void RowSource::setModel(QAbstractItemModel* model) {
  if (model == model_) return;
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_) {
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
      if (row_ >= from.row() && row_ <= to.row()) Q_EMIT changed();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &RowSource::changed);
  }
  Q_EMIT moved();
  Q_EMIT changed();
}

void RowSource::setRow(int row) {
  if (row == row_) return;
  row_ = row;
  Q_EMIT moved();
  Q_EMIT changed();
}

std::optional<QVariant> RowSource::value(const char* role) const {
  if (!model_ || row_ < 0 || row_ >= model_->rowCount()) return std::nullopt;
  const int key = model_->roleNames().key(role, -1);
  if (key < 0) return std::nullopt;
  return model_->data(model_->index(row_, 0), key);
}

TableModelItem::TableModelItem(QObject* parent) : TableModel(parent), source_(new RowSource(this)) {
  connect(source_, &RowSource::changed, this, [this] {
    if (const std::optional<QVariant> block = source_->value("block")) setBlock(*block);
  });
}

SliceRows::SliceRows(QObject* parent) : QAbstractListModel(parent), source_(new RowSource(this)) {
  connect(source_, &RowSource::changed, this, [this] { readSource(); });
}

void SliceRows::showSlices(qsizetype firstChanged, int count) {
  if (count < count_) {
    beginRemoveRows({}, count, count_ - 1);
    count_ = count;
    endRemoveRows();
  }
  if (firstChanged < count_) Q_EMIT dataChanged(index(int(firstChanged)), index(count_ - 1));
  if (count > count_) {
    beginInsertRows({}, count_, count - 1);
    count_ = count;
    endInsertRows();
  }
}

void CodeSlicesModel::setCode(const QString& code) {
  if (source()->model()) return;  // the model's row is read instead
  applyCode(code);
}

void CodeSlicesModel::applyCode(const QString& code) {
  if (code == code_) return;
  code_ = code;
  Q_EMIT codeChanged();
  showSlices(slicer_.update(code_, language_), int(slicer_.slices().size()));
}

void CodeSlicesModel::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  Q_EMIT languageChanged();
  showSlices(slicer_.update(code_, language_), int(slicer_.slices().size()));
}

void CodeSlicesModel::readSource() {
  if (const std::optional<QVariant> code = source()->value("code")) applyCode(code->toString());
}

QVariant CodeSlicesModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  switch (role) {
    case TextSlicesModel::SliceRole: return QVariant::fromValue(slicer_.slices().at(index.row()));
    case TextSlicesModel::JoinBeforeRole: return index.row() > 0 ? QStringLiteral("\n") : QString();
    default: return {};
  }
}

QHash<int, QByteArray> CodeSlicesModel::roleNames() const {
  return {{TextSlicesModel::SliceRole, "slice"}, {TextSlicesModel::JoinBeforeRole, "joinBefore"}};
}

QVariant TextSlicesModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const TextSlice& slice = slicer_.slices().at(index.row());
  switch (role) {
    case SliceRole: return QVariant::fromValue(slice);
    case JoinBeforeRole: return slice.joinBefore;
    case GapAboveRole: return slice.gapAbove();
    default: return {};
  }
}

QHash<int, QByteArray> TextSlicesModel::roleNames() const { return {{SliceRole, "slice"}, {JoinBeforeRole, "joinBefore"}, {GapAboveRole, "gapAbove"}}; }

TextSelectionArea::TextSelectionArea(QQuickItem* parent) : QQuickItem(parent) { setFiltersChildMouseEvents(true); }

QList<QQuickItem*> TextSelectionArea::pieces() const {
  QList<QQuickItem*> out;
  const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
      if (child->inherits("QQuickTextEdit"))
        out.append(child);
      else
        collect(child);
    }
  };
  collect(const_cast<TextSelectionArea*>(this));
  // A column places them top to bottom; the children's order may differ.
  std::stable_sort(out.begin(), out.end(), [this](QQuickItem* a, QQuickItem* b) {
    return a->mapToItem(this, QPointF(0, 0)).y() < b->mapToItem(this, QPointF(0, 0)).y();
  });
  return out;
}

QString TextSelectionArea::text() const {
  QString out;
  bool first = true;
  for (QQuickItem* piece : pieces()) {
    if (!first) out += piece->property("joinBefore").toString();
    out += piece->property("text").toString();
    first = false;
  }
  return out;
}

QString TextSelectionArea::selectedText() const {
  QString out;
  bool inside = false;
  for (QQuickItem* piece : pieces()) {
    const int start = piece->property("selectionStart").toInt(), end = piece->property("selectionEnd").toInt();
    if (start == end) {
      if (inside) break;
      continue;
    }
    if (inside) out += piece->property("joinBefore").toString();
    out += piece->property("selectedText").toString();
    inside = true;
  }
  // The items keep a line break in a paragraph as U+2028.
  out.replace(QChar::LineSeparator, u'\n');
  out.replace(QChar::ParagraphSeparator, u'\n');
  return out;
}

void TextSelectionArea::selectAll() {
  for (QQuickItem* piece : pieces()) QMetaObject::invokeMethod(piece, "selectAll");
}

void TextSelectionArea::deselect() {
  for (QQuickItem* piece : pieces()) QMetaObject::invokeMethod(piece, "deselect");
}

// The item a drag started in selects up to its own edge itself; the items
// past it are selected whole, the one under the pointer up to it.
void TextSelectionArea::extendTo(const QPointF& scenePoint) {
  const QList<QQuickItem*> all = pieces();
  const qsizetype a = all.indexOf(anchor_.data());
  if (a < 0) return;
  qsizetype c = all.size() - 1;
  for (qsizetype i = 0; i < all.size(); ++i) {
    if (all.at(i)->mapFromScene(scenePoint).y() < all.at(i)->height()) {
      c = i;
      break;
    }
  }
  for (qsizetype i = 0; i < all.size(); ++i) {
    QQuickItem* piece = all.at(i);
    if (i == a) continue;
    const bool between = (i > a && i < c) || (i < a && i > c);
    if (between) {
      QMetaObject::invokeMethod(piece, "selectAll");
    } else if (i == c) {
      const QPointF local = piece->mapFromScene(scenePoint);
      int at = 0;
      QMetaObject::invokeMethod(piece, "positionAt", Q_RETURN_ARG(int, at), Q_ARG(qreal, local.x()), Q_ARG(qreal, local.y()));
      const int length = piece->property("length").toInt();
      QMetaObject::invokeMethod(piece, "select", Q_ARG(int, c > a ? 0 : at), Q_ARG(int, c > a ? at : length));
    } else if (piece->property("selectionStart").toInt() != piece->property("selectionEnd").toInt()) {
      QMetaObject::invokeMethod(piece, "deselect");
    }
  }
}

bool TextSelectionArea::childMouseEventFilter(QQuickItem* item, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (event->type() == QEvent::MouseButtonPress) {
    anchor_ = nullptr;
    if (mouse->button() != Qt::LeftButton) return false;
    QQuickItem* piece = item;
    while (piece && piece != this && !piece->inherits("QQuickTextEdit")) piece = piece->parentItem();
    if (!piece || piece == this) return false;
    anchor_ = piece;
    for (QQuickItem* other : pieces())
      if (other != piece) QMetaObject::invokeMethod(other, "deselect");
    return false;
  }
  if (anchor_ && (mouse->buttons() & Qt::LeftButton)) extendTo(mouse->scenePosition());
  return false;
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

void ViewportBand::setStep(double step) {
  if (step <= 0 || step == step_) return;
  step_ = step;
  update();
  Q_EMIT stepChanged();
}

void ViewportBand::findView() {
  for (const auto& c : std::as_const(viewConnections_)) disconnect(c);
  viewConnections_.clear();
  view_ = nullptr;
  QList<QQuickItem*> between;
  for (QQuickItem* item = target_ ? target_->parentItem() : nullptr; item; item = item->parentItem()) {
    // A view that scrolls only sideways (a code card's) is not the one that shows it.
    if (item->inherits("QQuickFlickable") && item->property("flickableDirection").toInt() != 1) {
      view_ = item;
      break;
    }
    between.append(item);
  }
  if (!view_) return;
  // Read on every scroll of the view: looked up once.
  viewDirection_ = view_->metaObject()->property(view_->metaObject()->indexOfProperty("flickableDirection"));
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
  // A sideways view's direction may be set after the band first looked.
  if ((!view_ && target_ && target_->window()) || (view_ && viewDirection_.read(view_).toInt() == 1)) findView();
  if (target_ && view_) {
    // The view's top edge in the target's coordinates.
    const double shownTop = view_->mapToItem(target_, QPointF(0, 0)).y();
    top = std::floor((shownTop - step_) / step_) * step_;
    bottom = std::ceil((shownTop + view_->height() + step_) / step_) * step_;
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
