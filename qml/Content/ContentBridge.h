#pragma once

#include "content/MessageContentModel.h"
#include "content/StyledDocument.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQmlParserStatus>
#include <QVariant>

#include <limits>
#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// The block model of one message, as the renderer creates it.
class MessageContentModelItem : public zorva::content::MessageContentModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(MessageContentModel)
 public:
  using MessageContentModel::MessageContentModel;
};

// Fills a TextEdit's document from C++ (no HTML round trip): a run of text
// blocks (or one text block), one piece of highlighted code, one table cell
// or one web-search answer paragraph, again whenever an input changes (a run only from where it changed).
class StyledTextFill : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document MEMBER document_ NOTIFY changed)
  Q_PROPERTY(QString kind MEMBER kind_ NOTIFY changed)  // "text", "code", "cell" or "answer"
  Q_PROPERTY(QVariant block MEMBER block_ NOTIFY changed)
  Q_PROPERTY(QString text MEMBER text_ NOTIFY changed)
  Q_PROPERTY(QString language MEMBER language_ NOTIFY changed)
  Q_PROPERTY(bool header MEMBER header_ NOTIFY changed)
  Q_PROPERTY(bool streaming MEMBER streaming_ NOTIFY changed)
  Q_PROPERTY(QColor textColor MEMBER textColor_ NOTIFY changed)
  Q_PROPERTY(bool dark MEMBER dark_ NOTIFY changed)
  Q_PROPERTY(int fills READ fills NOTIFY filled)
 public:
  explicit StyledTextFill(QObject* parent = nullptr);
  int fills() const { return fills_; }
  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void changed();
  void filled();

 private:
  void schedule();
  void fill();

  QPointer<QQuickTextDocument> document_;
  QString kind_ = QStringLiteral("text");
  QVariant block_;
  QString text_;
  QString language_;
  bool header_ = false;
  bool streaming_ = false;
  QColor textColor_ = Qt::black;
  bool dark_ = false;
  bool pending_ = false;
  int fills_ = 0;
  // A text block that grows is written into its document from where it changed.
  zorva::content::TextBlockFiller textFiller_;
};

// The stretch of an item that the scrolling view around it shows, with a
// margin, in the item's own coordinates and in whole steps, so that it
// changes seldom while the view follows a growing answer. A long answer's
// blocks outside it are hidden: each frame then walks and draws only the
// blocks near the viewport. Without a scrolling view around the item, the
// band is endless.
class ViewportBand : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(double top READ top NOTIFY bandChanged)
  Q_PROPERTY(double bottom READ bottom NOTIFY bandChanged)
 public:
  static constexpr double step = 1000;

  using QObject::QObject;
  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);
  double top() const { return top_; }
  double bottom() const { return bottom_; }

 Q_SIGNALS:
  void targetChanged();
  void bandChanged();

 private Q_SLOTS:
  void update();

 private:
  void findView();

  QPointer<QQuickItem> target_;
  QPointer<QQuickItem> view_;
  QList<QMetaObject::Connection> viewConnections_;
  double top_ = -std::numeric_limits<double>::infinity();
  double bottom_ = std::numeric_limits<double>::infinity();
};

// Small helpers the content views call.
class ContentTools : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double chatFontSize READ chatFontSize CONSTANT)
 public:
  using QObject::QObject;
  double chatFontSize() const;
  // Replaces the clipboard's content with the plain text.
  Q_INVOKABLE void copyText(const QString& text) const;
  // {width, cellWidth: [per row, header first]} of a table's grid.
  Q_INVOKABLE QVariantMap tableGeometry(const QStringList& headers, const QVariantList& rows) const;
  // The pieces of a paragraph with inline formulas, in order: {isLatex,
  // content, and for a text piece `block`, a paragraph of its own to fill a
  // text item with}. Anything but a paragraph has none.
  Q_INVOKABLE QVariantList inlineParts(const QVariant& block) const;
};

}  // namespace zorva::ui
