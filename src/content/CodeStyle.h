#pragma once

#include "content/StyledDocument.h"
#include "content/SyntaxHighlighter.h"

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

// How highlighted code is drawn: what the code fillers and the slicer share.
namespace zorva::content {

// The token colours of highlighted code, the same in both appearances.
QColor tokenColor(int token);

// One line of code: 14-pixel monospaced text in the label colour, tokens
// coloured, keywords bold.
QTextBlockFormat codeParagraph();
QTextCharFormat tokenFormat(syntaxhighlighter::Token token, const ContentColors& colors);

// A document breaks a line at "\r\n" as at "\n" but counts one character
// for it; the highlighter's positions must count the same.
QString withLineFeeds(const QString& code);

}  // namespace zorva::content
