#pragma once

#include "content/TextBlockFiller.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <QString>
#include <QVariant>

#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// Fills a TextEdit's document from C++ (no HTML round trip): a run of text
// blocks (or one text block), one slice of a run or of highlighted code, one
// table cell or one web-search answer paragraph, again whenever an input
// changes (a run only from where it changed).
class StyledTextFill : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document MEMBER document_ NOTIFY changed)
  Q_PROPERTY(QString kind MEMBER kind_ NOTIFY changed)  // "text", "slice", "codeSlice", "cell" or "answer"
  Q_PROPERTY(QVariant block MEMBER block_ NOTIFY changed)
  Q_PROPERTY(QString text MEMBER text_ NOTIFY changed)
  Q_PROPERTY(bool header MEMBER header_ NOTIFY changed)
  Q_PROPERTY(QColor textColor MEMBER textColor_ NOTIFY changed)
  Q_PROPERTY(bool dark MEMBER dark_ NOTIFY changed)
  Q_PROPERTY(int fills READ fills NOTIFY filled)
  // A code slice: the width of its longest line, for a text item that does
  // not wrap to take as its width. Given its width, the item does not lay its
  // whole document out again at no width to measure it after every change.
  Q_PROPERTY(double naturalWidth READ naturalWidth NOTIFY filled)
 public:
  explicit StyledTextFill(QObject* parent = nullptr);
  int fills() const { return fills_; }
  double naturalWidth() const { return naturalWidth_; }
  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void changed();
  void filled();

 private:
  void schedule();
  void presetLayout();
  void fill();
  static double codeLineWidth(const QString& line);

  QPointer<QQuickTextDocument> document_;
  QString kind_ = QStringLiteral("text");
  QVariant block_;
  QString text_;
  bool header_ = false;
  QColor textColor_ = Qt::black;
  bool dark_ = false;
  bool pending_ = false;
  int fills_ = 0;
  double naturalWidth_ = 0;
  // A text run that changes is written into its document from where it changed.
  zorva::content::TextBlockFiller textFiller_;
};

}  // namespace zorva::ui
