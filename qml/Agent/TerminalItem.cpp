/*
 * Paints a terminal's cells in a Qt Quick item and passes keys, committed text, mouse and wheel to
 * the TerminalSession it owns. The session starts when the item is first shown; its screenChanged
 * signal leads to a throttled update(), and paint() then reads the session's screen afresh. Font
 * and size changes meet in fitScreen(), which resizes the session. The scroll offset counts lines
 * up from the live screen, 0 being the bottom. Selection points hold a column edge and an absolute
 * line, counted from linesPushed(), so they stay on their text while output scrolls.
 */
#include "TerminalItem.h"

#include "agentviewmodel/TerminalSession.h"

#include <QClipboard>
#include <QTimer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace zorva::agentviews {

namespace {

// The selection's tint over the cells, and the cursor's colour.
const QColor selectionColour(100, 140, 230, 110);
const QColor cursorColour(209, 209, 214);

// Buttons as a terminal reports them.
int terminalButton(Qt::MouseButton button) {
  // The numbers are not Qt's own flag values, where the right button is 2 and the middle one 4, so
  // a cast would swap and break them.
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::MiddleButton:
      return 2;
    case Qt::RightButton:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

TerminalItem::TerminalItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), session_(std::make_unique<TerminalSession>()) {
  setFlag(ItemAcceptsInputMethod, true);
  setFlag(ItemIsFocusScope, false);
  setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton);
  setActiveFocusOnTab(true);
  setOpaquePainting(true);
  // The item is filled with this colour before paint() runs, which is why paint() skips the
  // background of runs that have the default one.
  setFillColor(QColor(TerminalScreen::defaultBackground));
  setAntialiasing(false);
  QFont f(QStringLiteral("JetBrains Mono"));
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  f.setPixelSize(12);
  // Goes through setFont() so that the faces and cell sizes exist before anything divides by them.
  // The item has no size yet, so fitScreen() returns early.
  setFont(f);
  connect(session_.get(), &TerminalSession::screenChanged, this, &TerminalItem::onScreenChanged);
  connect(session_.get(), &TerminalSession::exited, this, &TerminalItem::exitedChanged);
}

TerminalItem::~TerminalItem() = default;

void TerminalItem::setWorkingDirectory(const QString& folder) {
  if (workingDirectory_ == folder) return;
  workingDirectory_ = folder;
  Q_EMIT workingDirectoryChanged();
}

void TerminalItem::setFont(const QFont& font) {
  if (font_ == font && bold_.family() == font.family()) return;
  font_ = font;
  font_.setKerning(false);
  font_.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  bold_ = font_;
  bold_.setBold(true);
  italic_ = font_;
  italic_.setItalic(true);
  boldItalic_ = bold_;
  boldItalic_.setItalic(true);
  // The index is 1 for bold plus 2 for italic, the same sum drawRun() computes as its face; the
  // two must change together.
  raw_[0] = QRawFont::fromFont(font_);
  raw_[1] = QRawFont::fromFont(bold_);
  raw_[2] = QRawFont::fromFont(italic_);
  raw_[3] = QRawFont::fromFont(boldItalic_);
  measureCells();
  fitScreen();
  Q_EMIT fontChanged();
  update();
}

qint64 TerminalItem::pid() const { return session_->pid(); }
bool TerminalItem::exited() const { return session_->hasExited(); }
int TerminalItem::rows() const { return session_->screen().rows(); }
int TerminalItem::columns() const { return session_->screen().columns(); }

void TerminalItem::componentComplete() {
  QQuickPaintedItem::componentComplete();
  // Visibility can be settled before the QML properties are, and startWhenShown() refuses until
  // the component is complete, so it is tried again here.
  startWhenShown();
}

void TerminalItem::startWhenShown() {
  // The shell starts the first time the terminal is on screen (a panel tab
  // not opened yet starts none), in the folder given by then. A window
  // taken apart (at quit) leaves its items visible on no window for a moment:
  // that is not being shown.
  if (session_->isStarted() || !isComponentComplete() || !isVisible() || !window()) return;
  // Fitted first, so that the session already has the item's rows and columns when the shell
  // starts.
  fitScreen();
  session_->start(workingDirectory_);
  Q_EMIT startedChanged();
}

void TerminalItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  if (change == ItemVisibleHasChanged && value.boolValue) startWhenShown();
}

void TerminalItem::measureCells() {
  const QFontMetricsF metrics(font_);
  // The minimum of 1 keeps the divisions by cell size valid. The height is rounded up so that rows
  // begin on whole units: 15.4 becomes 16, and row 2 starts at 32.
  cellWidth_ = qMax<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
  cellHeight_ = qMax<qreal>(1, std::ceil(metrics.height()));
  ascent_ = metrics.ascent();
}

void TerminalItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) fitScreen();
}

void TerminalItem::fitScreen() {
  // An item without a size leaves the session's size as it is. Otherwise partly fitting cells are
  // dropped: a width of 725 with cells of 7.2 gives 100 columns, and a height of 410 with cells of
  // 16 gives 25 rows.
  if (width() <= 0 || height() <= 0) return;
  const int columns = qMax(2, static_cast<int>(width() / cellWidth_));
  const int rows = qMax(1, static_cast<int>(height() / cellHeight_));
  if (rows == session_->screen().rows() && columns == session_->screen().columns()) return;
  session_->resize(rows, columns, static_cast<int>(width()), static_cast<int>(height()));
  // The resize may have changed how many scrollback lines there are, so the old offset is put
  // through the bounds again.
  setScrollOffset(scrollOffset_);
  Q_EMIT sizeChanged();
  update();
}

void TerminalItem::onScreenChanged() {
  const TerminalScreen& screen = session_->screen();
  // Reading the scrollback stays on the same lines while output goes on.
  const quint64 pushed = screen.linesPushed();
  // With an offset of 5 and 3 lines pushed since the last change, the offset becomes 8 and the
  // same text stays in view. At offset 0 the view follows the output.
  if (scrollOffset_ > 0 && pushed > seenPushed_)
    setScrollOffset(scrollOffset_ + static_cast<int>(pushed - seenPushed_));
  // Recorded at offset 0 too; otherwise the first change after scrolling up would add lines pushed
  // long before.
  seenPushed_ = pushed;
  // One paint per frame, whatever number of changes came before it; while
  // output streams on, at most one per streamingFrame (a change after a
  // pause, a typed key's echo, is drawn at once).
  if (repaintPending_) return;
  // Before the first paint the timer is invalid, and the wait counts as over, so the first change
  // is drawn at once.
  const qint64 sinceLast = lastPaint_.isValid() ? lastPaint_.elapsed() : streamingFrameMs;
  if (sinceLast >= streamingFrameMs) {
    update();
    return;
  }
  // Changes that arrive until the timer fires return early above. None is lost, because paint()
  // reads the screen as it is by then.
  repaintPending_ = true;
  QTimer::singleShot(streamingFrameMs - sinceLast, this, [this] {
    repaintPending_ = false;
    update();
  });
}

void TerminalItem::setScrollOffset(int offset) {
  // Every scroll passes through these bounds, so callers may add or subtract freely; going past
  // either end stops at the oldest line or at the live screen.
  offset = qBound(0, offset, session_->screen().scrollbackLines());
  if (offset == scrollOffset_) return;
  scrollOffset_ = offset;
  Q_EMIT scrollOffsetChanged();
  update();
}

void TerminalItem::snapToBottom() { setScrollOffset(0); }

void TerminalItem::paint(QPainter* painter) {
  ++paintCount_;
  lastPaint_.start();
  const TerminalScreen& screen = session_->screen();
  const int rows = screen.rows();
  const quint64 pushed = screen.linesPushed();
  QPoint selFrom = selectionAnchor_;
  QPoint selTo = selectionEnd_;
  // A drag upwards or to the left leaves the end before the anchor. The copies are put in reading
  // order here, while the fields keep the order of the drag.
  if (selTo.y() < selFrom.y() || (selTo.y() == selFrom.y() && selTo.x() < selFrom.x())) std::swap(selFrom, selTo);
  const bool showSelection = selFrom != selTo;

  for (int row = 0; row < rows; ++row) {
    const int line = row - scrollOffset_;
    const qreal y = row * cellHeight_;
    const QList<TerminalScreen::Run> runs = screen.runs(line);
    for (const TerminalScreen::Run& run : runs) {
      if (!run.style.defaultBackground)
        painter->fillRect(QRectF(run.column * cellWidth_, y, run.cells * cellWidth_, cellHeight_),
                          QColor(run.style.background));
      drawRun(painter, run, y);
    }
    if (showSelection) {
      const qint64 abs = static_cast<qint64>(pushed) + line;
      if (abs >= selFrom.y() && abs <= selTo.y()) {
        const int first = abs == selFrom.y() ? selFrom.x() : 0;
        const int last = abs == selTo.y() ? selTo.x() : screen.columns();
        if (last > first)
          painter->fillRect(QRectF(first * cellWidth_, y, (last - first) * cellWidth_, cellHeight_), selectionColour);
      }
    }
  }

  // The cursor's cell belongs to the live screen, so it is left out while the view is scrolled
  // back.
  if (scrollOffset_ == 0 && screen.cursorVisible() && !session_->hasExited()) {
    const QPoint c = screen.cursor();
    const QRectF cell(c.x() * cellWidth_, c.y() * cellHeight_, cellWidth_, cellHeight_);
    if (hasActiveFocus()) {
      // The filled block covers the character already drawn, so it is drawn again in the
      // background colour. Without focus an outline leaves it readable.
      painter->fillRect(cell, cursorColour);
      const TerminalScreen::Cell under = screen.cell(c.y(), c.x());
      if (!under.text.isEmpty()) {
        painter->setFont(under.style.bold ? bold_ : font_);
        painter->setPen(QColor(TerminalScreen::defaultBackground));
        painter->drawText(QPointF(cell.x(), cell.y() + ascent_), under.text);
      }
    } else {
      painter->setPen(cursorColour);
      painter->drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    }
  }
}

// Places glyphs by cell instead of by the font's advances, so columns line up between runs and
// rows.
void TerminalItem::drawRun(QPainter* painter, const TerminalScreen::Run& run, qreal y) {
  const int face = (run.style.bold ? 1 : 0) + (run.style.italic ? 2 : 0);
  const QRawFont& raw = raw_[face];
  const qreal x0 = run.column * cellWidth_;
  const QColor colour(run.style.foreground);
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(run.text.size());
  positions.reserve(run.text.size());
  const QList<uint> points = run.text.toUcs4();
  const QList<quint32> indexes = raw.isValid() ? raw.glyphIndexesForString(run.text) : QList<quint32>();
  // Glyphs and code points are paired by index below, so unequal counts, which an invalid raw font
  // also gives, send the run to drawText().
  bool missing = indexes.size() != points.size();
  int cell = -1;
  // The glyph a combining mark goes on.
  quint32 base = 0;
  qreal baseX = x0;
  for (qsizetype i = 0; !missing && i < points.size(); ++i) {
    const char32_t c = points[i];
    const bool mark = QChar::isMark(c);
    // Starting from -1, the first character that is not a mark gets cell 0, and a mark shares the
    // cell before it: "e", a combining accent and "x" fall in cells 0, 0 and 1. A space takes a
    // cell but no glyph.
    if (!mark) ++cell;
    if (c == U' ') continue;
    // Index 0 is a font's glyph for characters it lacks. One of them sends the whole run to
    // drawText().
    if (indexes[i] == 0) {
      missing = true;
      break;
    }
    qreal x = x0 + qMax(0, cell) * cellWidth_;
    if (!mark) {
      base = indexes[i];
      baseX = x;
    } else {
      // A mark without an advance of its own is drawn back over the glyph
      // before it, from where that glyph ends; one with an advance, from
      // where that glyph begins.
      const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{base, indexes[i]});
      // For a glyph at 14 with an advance of 7, a mark of zero advance is placed at 21 and any
      // other at 14. If no glyph came before the mark, the cell width stands in for the advance.
      x = baseX;
      if (advances.size() == 2 && qFuzzyIsNull(advances[1].x()))
        x += base != 0 ? advances[0].x() : cellWidth_;
    }
    glyphs.append(indexes[i]);
    positions.append(QPointF(x, y + ascent_));
  }
  painter->setPen(colour);
  if (missing) {
    // A character the terminal's font lacks: the font system finds another.
    QFont f = face == 3 ? boldItalic_ : face == 2 ? italic_ : face == 1 ? bold_ : font_;
    painter->setFont(f);
    painter->drawText(QPointF(x0, y + ascent_), run.text);
  } else if (!glyphs.isEmpty()) {
    QGlyphRun glyphRun;
    glyphRun.setRawFont(raw);
    glyphRun.setGlyphIndexes(glyphs);
    glyphRun.setPositions(positions);
    painter->drawGlyphRun(QPointF(0, 0), glyphRun);
  }
  // Drawn over all the run's cells, so a run of spaces, which has no glyphs, still shows its
  // lines.
  if (run.style.underline || run.style.strike) {
    const qreal x1 = x0 + run.cells * cellWidth_;
    if (run.style.underline) painter->drawLine(QPointF(x0, y + ascent_ + 1.5), QPointF(x1, y + ascent_ + 1.5));
    if (run.style.strike)
      painter->drawLine(QPointF(x0, y + cellHeight_ / 2), QPointF(x1, y + cellHeight_ / 2));
  }
}

// event() and keyPressEvent() both ask this, so the keys claimed from the window's shortcuts are
// the ones treated as the terminal's.
bool TerminalItem::isTerminalKey(const QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // Ctrl+Tab and Ctrl+Shift+Tab are the way out for the keyboard.
  return !(ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab));
}

bool TerminalItem::event(QEvent* event) {
  // The window's shortcuts (new chat, attach, Escape of a panel) would take
  // these keys before they arrive: the shell needs them, so the terminal
  // claims every key it uses while it has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isTerminalKey(key)) {
      key->accept();
      return true;
    }
  }
  return QQuickPaintedItem::event(event);
}

void TerminalItem::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool ctrlShift = (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier);
  if (!isTerminalKey(event)) {
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift; both go backwards.
    const bool forward = event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
    if (QQuickItem* next = nextItemInFocusChain(forward)) next->forceActiveFocus(Qt::TabFocusReason);
    event->accept();
    return;
  }
  // The item's own combinations must be tested before the session gets the key. Ctrl+C without
  // Shift matches none of them and goes to the session.
  if (ctrlShift && event->key() == Qt::Key_C) {
    copySelection();
    event->accept();
    return;
  }
  if ((ctrlShift && event->key() == Qt::Key_V) || (mods == Qt::ShiftModifier && event->key() == Qt::Key_Insert)) {
    pasteClipboard();
    event->accept();
    return;
  }
  if (mods == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
    // One line less than the screen, so that a line of the previous page stays in view: 25 rows
    // move by 24.
    const int page = qMax(1, session_->screen().rows() - 1);
    setScrollOffset(scrollOffset_ + (event->key() == Qt::Key_PageUp ? page : -page));
    event->accept();
    return;
  }
  // Only a key the session reports as taken returns the view to the live screen and drops the
  // selection; otherwise both stay.
  if (session_->key(event->key(), mods, event->text())) {
    snapToBottom();
    if (selectionAnchor_ != selectionEnd_) {
      selectionAnchor_ = selectionEnd_ = {};
      Q_EMIT selectionChanged();
      update();
    }
  }
  // Every key stays here: none of them moves the focus or reaches the window.
  event->accept();
}

void TerminalItem::inputMethodEvent(QInputMethodEvent* event) {
  // Only committed text is sent; text still being composed never reaches the session.
  if (!event->commitString().isEmpty()) {
    session_->typeText(event->commitString());
    snapToBottom();
  }
  event->accept();
}

QVariant TerminalItem::inputMethodQuery(Qt::InputMethodQuery query) const {
  const QPoint c = session_->screen().cursor();
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImHints:
      return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
      return QRectF(c.x() * cellWidth_, c.y() * cellHeight_, cellWidth_, cellHeight_);
    case Qt::ImFont:
      return font_;
    case Qt::ImCursorPosition:
      return c.x();
    case Qt::ImSurroundingText:
      return QString();
    default:
      return QQuickPaintedItem::inputMethodQuery(query);
  }
}

void TerminalItem::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  const TerminalScreen& screen = session_->screen();
  if (screen.reportsMouse()) {
    // One report a notch (120), a press without a release as xterm sends
    // it: the program scrolls as far as it chose to a notch. A finer
    // wheel's steps add up to notches.
    if ((wheelRest_ < 0) != (delta < 0)) wheelRest_ = 0;
    wheelRest_ += delta;
    // The division drops the fraction towards zero and the rest is kept with its sign: steps of
    // 50, 50 and 50 give one report and leave 30, and -150 gives one report the other way and
    // leaves -30.
    const int reports = wheelRest_ / 120;
    wheelRest_ -= reports * 120;
    if (reports != 0) {
      const QPoint cell = screenCellAt(event->position());
      // mouseButton() takes no position, so the pointer's cell is passed on first.
      session_->mouseMove(cell.y(), cell.x(), event->modifiers());
      const int button = reports > 0 ? 4 : 5;
      for (int i = 0; i < qAbs(reports); ++i) session_->mouseButton(button, true, event->modifiers());
    }
    event->accept();
    return;
  }
  const int notches = delta / 40;  // three lines a notch
  if (notches == 0) {
    event->accept();
    return;
  }
  if (screen.altScreen()) {
    // A full-screen program (a pager, an editor) scrolls by its arrow keys.
    const int key = notches > 0 ? Qt::Key_Up : Qt::Key_Down;
    for (int i = 0; i < qAbs(notches); ++i) session_->key(key, Qt::NoModifier, QString());
  } else {
    setScrollOffset(scrollOffset_ + notches);
  }
  event->accept();
}

QPoint TerminalItem::screenCellAt(const QPointF& point) const {
  const TerminalScreen& screen = session_->screen();
  const int col = qBound(0, static_cast<int>(std::floor(point.x() / cellWidth_)), screen.columns() - 1);
  const int row = qBound(0, static_cast<int>(std::floor(point.y() / cellHeight_)), screen.rows() - 1);
  return QPoint(col, row);
}

QPoint TerminalItem::cellAt(const QPointF& point) const {
  // With cells 8 wide, x = 11 gives edge 1 and x = 13 gives edge 2, which takes cell 1 in. The
  // column may equal columns(), the edge after the last cell, unlike in screenCellAt().
  const TerminalScreen& screen = session_->screen();
  // A selection ends between two cells: at the edge nearest the pointer,
  // so the right half of a cell takes it in.
  const int col = qBound(0, static_cast<int>(std::lround(point.x() / cellWidth_)), screen.columns());
  // The line becomes absolute: 100 lines pushed, screen row 2 and offset 5 give 97.
  const qint64 line = static_cast<qint64>(screen.linesPushed()) + screenCellAt(point).y() - scrollOffset_;
  return QPoint(col, static_cast<int>(line));
}

void TerminalItem::mousePressEvent(QMouseEvent* event) {
  forceActiveFocus(Qt::MouseFocusReason);
  const TerminalScreen& screen = session_->screen();
  // Decided at the press and kept through the drag, so moves and the release go where the press
  // went. Holding Shift selects text even when the program asks for the mouse.
  forwardingMouse_ = screen.reportsMouse() && !(event->modifiers() & Qt::ShiftModifier);
  if (forwardingMouse_) {
    const QPoint cell = screenCellAt(event->position());
    session_->mouseMove(cell.y(), cell.x(), event->modifiers());
    session_->mouseButton(terminalButton(event->button()), true, event->modifiers());
    event->accept();
    return;
  }
  if (event->button() == Qt::MiddleButton) {
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection()) {
      session_->paste(clipboard->text(QClipboard::Selection));
      snapToBottom();
    }
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    selecting_ = true;
    // Equal points mean an empty selection, so a plain click clears the old one.
    selectionAnchor_ = selectionEnd_ = cellAt(event->position());
    Q_EMIT selectionChanged();
    update();
  }
  event->accept();
}

void TerminalItem::mouseMoveEvent(QMouseEvent* event) {
  if (forwardingMouse_) {
    const QPoint cell = screenCellAt(event->position());
    session_->mouseMove(cell.y(), cell.x(), event->modifiers());
    return;
  }
  if (!selecting_) return;
  // Dragging past the top or bottom edge scrolls the scrollback along.
  if (event->position().y() < 0) setScrollOffset(scrollOffset_ + 1);
  if (event->position().y() > height()) setScrollOffset(scrollOffset_ - 1);
  // Taken after the scrolling above, because cellAt() counts with the current offset.
  selectionEnd_ = cellAt(event->position());
  update();
}

void TerminalItem::mouseReleaseEvent(QMouseEvent* event) {
  if (forwardingMouse_) {
    session_->mouseButton(terminalButton(event->button()), false, event->modifiers());
    forwardingMouse_ = false;
    return;
  }
  if (!selecting_) return;
  selecting_ = false;
  selectionEnd_ = cellAt(event->position());
  const QString text = selectedText();
  if (!text.isEmpty()) {
    // Finished selections go to the separate selection clipboard where the platform has one; the
    // ordinary clipboard changes only through copySelection().
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection())
      clipboard->setText(text, QClipboard::Selection);
  }
  Q_EMIT selectionChanged();
  update();
}

void TerminalItem::focusInEvent(QFocusEvent* event) {
  QQuickPaintedItem::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  // Focus gained by a click, which mousePressEvent() requests with the mouse reason, does not
  // count as visual focus.
  const bool fromKeyboard =
      reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
  if (visualFocus_ != fromKeyboard) {
    visualFocus_ = fromKeyboard;
    Q_EMIT visualFocusChanged();
  }
  update();
}

void TerminalItem::focusOutEvent(QFocusEvent* event) {
  QQuickPaintedItem::focusOutEvent(event);
  if (visualFocus_) {
    visualFocus_ = false;
    Q_EMIT visualFocusChanged();
  }
  update();
}

QString TerminalItem::selectedText() const {
  if (selectionAnchor_ == selectionEnd_) return {};
  const qint64 pushed = static_cast<qint64>(session_->screen().linesPushed());
  const QPoint from(selectionAnchor_.x(), static_cast<int>(selectionAnchor_.y() - pushed));
  const QPoint to(selectionEnd_.x(), static_cast<int>(selectionEnd_.y() - pushed));
  return session_->screen().text(from, to);
}

void TerminalItem::copySelection() {
  const QString text = selectedText();
  // An empty selection leaves the clipboard's contents alone.
  if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TerminalItem::pasteClipboard() {
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isEmpty()) return;
  session_->paste(text);
  snapToBottom();
}

// Counts rows as seen, so at offset 3 row 0 reads line -3, as in paint().
QString TerminalItem::visibleLineText(int row) const { return session_->screen().lineText(row - scrollOffset_); }

}  // namespace zorva::agentviews
