#include "designsystem/LatinEditingKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "designsystem/KeyboardShortcutFilter.h"

namespace zorva::design {

LatinEditingKeys::LatinEditingKeys(QObject* target, QObject* parent)
    : QObject(parent), target_(target ? target : QCoreApplication::instance()) {
  if (target_) target_->installEventFilter(this);
}

LatinEditingKeys::~LatinEditingKeys() {
  if (target_) target_->removeEventFilter(this);
}

int LatinEditingKeys::latinKeyFor(const QKeyEvent& event) {
  if (!(event.modifiers() & Qt::ControlModifier)) return 0;
  // Latin-1 keys are the layout's own choice; keys past the printable range
  // (arrows, F-keys, Tab…) mean the same on every layout.
  const int key = event.key();
  if (key <= 0xff || key >= Qt::Key_Escape) return 0;
  // Synthesized events without a scan code say nothing about the key's place.
  if (event.nativeScanCode() == 0) return 0;
  return KeyboardShortcutFilter::usKeyAt(event.nativeScanCode());
}

bool LatinEditingKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const int latin = latinKeyFor(*key);
  if (latin == 0) return QObject::eventFilter(watched, event);

  // What a US layout sends with Ctrl held: a letter carries its control
  // character, punctuation nothing.
  QString text;
  if (latin >= Qt::Key_A && latin <= Qt::Key_Z && !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
    text = QChar(char16_t(latin - Qt::Key_A + 1));
  // The native key is the X keysym on this desktop: the lower-case Latin character.
  const quint32 keysym = latin >= Qt::Key_A && latin <= Qt::Key_Z ? quint32(latin - Qt::Key_A + 'a') : quint32(latin);
  QKeyEvent latinEvent(type, latin, key->modifiers(), key->nativeScanCode(), keysym, key->nativeModifiers(), text,
                       key->isAutoRepeat(), key->count(), key->device());
  latinEvent.setAccepted(key->isAccepted());
  QCoreApplication::sendEvent(watched, &latinEvent);
  key->setAccepted(latinEvent.isAccepted());
  return true;
}

}  // namespace zorva::design
