#pragma once

#include "json/Json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace zorva {

// One row of the built-in model catalogue.
struct ModelInfo {
  QString id;  // what the service receives as the chat's mode
  QString name;
  QString displayName;
  QString description;
  QString iconName;
  bool isPro = false;
  bool isDefault = false;

  // Every key is required; extra keys are ignored.
  static ModelInfo fromJson(const json::Object& o);
  QJsonObject toJson() const;
  QVariantMap toVariant() const;
  bool operator==(const ModelInfo&) const = default;

  // The seven JSON keys, in field order.
  static const QStringList& codingKeys();
};

enum class ModelProvider { autoChoice, openai, claude, deepseek, gemini, grok };

// The display name ("Авто", "OpenAI", …), also the raw value.
QString toJsonText(ModelProvider provider);
std::optional<ModelProvider> fromJsonText(const QString& text, ModelProvider*);

namespace models {

inline const QString defaultModelId = QStringLiteral("aiplus");
inline const QString freeModelId = QStringLiteral("gpt-3.5");
inline const QString enabledExtraModelIdsKey = QStringLiteral("enabledExtraModelIds");
inline const QString lastSelectedModelKey = QStringLiteral("lastSelectedModel");

// The fixed catalogue, in display order.
const QList<ModelInfo>& allModels();
std::optional<ModelInfo> find(const QString& id);
ModelProvider provider(const QString& id);

// Every row but the free one, for the picker.
QList<ModelInfo> forSelector();
// The rows the user may switch on in the settings.
QList<ModelInfo> extras();
// The automatic choice followed by the extras in `enabled`, in catalogue order.
QList<ModelInfo> available(const QSet<QString>& enabled);
bool hasExtrasEnabled(const QSet<QString>& enabled);

// The stored set of enabled extras: a JSON array of strings; anything else
// reads as the empty set.
QSet<QString> decodeEnabledSet(const QByteArray& data);
QByteArray encodeEnabledSet(const QSet<QString>& ids);

}  // namespace models

}  // namespace zorva
