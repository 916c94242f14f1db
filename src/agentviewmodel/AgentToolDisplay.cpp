#include "agentviewmodel/AgentToolDisplay.h"

#include "designsystem/TextGraphemes.h"

#include <QJsonDocument>

namespace zorva::agentdisplay {

namespace {

// The string under `key`; empty when it is missing or not a string.
QString stringAt(const QJsonObject& arguments, const char* key) {
  const QJsonValue value = arguments.value(QLatin1String(key));
  return value.isString() ? value.toString() : QString();
}

bool hasString(const QJsonObject& arguments, const char* key) {
  return arguments.value(QLatin1String(key)).isString();
}

QString firstOf(const QJsonObject& arguments, const char* key, int characters) {
  return design::truncateGraphemes(stringAt(arguments, key), characters);
}

}  // namespace

QString formatToolArguments(const QString& name, const QJsonObject& arguments) {
  if (name == QLatin1String("exec")) return stringAt(arguments, "command");
  if (name == QLatin1String("write") || name == QLatin1String("read") || name == QLatin1String("edit"))
    return stringAt(arguments, "path");
  if (name == QLatin1String("apply_patch")) return firstOf(arguments, "patch", 80);
  if (name == QLatin1String("web_search") || name == QLatin1String("web_fetch")) {
    return hasString(arguments, "query") ? stringAt(arguments, "query") : stringAt(arguments, "url");
  }
  if (name == QLatin1String("browser")) {
    const QString action = stringAt(arguments, "action");
    const QString url = stringAt(arguments, "url");
    if (!url.isEmpty()) return action + QLatin1Char(' ') + url;
    const QString text = stringAt(arguments, "text");
    if (!text.isEmpty()) return action + QStringLiteral(" \"") + design::truncateGraphemes(text, 40) + QLatin1Char('"');
    return action;
  }
  if (name == QLatin1String("image_generate") || name == QLatin1String("video_generate") ||
      name == QLatin1String("dedavur_video"))
    return firstOf(arguments, "prompt", 60);
  if (name == QLatin1String("dedavur_tts")) return firstOf(arguments, "text", 60);
  if (name == QLatin1String("sessions_spawn")) {
    return hasString(arguments, "task") ? firstOf(arguments, "task", 60) : stringAt(arguments, "agentId");
  }
  return QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
}

}  // namespace zorva::agentdisplay
