/*
 * Guesses the answer type from an attached image or, failing that, from keywords found in the
 * lowercased text.
 */
#include "chatviewmodel/GenerationType.h"

#include <QStringList>

namespace zorva {

QString detectGenerationType(const QString& text, bool hasImage) {
  if (hasImage) return QStringLiteral("image");
  struct Row {
    const char* type;
    QStringList phrases;
  };
  // Tested in this order: the first row with a phrase in the text decides.
  static const QList<Row> rows{
      {"image",
       {QStringLiteral("нарисуй"), QStringLiteral("создай изображение"), QStringLiteral("сгенерируй картинку"),
        QStringLiteral("draw"), QStringLiteral("generate image")}},
      {"video", {QStringLiteral("видео"), QStringLiteral("video")}},
      {"search", {QStringLiteral("поиск"), QStringLiteral("найди"), QStringLiteral("search")}},
  };
  // The phrases are lowercase and match inside words too: "research" gives "search". Row order
  // settles mixed requests, so "draw a video" gives "image" and "найди видео" gives "video". Empty
  // text falls through to "text".
  const QString lowered = text.toLower();
  for (const Row& row : rows)
    for (const QString& phrase : row.phrases)
      if (lowered.contains(phrase)) return QString::fromLatin1(row.type);
  return QStringLiteral("text");
}

}  // namespace zorva
