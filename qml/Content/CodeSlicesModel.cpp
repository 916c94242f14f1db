/*
 * Serves a code block as list rows, one per slice. Code comes from the setter or, once a source
 * model is set, from its row. A change of code or language slices again and hands the first
 * changed slice to showSlices, which tells the views.
 */
#include "CodeSlicesModel.h"

namespace zorva::ui {

using namespace zorva::content;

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
  // With no model, row or such role there is no value, and the last code stays.
  if (const std::optional<QVariant> code = source()->value("code")) applyCode(code->toString());
}

QVariant CodeSlicesModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  switch (role) {
    case SliceRole: return QVariant::fromValue(slicer_.slices().at(index.row()));
    // Slices a, b join as "a\nb": the first row adds no break.
    case JoinBeforeRole: return index.row() > 0 ? QStringLiteral("\n") : QString();
    default: return {};
  }
}

QHash<int, QByteArray> CodeSlicesModel::roleNames() const {
  return {{SliceRole, "slice"}, {JoinBeforeRole, "joinBefore"}};
}

}  // namespace zorva::ui
