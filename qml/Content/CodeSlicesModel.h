#pragma once

#include "SliceRows.h"
#include "content/CodeSlicer.h"

#include <QString>
#include <QVariant>

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// A code block's slices, one row each ("slice", "joinBefore").
// (The base is named in full: Qt 6.4's QML type registration finds a
// base class only by its qualified name.)
class CodeSlicesModel : public zorva::ui::SliceRows {
  Q_OBJECT
  QML_NAMED_ELEMENT(CodeSlices)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
 public:
  using SliceRows::SliceRows;
  QString code() const { return code_; }
  void setCode(const QString& code);
  QString language() const { return language_; }
  void setLanguage(const QString& language);
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void codeChanged();
  void languageChanged();

 private:
  void readSource() override;  // its "code" role
  void applyCode(const QString& code);

  QString code_;
  QString language_;
  zorva::content::CodeSlicer slicer_;
};

}  // namespace zorva::ui
