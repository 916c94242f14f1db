#include "ContentBridge.h"

#include "content/InlineMarkdown.h"
#include "content/StyledDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>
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
  QTextDocument& doc = *document_->textDocument();
  const ContentColors colors = ContentColors::forAppearance(textColor_, dark_);
  if (kind_ == QLatin1String("code"))
    fillCode(doc, text_, language_, colors);
  else if (kind_ == QLatin1String("cell"))
    fillTableCell(doc, text_, header_, colors);
  else if (block_.canConvert<Block>())
    fillTextBlock(doc, block_.value<Block>(), streaming_, colors);
  else
    doc.clear();
  ++fills_;
  Q_EMIT filled();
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
