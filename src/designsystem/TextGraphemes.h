#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zorva::design {

// The user-perceived characters (grapheme clusters) of a text, in order.
QStringList graphemes(const QString& text);

// The first `count` user-perceived characters of `text` (all of it when
// shorter; empty for a count of 0 or less). Never splits a character.
QString truncateGraphemes(const QString& text, int count);

// Up to two upper-cased initials for an avatar: the first letters of the first
// two space-separated words of the name; else the name's first two characters;
// else the first two characters before the e-mail's at sign; else "U".
QString avatarInitials(const std::optional<QString>& name, const std::optional<QString>& email);

}  // namespace zorva::design
