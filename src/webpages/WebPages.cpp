/*
 * Builds the HTML documents that typeset a formula or draw a diagram, and reads back the sizes
 * those documents report. Source text enters a page as a JavaScript literal from
 * scriptStringLiteral(), is rendered by the bundled library, and falls back to plain text when
 * rendering throws. The page's script then logs a prefixed console line, which
 * heightFromConsoleMessage() or widthFromConsoleMessage() turns into a checked number. The
 * prefixes are the contract between the two halves.
 */
#include "webpages/WebPages.h"

#include <QColor>

#include <cmath>

namespace zorva::webpages {

namespace {

// Both prefixes must stay equal to the text the shims below log; if one side changes alone, its
// reports are taken for ordinary console lines and the view keeps its old size.
const QString kHeightPrefix = QStringLiteral("zorva-height:");
const QString kWidthPrefix = QStringLiteral("zorva-width:");

// Heights beyond this are no page we made; they would only blow up the layout.
constexpr double kMaxHeight = 100000.0;

// The page side of the height channel: the scripts below post to
// `heightHandler` as a native message handler would take it; the console line
// is what the web view hands to the app.
const char* const kHeightShim =
    "const heightHandler = { postMessage: function (h) { console.log('zorva-height:' + Number(h)); } };\n";
// An inline formula also tells its width: it sits in a line of text, as wide as it is typeset.
const char* const kWidthShim =
    "const widthHandler = { postMessage: function (w) { console.log('zorva-width:' + Number(w)); } };\n";

QString hex4(ushort u) { return QStringLiteral("\\u") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')); }

}  // namespace

// The trailing slash matters: "katex/katex.min.js" resolves to qrc:/zorva/web/katex/katex.min.js,
// while without it the last segment, "web", would be replaced.
QUrl bundleBaseUrl() { return QUrl(QStringLiteral("qrc:/zorva/web/")); }

// Walks the text by UTF-16 unit and returns it with its surrounding quotes, so callers paste the
// result directly after "const source = ". Empty input gives "", still a valid literal.
QString scriptStringLiteral(const QString& text) {
  QString out;
  out.reserve(text.size() + 16);
  out += QLatin1Char('"');
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    const ushort u = c.unicode();
    // A complete surrogate pair is copied as it is and the index moves past its second half. A
    // lone half fails this test and is escaped in the default branch, because it has no valid
    // UTF-8 form.
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      out += c;
      out += text.at(++i);
      continue;
    }
    switch (u) {
      case '"': out += QLatin1String("\\\""); break;
      case '\\': out += QLatin1String("\\\\"); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\r': out += QLatin1String("\\r"); break;
      case '\t': out += QLatin1String("\\t"); break;
      // The HTML parser looks for the closing script tag before JavaScript sees any quotes, so a
      // backslash before the quotes alone would not be enough. The script engine turns these
      // escapes back into the same characters, so the library still receives the original source.
      case '<':
      case '>':
      case '&':
      case 0x2028:
      case 0x2029: out += hex4(u); break;
      default:
        if (u < 0x20 || c.isSurrogate() || u == 0x7f)
          out += hex4(u);
        else
          out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

QString formulaPage(const QString& formula, bool isBlock, const QString& textColor) {
  const QColor parsed(textColor);
  // Writing the parsed colour back out, rather than the caller's text, means only "#" and six hex
  // digits can enter the style sheet: "red" becomes "#ff0000", and an alpha part is dropped.
  const QString color = parsed.isValid() ? parsed.name(QColor::HexRgb) : QStringLiteral("#ffffff");
  const QString justify = isBlock ? QStringLiteral("center") : QStringLiteral("flex-start");
  const QString padding = isBlock ? QStringLiteral("16px") : QStringLiteral("4px 0");
  const QString fontSize = isBlock ? QStringLiteral("18px") : QStringLiteral("16px");
  const QString displayMode = isBlock ? QStringLiteral("true") : QStringLiteral("false");
  const QString source = scriptStringLiteral(formula);

  QString page;
  page += QStringLiteral(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0\">\n"
      "<link rel=\"stylesheet\" href=\"katex/katex.min.css\">\n"
      "<script src=\"katex/katex.min.js\"></script>\n<style>\n"
      "* { margin: 0; padding: 0; box-sizing: border-box; }\n");
  // The four values go in through one arg() call, which substitutes them in a single pass; the
  // bare "100%" is left alone because no digit follows its percent sign.
  page += QStringLiteral(
              "body { background: transparent; display: flex; justify-content: %1; align-items: center; "
              "min-height: 100%; padding: %2; font-family: Inter, sans-serif; }\n"
              "#formula { color: %3; font-size: %4; }\n")
              .arg(justify, padding, color, fontSize);
  // Inline: one unbroken line at its natural width, whatever the view's width
  // is before the first report.
  if (!isBlock) page += QStringLiteral("#formula { white-space: nowrap; flex-shrink: 0; }\n");
  // Colours the formula's parts explicitly, along with fraction and root lines, so they follow the
  // theme's text colour; one argument fills each %1.
  page += QStringLiteral(
              ".katex, .katex .mord, .katex .mbin, .katex .mrel, .katex .mop, .katex .minner, .katex .mopen, "
              ".katex .mclose, .katex .mpunct, .katex .sqrt > .root { color: %1 !important; }\n"
              ".katex .mfrac .frac-line, .katex .sqrt > .sqrt-line { background: %1 !important; "
              "border-color: %1 !important; }\n")
              .arg(color);
  page += QStringLiteral("</style></head><body>\n<div id=\"formula\"></div>\n<script>\n");
  // The shims have to come before the script that uses them: report() refers to heightHandler and,
  // in an inline formula, widthHandler. A block page gets no width shim because its report() posts
  // no width.
  page += QLatin1String(kHeightShim);
  if (!isBlock) page += QLatin1String(kWidthShim);
  // Built by concatenation: the literal may hold "%1" and the like.
  page += QStringLiteral("const source = ") + source + QStringLiteral(";\n");
  // With throwOnError off, KaTeX shows a formula it cannot parse in the page instead of throwing;
  // the catch handles remaining errors by showing the source as text. The %2 slot adds the width
  // report for inline formulas only, ahead of the height. The width is rounded up, so 41.2 is
  // posted as 42 and the view is not narrower than the line.
  page += QStringLiteral(
              "try {\n"
              "  katex.render(source, document.getElementById('formula'), "
              "{ throwOnError: false, displayMode: %1, output: 'html' });\n"
              "} catch (e) {\n"
              "  document.getElementById('formula').textContent = source;\n"
              "}\n"
              "function report() {\n%2"
              "  heightHandler.postMessage(document.body.scrollHeight);\n"
              "}\n"
              "setTimeout(report, 200);\n"
              // The bundled fonts may come later than 200 ms and change the size.
              "document.fonts.ready.then(function () { setTimeout(report, 0); });\n")
              .arg(displayMode,
                   isBlock ? QString()
                           : QStringLiteral("  widthHandler.postMessage(Math.ceil("
                                            "document.getElementById('formula').getBoundingClientRect().width));\n"));
  page += QStringLiteral("</script></body></html>\n");
  return page;
}

QString mermaidPage(const QString& code, bool isDark) {
  struct Colors {
    const char* theme;
    const char* nodeFill;
    const char* nodeStroke;
    const char* text;
    const char* line;
    const char* secondary;
    const char* clusterBorder;
    const char* edgeLabelBackground;
    const char* fallbackText;
    const char* fallbackBackground;
  };
  // The values are matched to the fields by position, so a new or moved field must be changed in
  // both palettes together.
  static constexpr Colors kLight{"default", "#ffffff", "#bbb", "#1a1a1a", "#aaa",
                                 "#f0f0f0", "#ccc",    "#f2f2f2", "#666", "#e8e8e8"};
  static constexpr Colors kDark{"dark", "#2d2d2d", "#888", "#fff", "#888", "#3a3a3a", "#666", "#2d2d2d", "#aaa", "#2d2d2d"};
  const Colors& c = isDark ? kDark : kLight;
  const auto s = [](const char* v) { return QString::fromLatin1(v); };

  // Leaves line feeds as the only line breaks, so "A\r\nB" reaches Mermaid, and the fallback text,
  // as "A\nB".
  QString withoutCR = code;
  withoutCR.remove(QLatin1Char('\r'));

  QString page;
  page += QStringLiteral(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0\">\n"
      "<script src=\"mermaid/mermaid.min.js\"></script>\n<style>\n"
      "* { margin: 0; padding: 0; box-sizing: border-box; }\n"
      "body { background: transparent; display: flex; justify-content: center; padding: 16px; "
      "font-family: Inter, sans-serif; overflow: hidden; }\n"
      "#diagram { background: transparent; max-width: 100%; }\n"
      "#diagram svg { max-width: 100%; height: auto; }\n");
  // The !important marks let these colours win over the styles Mermaid writes into its own SVG.
  page += QStringLiteral(
              "#fallback { display: none; color: %1; font-family: 'JetBrains Mono', monospace; font-size: 12px; "
              "white-space: pre-wrap; word-break: break-word; padding: 12px; background: %2; border-radius: 8px; "
              "width: 100%; }\n"
              ".node rect, .node circle, .node ellipse, .node polygon { fill: %3 !important; stroke: %4 !important; }\n"
              ".nodeLabel, .edgeLabel { color: %5 !important; fill: %5 !important; }\n"
              ".edgePath path { stroke: %6 !important; }\n"
              "marker path { fill: %6 !important; }\n")
              .arg(s(c.fallbackText), s(c.fallbackBackground), s(c.nodeFill), s(c.nodeStroke), s(c.text), s(c.line));
  page += QStringLiteral("</style></head><body>\n<div id=\"diagram\"></div>\n<pre id=\"fallback\"></pre>\n<script>\n");
  page += QLatin1String(kHeightShim);
  // The 32 added is the body's 16px padding above and below: a diagram 100 high reports 132. When
  // no SVG was inserted, the fallback text is measured instead.
  page += QStringLiteral(
      "function reportHeight() {\n"
      "  const el = document.querySelector('#diagram svg') || document.getElementById('fallback');\n"
      "  if (el) heightHandler.postMessage(el.getBoundingClientRect().height + 32);\n"
      "}\n");
  // Automatic start is off because the script below calls render() itself and needs its promise to
  // tell success from failure. Several colours serve more than one variable, so a placeholder may
  // appear repeatedly.
  page += QStringLiteral(
              "mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: '%1', themeVariables: {\n"
              "  primaryColor: '%2', primaryTextColor: '%3', primaryBorderColor: '%4', lineColor: '%5',\n"
              "  secondaryColor: '%6', tertiaryColor: '%2', background: 'transparent', mainBkg: '%2',\n"
              "  nodeBorder: '%4', clusterBkg: '%6', clusterBorder: '%7', titleColor: '%3', edgeLabelBackground: '%8'\n"
              "}, flowchart: { useMaxWidth: true, htmlLabels: true } });\n")
              .arg(s(c.theme), s(c.nodeFill), s(c.text), s(c.nodeStroke), s(c.line), s(c.secondary),
                   s(c.clusterBorder), s(c.edgeLabelBackground));
  page += QStringLiteral("const code = ") + scriptStringLiteral(withoutCR) + QStringLiteral(";\n");
  // Rendering is asynchronous, so the height is posted once the SVG is in place, and again by the
  // observer whenever its size changes, for instance when the view gets narrower. The observer
  // skips totals of 50 or less: an SVG height of 18 gives exactly 50 and is not posted. On failure
  // the diagram element is hidden and the source shown through textContent, which keeps any markup
  // in it as text.
  page += QStringLiteral(
      "const observer = new ResizeObserver(function (entries) {\n"
      "  for (const entry of entries) { const h = entry.contentRect.height + 32; if (h > 50) heightHandler.postMessage(h); }\n"
      "});\n"
      "mermaid.render('mermaid-svg', code).then(function (result) {\n"
      "  document.getElementById('diagram').innerHTML = result.svg;\n"
      "  const svg = document.querySelector('#diagram svg');\n"
      "  if (svg) observer.observe(svg);\n"
      "  reportHeight();\n"
      "}).catch(function () {\n"
      "  document.getElementById('diagram').style.display = 'none';\n"
      "  const fallback = document.getElementById('fallback');\n"
      "  fallback.style.display = 'block';\n"
      "  fallback.textContent = code;\n"
      "  reportHeight();\n"
      "});\n");
  page += QStringLiteral("</script></body></html>\n");
  return page;
}

namespace {

// Accepts 0 to 100000 inclusive: "zorva-height:120.5" gives 120.5, while trailing text or a
// negative number gives none. The finiteness test is needed besides the range, since both
// comparisons are false for NaN and would let it through.
std::optional<double> sizeAfterPrefix(const QString& message, const QString& prefix) {
  if (!message.startsWith(prefix)) return std::nullopt;
  bool ok = false;
  const double value = QStringView(message).mid(prefix.size()).toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < 0 || value > kMaxHeight) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> heightFromConsoleMessage(const QString& message) {
  return sizeAfterPrefix(message, kHeightPrefix);
}

std::optional<double> widthFromConsoleMessage(const QString& message) {
  return sizeAfterPrefix(message, kWidthPrefix);
}

std::optional<double> numberFromScriptResult(const QVariant& value) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number) || number < 0 || number > kMaxHeight) return std::nullopt;
  // QVariant also converts strings and booleans to double, so "120" or true would get this far;
  // only values that arrived as numbers are accepted.
  switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Float:
      return number;
    default:
      return std::nullopt;
  }
}

}  // namespace zorva::webpages
