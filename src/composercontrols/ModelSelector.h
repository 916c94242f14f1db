#pragma once

#include "composercontrols/ChatModelSource.h"
#include "chatviewmodel/ModelCatalogue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace zorva {

namespace modelpicker {

// The models of one provider, under the provider's name.
struct ModelGroup {
  ModelProvider provider;
  QList<ModelInfo> models;
};

// Groups in the order their providers first occur in the catalogue, each
// holding its models in catalogue order, also when they are not next to each other.
QList<ModelGroup> groupModels(const QList<ModelInfo>& catalogue);

// How a model's icon is drawn: one of the bundled drawings, tinted with the
// text colour or in its own colours, or else the platform symbol of the model.
struct ModelIcon {
  QString drawing;  // bundled SVG name; empty means the symbol
  QString symbol;   // platform symbol name (the icon set's stand-ins)
  bool tinted = false;
  bool operator==(const ModelIcon&) const = default;
};

// By the model id, first match wins, case-sensitive: "aiplus" sparkles; a
// "gpt" prefix the OpenAI mark; "claude" and "gemini" prefixes their marks in
// their own colours; "grok" anywhere the Grok mark; anything else (a
// "chatgpt" or "deepseek" model too) the symbol named by `iconName`.
ModelIcon modelIcon(const QString& id, const QString& iconName);

}  // namespace modelpicker

// The model selector sheet over one chat view model: the grouped rows with
// their selection mark, and the choice. Recomputed whenever the selection or
// the catalogue changes, so an open sheet follows both.
// (The base is named in full: Qt 6.4's QML type registration finds a
// foreign type's base class only by its qualified name.)
class ModelSelectorController : public zorva::ChatModelSource {
  Q_OBJECT
  // [{ title, showsHeader, models: [{ id, name, iconName, iconDrawing, iconSymbol, iconTinted, isSelected }] }]
  Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
 public:
  explicit ModelSelectorController(QObject* parent = nullptr);

  QVariantList groups() const;

  // Picks the model: a new chat first when a conversation is open and the
  // model changes; then the model is set (also when it is the same) and the sheet closes.
  Q_INVOKABLE void choose(const QString& id);
  // Closes the sheet without a choice.
  Q_INVOKABLE void dismiss();

 Q_SIGNALS:
  void groupsChanged();
};

}  // namespace zorva
