#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QPoint>
#include <QQuickPaintedItem>
#include <QRawFont>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>

#include "agentviewmodel/TerminalScreen.h"

namespace zorva {
class TerminalSession;
}

namespace zorva::agentviews {

// The agent panel's terminal as drawn and used: the shell starts the first
// time the item is shown, in the folder it was given then (a later folder
// changes nothing), and ends with the item. It draws the screen as runs of one style,
// once per frame however much arrived; takes keys (also those the window's
// shortcuts would take), input-method text, pastes (Ctrl+Shift+V, Shift+Insert,
// the middle button), the wheel over the scrollback, and a mouse selection
// copied with Ctrl+Shift+C. Ctrl+Tab and Ctrl+Shift+Tab leave it.
class TerminalItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString workingDirectory READ workingDirectory WRITE setWorkingDirectory NOTIFY workingDirectoryChanged)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
  Q_PROPERTY(int rows READ rows NOTIFY sizeChanged)
  Q_PROPERTY(int columns READ columns NOTIFY sizeChanged)
  // Focus that came from the keyboard: the view draws its ring then.
  Q_PROPERTY(bool visualFocus READ visualFocus NOTIFY visualFocusChanged)
 public:
  // The shortest time between two paints while output streams.
  static constexpr qint64 streamingFrameMs = 33;

  explicit TerminalItem(QQuickItem* parent = nullptr);
  ~TerminalItem() override;

  const QString& workingDirectory() const { return workingDirectory_; }
  void setWorkingDirectory(const QString& folder);
  const QFont& font() const { return font_; }
  void setFont(const QFont& font);
  qint64 pid() const;
  bool exited() const;
  int rows() const;
  int columns() const;
  int scrollOffset() const { return scrollOffset_; }
  bool hasSelection() const { return selecting_ || selectionAnchor_ != selectionEnd_; }
  bool visualFocus() const { return visualFocus_; }

  Q_INVOKABLE void copySelection();
  Q_INVOKABLE void pasteClipboard();
  // The screen's text of one line (0 = top row shown), for tests and reading aloud.
  Q_INVOKABLE QString visibleLineText(int row) const;
  // Paints done so far: one per frame that had changes.
  int paintCount() const { return paintCount_; }
  zorva::TerminalSession& session() { return *session_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void workingDirectoryChanged();
  void fontChanged();
  void startedChanged();
  void exitedChanged();
  void sizeChanged();
  void scrollOffsetChanged();
  void selectionChanged();
  void visualFocusChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Whether a key goes to the shell (all but the keys that leave the item).
  static bool isTerminalKey(const QKeyEvent* event);
  void startWhenShown();
  void onScreenChanged();
  void measureCells();
  void drawRun(QPainter* painter, const TerminalScreen::Run& run, qreal y);
  void fitScreen();
  void setScrollOffset(int offset);
  void snapToBottom();
  // A selection's end at a point of the item as (column edge nearest it,
  // absolute line): lines count from the first line ever scrolled away, so
  // a selection stays on its text.
  QPoint cellAt(const QPointF& point) const;
  // The screen's cell under a point, (column, row), kept on the screen: what
  // mouse reports name.
  QPoint screenCellAt(const QPointF& point) const;
  QString selectedText() const;

  std::unique_ptr<zorva::TerminalSession> session_;
  QString workingDirectory_;
  QFont font_;
  QFont bold_;
  QFont italic_;
  QFont boldItalic_;
  // The same four faces as raw fonts: glyphs are placed on the cell grid
  // without shaping, which is what keeps a frame cheap.
  QRawFont raw_[4];
  qreal cellWidth_ = 8;
  qreal cellHeight_ = 16;
  qreal ascent_ = 12;
  int scrollOffset_ = 0;
  quint64 seenPushed_ = 0;
  bool selecting_ = false;
  QPoint selectionAnchor_;
  QPoint selectionEnd_;
  bool forwardingMouse_ = false;
  // Wheel steps short of a notch, while a program takes mouse reports.
  int wheelRest_ = 0;
  int paintCount_ = 0;
  QElapsedTimer lastPaint_;
  bool repaintPending_ = false;
  bool visualFocus_ = false;
};

}  // namespace zorva::agentviews
