/*
 * Holds the built-in table of models and answers questions about it: lookup by id, the provider of
 * an id and the lists to offer. The table's order is the order of the lists, and its isDefault
 * flag separates the built-in choices from the extras a user can enable. The set of enabled ids is
 * kept apart from the table, as a JSON array, and is matched against it on use, so ids the table
 * does not know have no effect.
 */
#include "chatviewmodel/ModelCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace zorva {

// All seven fields are required. Their names are repeated in toJson and codingKeys, so a new field
// has to be added in all three.
ModelInfo ModelInfo::fromJson(const json::Object& o) {
  ModelInfo m;
  m.id = o.required<QString>(QStringLiteral("id"));
  m.name = o.required<QString>(QStringLiteral("name"));
  m.displayName = o.required<QString>(QStringLiteral("displayName"));
  m.description = o.required<QString>(QStringLiteral("description"));
  m.iconName = o.required<QString>(QStringLiteral("iconName"));
  m.isPro = o.required<bool>(QStringLiteral("isPro"));
  m.isDefault = o.required<bool>(QStringLiteral("isDefault"));
  return m;
}

QJsonObject ModelInfo::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("displayName"), displayName)
      .set(QStringLiteral("description"), description)
      .set(QStringLiteral("iconName"), iconName)
      .set(QStringLiteral("isPro"), isPro)
      .set(QStringLiteral("isDefault"), isDefault);
}

QVariantMap ModelInfo::toVariant() const {
  QVariantMap m = toJson().toVariantMap();
  // The provider is derived from the id and added just for this map; toJson does not write it.
  m.insert(QStringLiteral("provider"), toJsonText(models::provider(id)));
  return m;
}

const QStringList& ModelInfo::codingKeys() {
  static const QStringList keys{QStringLiteral("id"),          QStringLiteral("name"),
                                QStringLiteral("displayName"), QStringLiteral("description"),
                                QStringLiteral("iconName"),    QStringLiteral("isPro"),
                                QStringLiteral("isDefault")};
  return keys;
}

QString toJsonText(ModelProvider provider) {
  switch (provider) {
    case ModelProvider::autoChoice: return QStringLiteral("Авто");
    case ModelProvider::openai: return QStringLiteral("OpenAI");
    case ModelProvider::claude: return QStringLiteral("Claude");
    case ModelProvider::deepseek: return QStringLiteral("DeepSeek");
    case ModelProvider::gemini: return QStringLiteral("Gemini");
    case ModelProvider::grok: return QStringLiteral("Grok");
  }
  // Reached only by a value outside the enum.
  return {};
}

// Searches the labels of toJsonText, so both directions share one spelling. The match is exact and
// case-sensitive. The unnamed pointer carries no data; its type selects the overload for this
// enum.
std::optional<ModelProvider> fromJsonText(const QString& text, ModelProvider*) {
  for (ModelProvider p : {ModelProvider::autoChoice, ModelProvider::openai, ModelProvider::claude,
                          ModelProvider::deepseek, ModelProvider::gemini, ModelProvider::grok})
    if (toJsonText(p) == text) return p;
  return std::nullopt;
}

namespace models {

namespace {
// Display name and name are the same for built-in rows, and isPro keeps the struct's initial
// value. The texts are read as UTF-8 because many are Cyrillic.
ModelInfo row(const char* id, const char* name, const char* description, const char* icon, bool isDefault) {
  ModelInfo m;
  m.id = QString::fromUtf8(id);
  m.name = QString::fromUtf8(name);
  m.displayName = m.name;
  m.description = QString::fromUtf8(description);
  m.iconName = QString::fromUtf8(icon);
  m.isDefault = isDefault;
  return m;
}
}  // namespace

// Built on the first call and shared afterwards. Two rows are marked default, so neither "aiplus"
// nor "gpt-3.5" counts as an extra.
const QList<ModelInfo>& allModels() {
  // The ids are agreed with the service and do not follow the display names.
  static const QList<ModelInfo> all{
      row("aiplus", "Авто", "Лучшая модель под каждую задачу", "sparkles", true),
      row("gpt-3.5", "Авто Mini", "Бесплатный режим для повседневных задач", "sparkles", true),
      row("gpt-4", "ChatGPT 5.4", "Вместе с Dalle, файлами, поиском в интернете и озвучкой", "brain", false),
      row("claude-sonnet", "Claude Sonnet 4.6", "Продвинутая модель", "doc.text", false),
      row("claude-opus", "Claude Opus 4.7", "Самая продвинутая модель", "doc.text", false),
      row("gemini-flash", "Gemini Flash 3", "Базовая модель от Google", "bolt.fill", false),
      row("gemini-pro", "Gemini Pro 3.1", "Самая продвинутая модель от Google", "star.fill", false),
      row("deepseek-chat", "DeepSeek V4", "Быстрая и экономичная модель нового поколения", "cpu", false),
      row("deepseek-pro", "DeepSeek V4 Pro", "Продвинутая модель для сложных задач", "cpu.fill", false),
      row("grok-2", "Grok 4.1 Fast", "Быстрая модель с vision, thinking, поиском в интернете и X", "xmark.circle",
          false),
      row("grok-4.20", "Grok 4.2", "Флагман xAI: 2M контекст, reasoning, поиск в X, генерация изображений",
          "xmark.circle", false),
  };
  return all;
}

// Gives a copy of the entry, or nothing for an id the table does not have.
std::optional<ModelInfo> find(const QString& id) {
  for (const ModelInfo& m : allModels())
    if (m.id == id) return m;
  return std::nullopt;
}

ModelProvider provider(const QString& id) {
  // Tested before the prefixes, so the automatic choice gets its own provider whatever its id
  // looks like.
  if (id == defaultModelId) return ModelProvider::autoChoice;
  if (id.startsWith(QLatin1String("gpt")) || id.startsWith(QLatin1String("chatgpt"))) return ModelProvider::openai;
  if (id.startsWith(QLatin1String("claude"))) return ModelProvider::claude;
  if (id.startsWith(QLatin1String("deepseek"))) return ModelProvider::deepseek;
  if (id.startsWith(QLatin1String("gemini"))) return ModelProvider::gemini;
  // Looks for the name anywhere in the id, unlike the prefix tests above. An id that matches no
  // test falls back to openai, so the result is never empty.
  if (id.contains(QLatin1String("grok"))) return ModelProvider::grok;
  return ModelProvider::openai;
}

// Leaves out just the free model; the other default entry stays in the list.
QList<ModelInfo> forSelector() {
  QList<ModelInfo> out;
  for (const ModelInfo& m : allModels())
    if (m.id != freeModelId) out.append(m);
  return out;
}

QList<ModelInfo> extras() {
  QList<ModelInfo> out;
  for (const ModelInfo& m : allModels())
    if (!m.isDefault) out.append(m);
  return out;
}

// The automatic choice comes first, then the enabled extras in table order, not in the set's.
// {"grok-2", "gpt-4", "old"} gives the automatic choice, "gpt-4" and "grok-2"; "old" is not in the
// table and drops out. A default id in the set adds nothing, so no entry appears twice.
QList<ModelInfo> available(const QSet<QString>& enabled) {
  QList<ModelInfo> out;
  if (auto automatic = find(defaultModelId)) out.append(*automatic);
  for (const ModelInfo& m : allModels())
    if (!m.isDefault && enabled.contains(m.id)) out.append(m);
  return out;
}

// A non-empty set is not enough: {"gpt-3.5"} gives false because that row is a default.
bool hasExtrasEnabled(const QSet<QString>& enabled) {
  const QList<ModelInfo>& all = allModels();
  return std::any_of(all.begin(), all.end(), [&](const ModelInfo& m) { return !m.isDefault && enabled.contains(m.id); });
}

QSet<QString> decodeEnabledSet(const QByteArray& data) {
  const QJsonDocument doc = QJsonDocument::fromJson(data);
  if (!doc.isArray()) return {};
  QSet<QString> out;
  for (const QJsonValue& v : doc.array()) {
    // One entry that is not a string discards the whole set: ["gpt-4", 7] gives an empty one, the
    // same result as unreadable data.
    if (!v.isString()) return {};
    out.insert(v.toString());
  }
  return out;
}

QByteArray encodeEnabledSet(const QSet<QString>& ids) {
  QJsonArray array;
  // A QSet has no fixed order, so equal sets can give different bytes; compare decoded sets
  // instead.
  for (const QString& id : ids) array.append(id);
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace models

}  // namespace zorva
