#pragma once

#include <QString>

namespace zorva::agentformat {

// The lengths at which the agent's views cut outside text, in user-perceived
// characters: a tool call's input in its inline row and in the side panel's
// row, a tool's arguments, the start of a longer text, a tool's output in an
// open row, and a diff shown in full.
inline constexpr int inlineInputCut = 50;
inline constexpr int sidebarInputCut = 60;
inline constexpr int argumentCut = 80;
inline constexpr int summaryCut = 120;
inline constexpr int outputCut = 2000;
inline constexpr int diffCut = 3000;

// The first `count` user-perceived characters of `text`; never splits one.
QString firstCharacters(const QString& text, int count);
// The same cut on one line: every line feed becomes a space.
QString oneLine(const QString& text, int count);

// Every text below is formatted in the C locale (a point before decimals,
// no grouping), whatever the user's locale.

// "%d:%02d": whole minutes (not capped, no hour field) and two-digit
// seconds, truncated toward zero; 75.9 s gives 1:15. A negative or
// non-finite time reads 0:00.
QString clockText(double seconds);
// "%.1fs": seconds with one decimal and the letter s (3 gives 3.0s).
QString secondsText(double seconds);
// How long a finished run worked: under a minute "Работал 12.3с", else
// "Работал 2м 5с" (whole seconds, no hour unit). Non-finite or negative
// times read "Работал 0.0с"; absurdly long ones are capped in minutes.
QString workedText(double seconds);

}  // namespace zorva::agentformat
