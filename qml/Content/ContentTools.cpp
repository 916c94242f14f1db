/*
 * Copies text to the clipboard and breaks a paragraph at its inline formulas into a list of maps
 * that a view can walk in order.
 */
#include "ContentTools.h"

#include "content/InlineMarkdown.h"
#include "content/Blocks.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zorva::ui {

using namespace zorva::content;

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
    // A text piece is wrapped as a paragraph again so it can be filled like any other block; a
    // formula carries just its content.
    if (!part.isLatex) map.insert(QStringLiteral("block"), QVariant::fromValue(Block::paragraph(part.content)));
    parts.append(map);
  }
  return parts;
}

}  // namespace zorva::ui
