#include "agentviewmodel/TerminalScreen.h"

#include "agentviewmodel/TerminalOutputGuard.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include <vterm.h>

namespace zorva {

const QRgb TerminalScreen::defaultForeground = qRgb(209, 209, 214);
const QRgb TerminalScreen::defaultBackground = qRgb(28, 28, 31);

namespace {

VTermModifier modifiersOf(Qt::KeyboardModifiers m) {
  int out = VTERM_MOD_NONE;
  if (m & Qt::ShiftModifier) out |= VTERM_MOD_SHIFT;
  if (m & Qt::AltModifier) out |= VTERM_MOD_ALT;
  if (m & Qt::ControlModifier) out |= VTERM_MOD_CTRL;
  return static_cast<VTermModifier>(out);
}

VTermKey specialKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
      return VTERM_KEY_ENTER;
    case Qt::Key_Enter:
      return VTERM_KEY_KP_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
      return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
      return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
      return VTERM_KEY_UP;
    case Qt::Key_Down:
      return VTERM_KEY_DOWN;
    case Qt::Key_Left:
      return VTERM_KEY_LEFT;
    case Qt::Key_Right:
      return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
      return VTERM_KEY_INS;
    case Qt::Key_Delete:
      return VTERM_KEY_DEL;
    case Qt::Key_Home:
      return VTERM_KEY_HOME;
    case Qt::Key_End:
      return VTERM_KEY_END;
    case Qt::Key_PageUp:
      return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
      return VTERM_KEY_PAGEDOWN;
    default:
      break;
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) return VTermKey(VTERM_KEY_FUNCTION(qtKey - Qt::Key_F1 + 1));
  return VTERM_KEY_NONE;
}

bool isModifierKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

bool isBlank(const VTermScreenCell& c) {
  return c.chars[0] == 0 && !c.attrs.reverse && VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
}

}  // namespace

struct TerminalScreen::Private {
  explicit Private(int rows) : guard(rows) {}

  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  QByteArray output;
  // Scrollback, oldest first; each line without its trailing blanks.
  std::deque<std::vector<VTermScreenCell>> scrollback;
  int scrollbackLimit = 0;
  VTermPos cursor{0, 0};
  VTermScreenCell blank{};
  TerminalOutputGuard guard;
  QByteArray guarded;  // what the guard let through of the last chunk
  QList<TerminalOutputGuard::Answer> answers;
  // The last damage the emulation reported.
  VTermRect damaged{-1, -1, -1, -1};
  // Where the last chunk's last character stays under the cursor (the end of
  // a line): a combining mark that comes in the next chunk belongs to it.
  bool lastGlyphUnderCursor = false;
  VTermPos lastGlyph{0, 0};

  // Hands the emulation what the guard lets through of `bytes`.
  void write(const char* bytes, qsizetype size) {
    guarded.resize(0);
    answers.clear();
    guard.filter(bytes, size, guarded, &answers);
    // All held (a cut character or sequence): the emulation stands as it was.
    if (guarded.isEmpty()) return;
    qsizetype textAt = guard.trailingTextAt();
    const qsizetype moved = rejoinMark();
    // A glyph written again belongs to the text the chunk begins with.
    if (textAt > 0) textAt += moved;
    qsizetype done = 0;
    const auto input = [&](qsizetype to) {
      if (to > done) vterm_input_write(vt, guarded.constData() + done, static_cast<size_t>(to - done));
      done = to;
    };
    // The guard's answers go out where the emulation's own would have.
    for (const TerminalOutputGuard::Answer& answer : answers) {
      input(answer.at + moved);
      output.append(answer.bytes);
    }
    lastGlyphUnderCursor = false;
    if (textAt < 0) {
      input(guarded.size());
      return;
    }
    // The text the chunk ends with is written with every cell's damage
    // told at once, so the last damage is where its last glyph went.
    input(textAt);
    vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_CELL);
    damaged.start_row = -1;
    input(guarded.size());
    vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
    VTermPos at;
    vterm_state_get_cursorpos(state, &at);
    if (damaged.start_row >= 0 && damaged.end_col > damaged.start_col && at.row == damaged.start_row &&
        at.col == damaged.start_col) {
      lastGlyphUnderCursor = true;
      lastGlyph = at;
    }
  }

  // The emulation joins a combining mark to the glyph before it only when
  // the cursor stands right after that glyph; at the end of a line it stays
  // on it, and a mark read in a later chunk went alone onto the next line.
  // The glyph is written again, with what the chunk begins with, in one
  // piece; what is prepended to `guarded` is returned.
  qsizetype rejoinMark() {
    if (!lastGlyphUnderCursor || guarded.isEmpty() || static_cast<uchar>(guarded[0]) < 0xc0) return 0;
    VTermScreenCell cell;
    if (!vterm_screen_get_cell(screen, lastGlyph, &cell) || cell.chars[0] == 0) return 0;
    QList<uint> chars;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
      const uint32_t c = cell.chars[i];
      if (c == static_cast<uint32_t>(-1)) break;
      if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
      chars.append(c);
    }
    // CHA takes the phantom state off without moving the cursor.
    const QByteArray prefix = "\x1b[" + QByteArray::number(lastGlyph.col + 1) + 'G' +
                              QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size()).toUtf8();
    guarded.prepend(prefix);
    return prefix.size();
  }
  // Hands the emulation a sequence of the screen's own, between two reads.
  void interject(const QByteArray& sequence) {
    guarded.resize(0);
    guard.interject(sequence.constData(), sequence.size(), guarded);
    vterm_input_write(vt, guarded.constData(), static_cast<size_t>(guarded.size()));
    lastGlyphUnderCursor = false;
  }

  VTermScreenCell rawCell(int line, int column, int rows, int columns) const;

  Style styleOf(VTermScreenCell c) const {
    Style s;
    const bool defaultBg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    const bool defaultFg = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
    vterm_screen_convert_color_to_rgb(screen, &c.fg);
    vterm_screen_convert_color_to_rgb(screen, &c.bg);
    QRgb fg = defaultFg ? TerminalScreen::defaultForeground : qRgb(c.fg.rgb.red, c.fg.rgb.green, c.fg.rgb.blue);
    QRgb bg = defaultBg ? TerminalScreen::defaultBackground : qRgb(c.bg.rgb.red, c.bg.rgb.green, c.bg.rgb.blue);
    s.defaultBackground = defaultBg;
    if (c.attrs.reverse) {
      std::swap(fg, bg);
      s.defaultBackground = false;
    }
    s.foreground = fg;
    s.background = bg;
    s.bold = c.attrs.bold;
    s.italic = c.attrs.italic;
    s.underline = c.attrs.underline != VTERM_UNDERLINE_OFF;
    s.strike = c.attrs.strike;
    return s;
  }
};

struct TerminalScreenCallbacks {
  static int damage(VTermRect rect, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    self->d_->damaged = rect;
    self->changed_ = true;
    return 1;
  }
  static int setTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursorVisible_ = val->boolean;
        break;
      case VTERM_PROP_ALTSCREEN:
        self->altScreen_ = val->boolean;
        break;
      case VTERM_PROP_MOUSE:
        self->mouseMode_ = val->number;
        break;
      case VTERM_PROP_TITLE:
        self->title_ = QString::fromUtf8(val->string).left(256);
        break;
      default:
        break;
    }
    self->changed_ = true;
    return 1;
  }
  static int bell(void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    if (self->onBell) self->onBell();
    return 1;
  }
  static int pushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    TerminalScreen::Private& d = *self->d_;
    if (d.scrollbackLimit <= 0) return 1;
    int used = cols;
    while (used > 0 && isBlank(cells[used - 1])) --used;
    if (static_cast<int>(d.scrollback.size()) >= d.scrollbackLimit) {
      // The oldest line's storage is reused for the newest.
      std::vector<VTermScreenCell> line = std::move(d.scrollback.front());
      d.scrollback.pop_front();
      line.assign(cells, cells + used);
      d.scrollback.push_back(std::move(line));
    } else {
      d.scrollback.emplace_back(cells, cells + used);
    }
    ++self->linesPushed_;
    self->changed_ = true;
    return 1;
  }
  static int popLine(int cols, VTermScreenCell* cells, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    TerminalScreen::Private& d = *self->d_;
    if (d.scrollback.empty()) return 0;
    const std::vector<VTermScreenCell>& line = d.scrollback.back();
    const int n = std::min<int>(cols, static_cast<int>(line.size()));
    std::copy(line.begin(), line.begin() + n, cells);
    for (int i = n; i < cols; ++i) cells[i] = d.blank;
    // A line pushed from a wider screen may end in a wide character whose
    // right half no longer fits: the emulation would write that half past
    // the row. It is left out.
    for (int col = 0; col < cols; col += std::max(1, static_cast<int>(cells[col].width)))
      if (cells[col].width > 1 && col + cells[col].width > cols) cells[col] = d.blank;
    d.scrollback.pop_back();
    if (self->linesPushed_ > 0) --self->linesPushed_;
    self->changed_ = true;
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    static_cast<TerminalScreen*>(user)->d_->output.append(s, static_cast<qsizetype>(len));
  }
};

namespace {
const VTermScreenCallbacks screenCallbacks = {
    &TerminalScreenCallbacks::damage,   nullptr,
    nullptr, &TerminalScreenCallbacks::setTermProp,
    &TerminalScreenCallbacks::bell,     nullptr,
    &TerminalScreenCallbacks::pushLine, &TerminalScreenCallbacks::popLine,
};
}  // namespace

TerminalScreen::TerminalScreen(int rows, int columns, int scrollbackLimit)
    : d_(std::make_unique<Private>(qMax(1, rows))), rows_(qMax(1, rows)), columns_(qMax(minColumns, columns)) {
  d_->scrollbackLimit = scrollbackLimit;
  d_->vt = vterm_new(rows_, columns_);
  vterm_set_utf8(d_->vt, 1);
  vterm_output_set_callback(d_->vt, &TerminalScreenCallbacks::output, this);
  d_->state = vterm_obtain_state(d_->vt);
  d_->screen = vterm_obtain_screen(d_->vt);
  vterm_screen_set_callbacks(d_->screen, &screenCallbacks, this);
  vterm_screen_enable_altscreen(d_->screen, 1);
  vterm_screen_set_damage_merge(d_->screen, VTERM_DAMAGE_SCROLL);
  vterm_screen_reset(d_->screen, 1);
  VTermColor fg;
  VTermColor bg;
  vterm_color_rgb(&fg, qRed(defaultForeground), qGreen(defaultForeground), qBlue(defaultForeground));
  vterm_color_rgb(&bg, qRed(defaultBackground), qGreen(defaultBackground), qBlue(defaultBackground));
  vterm_state_set_default_colors(d_->state, &fg, &bg);
  vterm_state_get_default_colors(d_->state, &d_->blank.fg, &d_->blank.bg);
  d_->blank.width = 1;
}

TerminalScreen::~TerminalScreen() { vterm_free(d_->vt); }

void TerminalScreen::feed(const char* bytes, qsizetype size) {
  if (size <= 0) return;
  d_->write(bytes, size);
  vterm_screen_flush_damage(d_->screen);
  // The cursor is looked at once per chunk, not followed at every character:
  // a move alone (an arrow key at a prompt) still asks for a paint.
  readCursor();
}

void TerminalScreen::readCursor() {
  VTermPos cursor;
  vterm_state_get_cursorpos(d_->state, &cursor);
  // Kept on the screen whatever the emulation reports while a scrolling
  // region or the size has just changed under it.
  cursor.row = std::clamp(cursor.row, 0, rows_ - 1);
  cursor.col = std::clamp(cursor.col, 0, columns_ - 1);
  if (cursor.row != d_->cursor.row || cursor.col != d_->cursor.col) {
    d_->cursor = cursor;
    changed_ = true;
  }
}

QByteArray TerminalScreen::takeOutput() { return std::exchange(d_->output, QByteArray()); }

void TerminalScreen::resize(int rows, int columns) {
  rows = qMax(1, rows);
  columns = qMax(minColumns, columns);
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(d_->vt, rows, columns);
  d_->guard.resized(rows);
  d_->lastGlyphUnderCursor = false;
  VTermPos at;
  vterm_state_get_cursorpos(d_->state, &at);
  // A shorter screen keeps the text at its bottom and moves the cursor up
  // with it, past the top when the text was below the cursor; the next
  // erase or character there would be written outside the screen. Steps
  // back onto it mean the same with or without origin mode.
  QByteArray fix;
  const auto step = [&fix](int count, char direction) {
    if (count > 0) fix += "\x1b[" + QByteArray::number(count) + direction;
  };
  step(-at.row, 'B');
  step(at.row - (rows - 1), 'A');
  step(-at.col, 'C');
  step(at.col - (columns - 1), 'D');
  if (d_->guard.regionOutsideScreen()) {
    // The emulation keeps a scrolling region's top on a screen made shorter
    // than it, and would scroll a region upside down: the region becomes
    // the whole screen (which moves the cursor home, so it is put back).
    fix += QByteArrayLiteral("\x1b[r\x1b[") + QByteArray::number(std::clamp(at.row, 0, rows - 1) + 1) + ';' +
           QByteArray::number(std::clamp(at.col, 0, columns - 1) + 1) + 'H';
  }
  if (!fix.isEmpty()) d_->interject(fix);
  vterm_screen_flush_damage(d_->screen);
  // The emulation moved the cursor with the text; the next output may be
  // far off.
  readCursor();
  changed_ = true;
}

int TerminalScreen::scrollbackLines() const { return static_cast<int>(d_->scrollback.size()); }

namespace {

void appendChars(QString& text, const VTermScreenCell& c) {
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) {
    if (c.chars[i] == static_cast<uint32_t>(-1)) break;
    const char32_t one = c.chars[i];
    if (one < 0x10000) {
      text.append(QChar(static_cast<char16_t>(one)));
    } else {
      text.append(QChar(QChar::highSurrogate(one)));
      text.append(QChar(QChar::lowSurrogate(one)));
    }
  }
}

bool sameLook(const VTermScreenCell& a, const VTermScreenCell& b) {
  return a.attrs.bold == b.attrs.bold && a.attrs.italic == b.attrs.italic && a.attrs.underline == b.attrs.underline &&
         a.attrs.strike == b.attrs.strike && a.attrs.reverse == b.attrs.reverse && vterm_color_is_equal(&a.fg, &b.fg) &&
         vterm_color_is_equal(&a.bg, &b.bg) &&
         VTERM_COLOR_IS_DEFAULT_FG(&a.fg) == VTERM_COLOR_IS_DEFAULT_FG(&b.fg) &&
         VTERM_COLOR_IS_DEFAULT_BG(&a.bg) == VTERM_COLOR_IS_DEFAULT_BG(&b.bg);
}

}  // namespace

// A cell as the emulation keeps it (blank past a line's end).
VTermScreenCell TerminalScreen::Private::rawCell(int line, int column, int rows, int columns) const {
  VTermScreenCell c = blank;
  if (line >= 0 && line < rows && column >= 0 && column < columns) {
    vterm_screen_get_cell(screen, VTermPos{line, column}, &c);
  } else if (line < 0 && static_cast<size_t>(-line) <= scrollback.size()) {
    const auto& stored = scrollback[scrollback.size() - static_cast<size_t>(-line)];
    if (column >= 0 && column < static_cast<int>(stored.size())) c = stored[static_cast<size_t>(column)];
  }
  return c;
}

TerminalScreen::Cell TerminalScreen::cell(int line, int column) const {
  const VTermScreenCell c = d_->rawCell(line, column, rows_, columns_);
  Cell out;
  appendChars(out.text, c);
  out.width = c.width;
  out.style = d_->styleOf(c);
  return out;
}

QList<TerminalScreen::Run> TerminalScreen::runs(int line) const {
  // Cells are compared as the emulation keeps them; a run's colours are
  // worked out once, not per cell.
  QList<Run> out;
  Run current;
  VTermScreenCell first{};
  bool open = false;
  bool afterWide = false;
  for (int col = 0; col < columns_;) {
    const VTermScreenCell c = d_->rawCell(line, col, rows_, columns_);
    const int width = qMax(1, static_cast<int>(c.width));
    // A wide character stands in a run of its own, so each run's cells line
    // up with its characters.
    if (!open || width > 1 || afterWide || !sameLook(c, first)) {
      if (open) out.append(current);
      current = Run{col, 0, QString(), d_->styleOf(c)};
      first = c;
      open = true;
    }
    afterWide = width > 1;
    if (c.chars[0] == 0)
      current.text.append(QLatin1Char(' '));
    else
      appendChars(current.text, c);
    current.cells += width;
    col += width;
  }
  if (open) out.append(current);
  return out;
}

QString TerminalScreen::lineText(int line) const { return text(QPoint(0, line), QPoint(columns_, line)); }

QString TerminalScreen::text(QPoint from, QPoint to) const {
  if (to.y() < from.y() || (to.y() == from.y() && to.x() < from.x())) std::swap(from, to);
  QStringList lines;
  for (int line = from.y(); line <= to.y(); ++line) {
    const int first = line == from.y() ? from.x() : 0;
    const int last = line == to.y() ? qMin(to.x(), columns_) : columns_;
    QString text;
    for (int col = first; col < last;) {
      const Cell c = cell(line, col);
      text += c.text.isEmpty() ? QStringLiteral(" ") : c.text;
      col += qMax(1, c.width);
    }
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    lines.append(text);
  }
  return lines.join(QLatin1Char('\n'));
}

QPoint TerminalScreen::cursor() const { return QPoint(d_->cursor.col, d_->cursor.row); }

bool TerminalScreen::key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (isModifierKey(qtKey)) return false;
  const VTermModifier mod = modifiersOf(modifiers);
  if (const VTermKey special = specialKey(qtKey); special != VTERM_KEY_NONE) {
    const bool backTab = qtKey == Qt::Key_Backtab;
    vterm_keyboard_key(d_->vt, special, backTab ? VTermModifier(mod | VTERM_MOD_SHIFT) : mod);
    return true;
  }
  // With Ctrl or Alt the key, not its text, says what was meant: Ctrl+C is
  // "c" with Ctrl, whatever control character the window made of it.
  if (mod & (VTERM_MOD_CTRL | VTERM_MOD_ALT)) {
    uint32_t c = 0;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
      c = static_cast<uint32_t>('a' + (qtKey - Qt::Key_A));
    else if (qtKey >= 0x20 && qtKey < 0x7f)
      c = static_cast<uint32_t>(qtKey);
    else if (!text.isEmpty() && text.at(0).isPrint())
      c = text.toUcs4().value(0);
    if (c == 0) return false;
    vterm_keyboard_unichar(d_->vt, c, mod);
    return true;
  }
  if (text.isEmpty()) return false;
  for (char32_t c : text.toUcs4()) {
    if (c < 0x20 && c != 0x1b) continue;  // the window's control characters are not typing
    vterm_keyboard_unichar(d_->vt, c, mod);
  }
  return true;
}

void TerminalScreen::typeText(const QString& text) {
  for (char32_t c : text.toUcs4())
    if (c >= 0x20 && c != 0x7f) vterm_keyboard_unichar(d_->vt, c, VTERM_MOD_NONE);
}

void TerminalScreen::paste(const QString& text) {
  // Line breaks are sent as Enter sends them. No other control character
  // reaches the program: without an escape character a paste can neither
  // end its own bracketing (an end marker taken out of the text could be
  // put together again by what surrounds it) nor send any key sequence, and
  // C0 and C1 controls could act as keys of their own.
  QString body;
  body.reserve(text.size());
  qsizetype dropped = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == u'\r' || c == u'\n') {
      body.append(QLatin1Char('\r'));
      if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    } else if (c == u'\t' || (c >= 0x20 && c != 0x7f && !(c >= 0x80 && c <= 0x9f))) {
      body.append(QChar(c));
    } else {
      ++dropped;
    }
  }
  if (dropped > 0) logLine(u"⚠️ [Terminal] Left %1 control characters out of a paste", dropped);
  vterm_keyboard_start_paste(d_->vt);
  d_->output.append(body.toUtf8());
  vterm_keyboard_end_paste(d_->vt);
}

void TerminalScreen::mouseMove(int line, int column, Qt::KeyboardModifiers modifiers) {
  vterm_mouse_move(d_->vt, line, column, modifiersOf(modifiers));
}

void TerminalScreen::mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers) {
  vterm_mouse_button(d_->vt, button, pressed, modifiersOf(modifiers));
}

bool TerminalScreen::takeChanged() { return std::exchange(changed_, false); }

}  // namespace zorva
