#pragma once

#include "content/MessageContentModel.h"
#include "content/CodeFiller.h"
#include "content/CodeSlicer.h"
#include "content/StyledDocument.h"
#include "content/TextBlockFiller.h"
#include "content/TextRunSlicer.h"
#include "content/TableModel.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQmlParserStatus>
#include <QVariant>

#include <functional>
#include <limits>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// The block model of one message, as the renderer creates it.
class MessageContentModelItem : public zorva::content::MessageContentModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(MessageContentModel)
 public:
  using MessageContentModel::MessageContentModel;
};

// One row of a model whose values a C++ object reads as the row changes
// (its owner's "source" group: model, row): a growing block then never
// passes through the script engine, where each beat's copy of it would stay
// until the engine's next collection.
class RowSource : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY moved)
  Q_PROPERTY(int row READ row WRITE setRow NOTIFY moved)
 public:
  using QObject::QObject;
  QAbstractItemModel* model() const { return model_; }
  void setModel(QAbstractItemModel* model);
  int row() const { return row_; }
  void setRow(int row);
  // The row's value of the role, when there is one.
  std::optional<QVariant> value(const char* role) const;

 Q_SIGNALS:
  void moved();
  // The row's values may differ: read them again.
  void changed();

 private:
  QPointer<QAbstractItemModel> model_;
  int row_ = -1;
};

// The rows of one table, as its view creates them; its block given, or the
// "block" role of the source row.
class TableModelItem : public zorva::content::TableModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(MarkdownTableModel)
  Q_PROPERTY(zorva::ui::RowSource* source READ source CONSTANT)
 public:
  explicit TableModelItem(QObject* parent = nullptr);
  RowSource* source() const { return source_; }

 private:
  RowSource* source_;
};

// Fills a TextEdit's document from C++ (no HTML round trip): a run of text
// blocks (or one text block), one piece of highlighted code, one table cell
// or one web-search answer paragraph, again whenever an input changes (a run only from where it changed).
class StyledTextFill : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document MEMBER document_ NOTIFY changed)
  Q_PROPERTY(QString kind MEMBER kind_ NOTIFY changed)  // "text", "slice", "code", "codeSlice", "cell" or "answer"
  Q_PROPERTY(QVariant block MEMBER block_ NOTIFY changed)
  Q_PROPERTY(QString text MEMBER text_ NOTIFY changed)
  Q_PROPERTY(QString language MEMBER language_ NOTIFY changed)
  Q_PROPERTY(bool header MEMBER header_ NOTIFY changed)
  Q_PROPERTY(bool streaming MEMBER streaming_ NOTIFY changed)
  Q_PROPERTY(QColor textColor MEMBER textColor_ NOTIFY changed)
  Q_PROPERTY(bool dark MEMBER dark_ NOTIFY changed)
  Q_PROPERTY(int fills READ fills NOTIFY filled)
  // Code: the width of its longest line, for a text item that does not wrap
  // to take as its width. Given its width, the item does not lay its whole
  // document out again at no width to measure it after every change.
  Q_PROPERTY(double naturalWidth READ naturalWidth NOTIFY filled)
 public:
  explicit StyledTextFill(QObject* parent = nullptr);
  int fills() const { return fills_; }
  double naturalWidth() const { return naturalWidth_; }
  void classBegin() override {}
  void componentComplete() override;
  // The text item's width changed: a long paragraph is cut again where its
  // lines now start.
  Q_INVOKABLE void relayout();
  // The text between two positions, as copying gives it: a long paragraph
  // held in pieces reads as one.
  Q_INVOKABLE QString selectedText(int from, int to) const;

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
  QString language_;
  bool header_ = false;
  bool streaming_ = false;
  QColor textColor_ = Qt::black;
  bool dark_ = false;
  bool pending_ = false;
  int fills_ = 0;
  double naturalWidth_ = 0;
  // A text block that grows is written into its document from where it changed.
  zorva::content::TextBlockFiller textFiller_;
  // So does code that grows.
  zorva::content::CodeFiller codeFiller_;
};

// Rows of the slices of a text for the text items that show it: after a
// change, the rows from the first slice that changed are told so, and rows
// are appended or removed at the end.
// What they slice may be a role of the source row.
class SliceRows : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(zorva::ui::RowSource* source READ source CONSTANT)
 public:
  explicit SliceRows(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  RowSource* source() const { return source_; }

 protected:
  void showSlices(qsizetype firstChanged, int count);
  // The source row changed.
  virtual void readSource() = 0;

 private:
  int count_ = 0;
  RowSource* source_;
};

// A code block's slices, one row each ("slice", "joinBefore").
class CodeSlicesModel : public SliceRows {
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

// The slices of a run of text (or of one text block) for the text items
// that show it, one row per slice ("slice", "joinBefore", "gapAbove").
class TextSlicesModel : public SliceRows {
  Q_OBJECT
  QML_NAMED_ELEMENT(TextSlices)
  Q_PROPERTY(QVariant block READ block WRITE setBlock NOTIFY blockChanged)
  Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY streamingChanged)
  // The width the text items lay their text out at: a long block is cut where its lines start.
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
 public:
  enum Role { SliceRole = Qt::UserRole + 1, JoinBeforeRole, GapAboveRole };
  using SliceRows::SliceRows;
  QVariant block() const { return block_; }
  void setBlock(const QVariant& block);
  bool streaming() const { return streaming_; }
  void setStreaming(bool streaming);
  double width() const { return width_; }
  void setWidth(double width);
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void blockChanged();
  void streamingChanged();
  void widthChanged();

 private:
  void update();
  void readSource() override;  // its "block" role

  QVariant block_;
  bool streaming_ = false;
  double width_ = 0;
  zorva::content::TextRunSlicer slicer_;
};

// A column of text items that selects as one text: a drag that starts in
// one of them and goes on into others selects the text between, across the
// items; selecting all and copying take in every item, joined as each
// item's "joinBefore" says.
class TextSelectionArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text)
  Q_PROPERTY(QString selectedText READ selectedText)
 public:
  explicit TextSelectionArea(QQuickItem* parent = nullptr);
  QString text() const;
  QString selectedText() const;
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void deselect();

 protected:
  bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;

 private:
  QList<QQuickItem*> pieces() const;
  void extendTo(const QPointF& scenePoint);

  QPointer<QQuickItem> anchor_;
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
  // The margin and the step in pixels: smaller where what is kept near the
  // view is costly to keep (a table's rows of text items).
  Q_PROPERTY(double step READ step WRITE setStep NOTIFY stepChanged)
 public:
  using QObject::QObject;
  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);
  double step() const { return step_; }
  void setStep(double step);
  double top() const { return top_; }
  double bottom() const { return bottom_; }

 Q_SIGNALS:
  void targetChanged();
  void bandChanged();
  void stepChanged();

 private Q_SLOTS:
  void update();

 private:
  void findView();

  QPointer<QQuickItem> target_;
  QPointer<QQuickItem> view_;
  QMetaProperty viewDirection_;
  QList<QMetaObject::Connection> viewConnections_;
  double step_ = 1000;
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
  // The pieces of a paragraph with inline formulas, in order: {isLatex,
  // content, and for a text piece `block`, a paragraph of its own to fill a
  // text item with}. Anything but a paragraph has none.
  Q_INVOKABLE QVariantList inlineParts(const QVariant& block) const;
};

}  // namespace zorva::ui
