#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace zorva::webpages {

// Formula and diagram pages are typeset by KaTeX and Mermaid inside small web
// views. Both libraries are compiled into the app's resources and the pages
// load them relative to this address, so nothing is fetched from the network.
QUrl bundleBaseUrl();

// `text` as a JavaScript string literal (double-quoted, JSON syntax) that no
// input can break out of: line breaks, quotes and backslashes are escaped,
// "<" is written as \u003C so the text never closes the script element, and
// U+2028/U+2029 and unpaired surrogates are escaped too.
QString scriptStringLiteral(const QString& text);

// The page that typesets one formula. `textColor` is the theme's text colour
// ("#rrggbb"); anything that is not a colour falls back to white.
QString formulaPage(const QString& formula, bool isBlock, const QString& textColor);

// The page that draws one Mermaid diagram in the light or dark colours.
QString mermaidPage(const QString& code, bool isDark);

// The pages report their height through a console line of this form; the
// value is checked here (a finite number in a sane range), anything else is
// not a report.
std::optional<double> heightFromConsoleMessage(const QString& message);
// The same for the width an inline formula page reports.
std::optional<double> widthFromConsoleMessage(const QString& message);

// A value a page script handed back (document.body.scrollHeight), as a finite
// number, or none.
std::optional<double> numberFromScriptResult(const QVariant& value);

}  // namespace zorva::webpages
