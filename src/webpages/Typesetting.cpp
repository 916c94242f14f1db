/*
 * Typesets formulas with KaTeX and diagrams with Mermaid in one web page and cuts the results out
 * of a picture of that page. typesetterPage is loaded once, batchScript hands it a list of jobs,
 * and its console message goes through parseBatchReport, which gives each job's place in job
 * order. showsStamp then tells whether a picture already shows that batch, and cutPicture takes
 * one job's part from it. PictureStore keeps finished pictures within a byte budget.
 */
#include "webpages/Typesetting.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace zorva::webpages {

namespace {

// Must equal the text that the page's script puts before its JSON, or no report is recognised.
const QString kReportPrefix = QStringLiteral("zorva-batch:");
// Coordinates beyond this are no page we laid out.
constexpr double kMaxCoordinate = 100000.0;

}  // namespace

// The page's relative links, such as katex/katex.min.js, resolve against this. The final slash
// matters: without it the last part, "web", would be replaced instead of extended.
QUrl bundleBaseUrl() { return QUrl(QStringLiteral("qrc:/zorva/web/")); }

QString TypesetJob::key() const {
  // A separator no source can confuse: the source comes last, whole.
  if (kind == Kind::formula)
    return QStringLiteral("f|%1|%2|").arg(isBlock ? u'd' : u'i').arg(color) + source;
  // The key holds what changes the picture: colour and block mode for a formula, theme and width
  // for a diagram. The first letter keeps the two kinds apart even when their sources are equal.
  // The source is joined with + and not through arg(), so a "%1" inside it stays as it is.
  return QStringLiteral("m|%1|%2|").arg(dark ? u'd' : u'l').arg(width) + source;
}

// The page is built to stay loaded and take many batches. Each call of zorvaTypeset first clears
// the stage, so the picture of one batch must be taken before the next batch starts. Mermaid is
// loaded only when the first diagram comes, and later diagrams wait on the same promise, so a page
// with formulas alone does without it.
QString typesetterPage() {
  QString page;
  // The stamp is a row of four squares of 8 pixels in the top left corner, and the stage starts at
  // 12, below it, so no job covers the stamp. The number and size of the squares must agree with
  // stampSquares and stampSquareSize, by which showsStamp finds them. Each formula sets its own
  // --c, which lets one page hold formulas of different colours, and the transparent background
  // leaves only the drawing in the picture.
  page += QStringLiteral(
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0\">\n"
      "<link rel=\"stylesheet\" href=\"katex/katex.min.css\">\n"
      "<script src=\"katex/katex.min.js\"></script>\n<style>\n"
      "* { margin: 0; padding: 0; box-sizing: border-box; }\n"
      "html, body { background: transparent; overflow: hidden; }\n"
      "body { font-family: Inter, sans-serif; }\n"
      "#stamp { position: absolute; left: 0; top: 0; display: flex; }\n"
      "#stamp div { width: 8px; height: 8px; }\n"
      // Jobs side by side, wrapping, so a page holds many small formulas.
      "#stage { position: absolute; left: 0; right: 0; top: 12px; display: flex; flex-wrap: wrap; "
      "align-items: flex-start; gap: 8px; padding: 0 4px; }\n"
      // A formula's box is its old page: padded, the formula in a flex row.
      ".formula { display: inline-flex; align-items: center; }\n"
      ".formula.display { padding: 16px; }\n"
      ".formula.inline { padding: 4px 0; }\n"
      ".formula-body { flex-shrink: 0; color: var(--c); }\n"
      ".formula.display .formula-body { font-size: 18px; }\n"
      ".formula.inline .formula-body { font-size: 16px; white-space: nowrap; }\n"
      ".formula-body .katex, .formula-body .katex .mord, .formula-body .katex .mbin, .formula-body .katex .mrel, "
      ".formula-body .katex .mop, .formula-body .katex .minner, .formula-body .katex .mopen, "
      ".formula-body .katex .mclose, .formula-body .katex .mpunct, .formula-body .katex .sqrt > .root "
      "{ color: var(--c) !important; }\n"
      ".formula-body .katex .mfrac .frac-line, .formula-body .katex .sqrt > .sqrt-line "
      "{ background: var(--c) !important; border-color: var(--c) !important; }\n"
      // A diagram's box: its width, padded, the drawing centred.
      ".diagram { display: flex; justify-content: center; padding: 16px; }\n"
      ".diagram-body { background: transparent; max-width: 100%; }\n"
      ".diagram-body svg { display: block; max-width: 100%; height: auto; }\n"
      ".fallback { display: none; font-family: 'JetBrains Mono', monospace; font-size: 12px; white-space: pre-wrap; "
      "word-break: break-word; padding: 12px; border-radius: 8px; width: 100%; }\n"
      ".diagram.light .fallback { color: #666; background: #e8e8e8; }\n"
      ".diagram.dark .fallback { color: #aaa; background: #2d2d2d; }\n"
      ".diagram.light .node rect, .diagram.light .node circle, .diagram.light .node ellipse, "
      ".diagram.light .node polygon { fill: #ffffff !important; stroke: #bbb !important; }\n"
      ".diagram.dark .node rect, .diagram.dark .node circle, .diagram.dark .node ellipse, "
      ".diagram.dark .node polygon { fill: #2d2d2d !important; stroke: #888 !important; }\n"
      ".diagram.light .nodeLabel, .diagram.light .edgeLabel { color: #1a1a1a !important; fill: #1a1a1a !important; }\n"
      ".diagram.dark .nodeLabel, .diagram.dark .edgeLabel { color: #fff !important; fill: #fff !important; }\n"
      ".diagram.light .edgePath path { stroke: #aaa !important; }\n"
      ".diagram.light marker path { fill: #aaa !important; }\n"
      ".diagram.dark .edgePath path { stroke: #888 !important; }\n"
      ".diagram.dark marker path { fill: #888 !important; }\n"
      "</style></head><body>\n"
      "<div id=\"stamp\"><div></div><div></div><div></div><div></div></div>\n"
      "<div id=\"stage\"></div>\n<script>\n");
  // Boxes are measured only after all of them are placed and the fonts are ready, since either can
  // still move them. Each job reports one entry, of zero size when Mermaid did not load, so
  // positions in the report match the batch. For a formula body at 20 in a box at 4, x is 18 and
  // left is 14; without padding the box is at 20 too and left is -2. The stamp spends three bits
  // of the id on each square: id 10 makes the first green, the second red and the others black.
  // Four squares hold 12 bits, so ids 4096 apart look alike.
  page += QStringLiteral(
      "const stage = document.getElementById('stage');\n"
      "const themes = {\n"
      "  light: { theme: 'default', primaryColor: '#ffffff', primaryTextColor: '#1a1a1a', primaryBorderColor: '#bbb',\n"
      "    lineColor: '#aaa', secondaryColor: '#f0f0f0', tertiaryColor: '#ffffff', background: 'transparent',\n"
      "    mainBkg: '#ffffff', nodeBorder: '#bbb', clusterBkg: '#f0f0f0', clusterBorder: '#ccc', titleColor: '#1a1a1a',\n"
      "    edgeLabelBackground: '#f2f2f2' },\n"
      "  dark: { theme: 'dark', primaryColor: '#2d2d2d', primaryTextColor: '#fff', primaryBorderColor: '#888',\n"
      "    lineColor: '#888', secondaryColor: '#3a3a3a', tertiaryColor: '#2d2d2d', background: 'transparent',\n"
      "    mainBkg: '#2d2d2d', nodeBorder: '#888', clusterBkg: '#3a3a3a', clusterBorder: '#666', titleColor: '#fff',\n"
      "    edgeLabelBackground: '#2d2d2d' }\n"
      "};\n"
      "let mermaidLoading = null;\n"
      "function loadMermaid() {\n"
      "  if (window.mermaid) return Promise.resolve(true);\n"
      "  if (!mermaidLoading) mermaidLoading = new Promise(function (resolve) {\n"
      "    const s = document.createElement('script');\n"
      "    s.src = 'mermaid/mermaid.min.js';\n"
      "    s.onload = function () { resolve(!!window.mermaid); };\n"
      "    s.onerror = function () { resolve(false); };\n"
      "    document.head.appendChild(s);\n"
      "  });\n"
      "  return mermaidLoading;\n"
      "}\n"
      "function formulaBox(job) {\n"
      "  const box = document.createElement('div');\n"
      "  box.className = 'formula ' + (job.block ? 'display' : 'inline');\n"
      "  const body = document.createElement('div');\n"
      "  body.className = 'formula-body';\n"
      "  body.style.setProperty('--c', job.color);\n"
      "  box.appendChild(body);\n"
      "  stage.appendChild(box);\n"
      "  try {\n"
      "    katex.render(job.source, body, { throwOnError: false, displayMode: job.block, output: 'html' });\n"
      "  } catch (e) {\n"
      "    body.textContent = job.source;\n"
      "  }\n"
      "  return box;\n"
      "}\n"
      "let diagrams = 0;\n"
      "async function diagramBox(job) {\n"
      "  const box = document.createElement('div');\n"
      "  box.className = 'diagram ' + (job.dark ? 'dark' : 'light');\n"
      "  box.style.width = job.width + 'px';\n"
      "  const body = document.createElement('div');\n"
      "  body.className = 'diagram-body';\n"
      "  const fallback = document.createElement('pre');\n"
      "  fallback.className = 'fallback';\n"
      "  box.appendChild(body);\n"
      "  box.appendChild(fallback);\n"
      "  stage.appendChild(box);\n"
      "  if (!(await loadMermaid())) { box.dataset.empty = '1'; return box; }\n"
      "  const t = themes[job.dark ? 'dark' : 'light'];\n"
      "  mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: t.theme, themeVariables: t,\n"
      "    flowchart: { useMaxWidth: true, htmlLabels: true } });\n"
      "  try {\n"
      "    const result = await mermaid.render('mermaid-svg-' + (++diagrams), job.source);\n"
      "    body.innerHTML = result.svg;\n"
      "  } catch (e) {\n"
      "    body.style.display = 'none';\n"
      "    fallback.style.display = 'block';\n"
      "    fallback.textContent = job.source;\n"
      "  }\n"
      "  return box;\n"
      "}\n"
      "function nextFrame() { return new Promise(function (r) { requestAnimationFrame(function () { r(); }); }); }\n"
      "function stampBatch(id) {\n"
      "  const squares = document.querySelectorAll('#stamp div');\n"
      "  for (let k = 0; k < squares.length; ++k) {\n"
      "    const b = (id >> (3 * k)) & 7;\n"
      "    squares[k].style.background = 'rgb(' + (b & 1 ? 255 : 0) + ',' + (b & 2 ? 255 : 0) + ',' + (b & 4 ? 255 : 0) + ')';\n"
      "  }\n"
      "}\n"
      "function clearStage() {\n"
      "  stage.textContent = '';\n"
      // Mermaid leaves its scratch elements behind after a failed render.
      "  for (const el of Array.from(document.body.children))\n"
      "    if (el.id !== 'stamp' && el.id !== 'stage' && el.tagName !== 'SCRIPT') el.remove();\n"
      "}\n"
      "async function zorvaTypeset(batch) {\n"
      "  try {\n"
      "    clearStage();\n"
      "    const boxes = [];\n"
      "    for (const job of batch.jobs)\n"
      "      boxes.push(job.kind === 'formula' ? formulaBox(job) : await diagramBox(job));\n"
      "    await document.fonts.ready;\n"
      "    const out = [];\n"
      "    for (const box of boxes) {\n"
      "      const b = box.getBoundingClientRect();\n"
      "      if (box.dataset.empty) { out.push({ x: 0, y: 0, w: 0, h: 0, boxH: 0, top: 0, left: 0 }); continue; }\n"
      "      const formula = box.classList.contains('formula');\n"
      "      const r = formula ? box.firstChild.getBoundingClientRect() : b;\n"
      // Glyphs may reach a little past their element's box (italic overhang,
      // tall delimiters): a formula's picture takes 2 pixels around it.
      "      const bleed = formula ? 2 : 0;\n"
      "      const x = Math.max(0, r.left - bleed), y = Math.max(0, r.top - bleed);\n"
      "      out.push({ x: x, y: y, w: r.right + bleed - x, h: r.bottom + bleed - y, boxH: b.height,\n"
      "                 top: y - b.top, left: x - b.left });\n"
      "    }\n"
      "    stampBatch(batch.id);\n"
      // Two frames: the stamp and the stage are drawn before the report.
      "    await nextFrame();\n"
      "    await nextFrame();\n"
      "    console.log('zorva-batch:' + JSON.stringify({ id: batch.id, jobs: out }));\n"
      "  } catch (e) {\n"
      "    console.log('zorva-batch:' + JSON.stringify({ id: batch.id, failed: true }));\n"
      "  }\n"
      "}\n"
      "</script></body></html>\n");
  return page;
}

QString batchScript(int batchId, const QList<TypesetJob>& jobs) {
  QJsonArray list;
  for (const TypesetJob& job : jobs) {
    QJsonObject o;
    if (job.kind == TypesetJob::Kind::formula) {
      o.insert(QStringLiteral("source"), job.source);
      // The colour reaches the page in one form only: "red" becomes "#ff0000", alpha is dropped,
      // and a name that QColor cannot read becomes white.
      const QColor parsed(job.color);
      o.insert(QStringLiteral("kind"), QStringLiteral("formula"));
      o.insert(QStringLiteral("block"), job.isBlock);
      o.insert(QStringLiteral("color"), parsed.isValid() ? parsed.name(QColor::HexRgb) : QStringLiteral("#ffffff"));
    } else {
      // Mermaid is given the source without its carriage returns.
      QString withoutCR = job.source;
      withoutCR.remove(QLatin1Char('\r'));
      o.insert(QStringLiteral("source"), withoutCR);
      o.insert(QStringLiteral("kind"), QStringLiteral("diagram"));
      o.insert(QStringLiteral("dark"), job.dark);
      // The bounds keep the box usable: 10 becomes 40 and 9000 becomes 4000.
      o.insert(QStringLiteral("width"), qBound(40, job.width, 4000));
    }
    list.append(o);
  }
  // The id comes back in the report and colours the stamp. It must not be negative, because
  // parseBatchReport refuses such a report.
  const QJsonObject batch{{QStringLiteral("id"), batchId}, {QStringLiteral("jobs"), list}};
  // JSON is a JavaScript expression; the script is run, never parsed as HTML.
  return QStringLiteral("zorvaTypeset(") + QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact)) +
         QStringLiteral(");");
}

// Empties the stage but leaves the page and its loaded libraries in place. The stamp keeps the
// colours of the last batch.
QString clearScript() { return QStringLiteral("clearStage();"); }

// No value means that the message is not a report or is malformed, while a report without jobs
// means that the batch failed. One bad entry refuses the whole report: entries are matched to jobs
// by position, and leaving one out would shift all that follow.
std::optional<BatchReport> parseBatchReport(const QString& message) {
  if (!message.startsWith(kReportPrefix)) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(message.mid(kReportPrefix.size()).toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  const QJsonValue id = o.value(QStringLiteral("id"));
  if (!id.isDouble()) return std::nullopt;
  BatchReport report;
  // A number that is not whole, such as 1.5, also falls back to -1 and is refused.
  report.batchId = id.toInt(-1);
  if (report.batchId < 0) return std::nullopt;
  if (o.value(QStringLiteral("failed")).toBool()) return report;  // no jobs: all of them failed
  const QJsonValue jobs = o.value(QStringLiteral("jobs"));
  if (!jobs.isArray()) return std::nullopt;
  const auto number = [](const QJsonObject& j, const char* name) -> std::optional<double> {
    const QJsonValue v = j.value(QLatin1String(name));
    // JavaScript writes NaN and infinity as null in JSON, so these are refused here.
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::abs(d) > kMaxCoordinate) return std::nullopt;
    return d;
  };
  for (const QJsonValue& value : jobs.toArray()) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject j = value.toObject();
    const auto x = number(j, "x"), y = number(j, "y"), w = number(j, "w"), h = number(j, "h");
    const auto boxH = number(j, "boxH"), top = number(j, "top"), left = number(j, "left");
    // Sizes may be zero, as for a diagram without Mermaid, but not negative. The offsets top and
    // left may be negative, because a formula's picture reaches 2 pixels beyond its body.
    if (!x || !y || !w || !h || !boxH || !top || !left || *w < 0 || *h < 0 || *boxH < 0) return std::nullopt;
    report.jobs.append({QRectF(*x, *y, *w, *h), *boxH, *top, *left});
  }
  return report;
}

bool showsStamp(const QImage& picture, double scale, int batchId) {
  for (int k = 0; k < stampSquares; ++k) {
    // Reads the middle of each square, away from edges that scaling may blend. With squares of 8
    // and a scale of 1.5, square 1 is read at (18, 6).
    const QPoint at(int((k * stampSquareSize + stampSquareSize / 2) * scale), int(stampSquareSize / 2 * scale));
    if (!picture.valid(at)) return false;
    const QColor c = picture.pixelColor(at);
    // Before the first stamp the squares are transparent and would otherwise read as black, which
    // is the stamp of id 0.
    if (c.alpha() < 200) return false;
    const int bits = (batchId >> (3 * k)) & 7;
    // Each channel is either 0 or 255 in the page, so a cut at the middle tolerates small colour
    // shifts in the picture.
    const bool r = c.red() > 127, g = c.green() > 127, b = c.blue() > 127;
    if (r != bool(bits & 1) || g != bool(bits & 2) || b != bool(bits & 4)) return false;
  }
  return true;
}

TypesetPicture cutPicture(const QImage& page, double scale, const PlacedJob& placed) {
  TypesetPicture p;
  p.boxHeight = placed.boxHeight;
  // The box height is already set, so a job without a picture still tells how much room it takes.
  if (placed.crop.isEmpty() || scale <= 0) return p;
  // toAlignedRect rounds outwards, so pixels that are only partly covered are kept. At scale 1.5,
  // a crop from 10.5 with width 9.5 spans 15.75 to 30 and becomes pixels 15 to 30. The
  // intersection drops what lies outside the page, which copy would otherwise fill with blank
  // pixels.
  const QRect pixels = QRectF(placed.crop.x() * scale, placed.crop.y() * scale, placed.crop.width() * scale,
                              placed.crop.height() * scale)
                           .toAlignedRect()
                           .intersected(page.rect());
  if (pixels.isEmpty()) return p;
  p.image = page.copy(pixels);
  p.image.setDevicePixelRatio(scale);
  // The size comes from the whole pixels and not from the crop, so the image is drawn without
  // stretching: 15 pixels at 1.5 give 10, where the crop had 9.5.
  p.imageRect = QRectF(placed.imageLeft, placed.imageTop, pixels.width() / scale, pixels.height() / scale);
  return p;
}

// One store for the whole process, made on the first call. Its methods take no lock, and even find
// writes, so callers must not use it from several threads at once.
PictureStore& PictureStore::shared() {
  // Enough for a few hundred formulas at twice the screen's scale.
  static PictureStore store(64 * 1024 * 1024);
  return store;
}

std::optional<TypesetPicture> PictureStore::find(const QString& key) {
  auto it = pictures_.find(key);
  if (it == pictures_.end()) return std::nullopt;
  // A lookup counts as a use. The counter rises with each find that hits and each insert, so no
  // two entries share a value and the smallest is the one unused for longest.
  it->used = ++clock_;
  return it->picture;
}

void PictureStore::insert(const QString& key, const TypesetPicture& picture) {
  auto it = pictures_.find(key);
  // The picture about to be replaced leaves the total first; otherwise its bytes would stay
  // counted and cause evictions too early.
  if (it != pictures_.end()) bytes_ -= it->picture.bytes();
  pictures_.insert(key, {picture, ++clock_});
  bytes_ += picture.bytes();
  evict();
}

void PictureStore::clear() {
  pictures_.clear();
  bytes_ = 0;
}

// Stops at one entry, so a single picture larger than the budget is still kept. The entry just
// inserted has the highest use number and therefore outlives the others. With a budget of 100 and
// pictures of 60, 30 and a new 40, the total of 130 drops the 60 and ends at 70.
void PictureStore::evict() {
  // Oldest first; one pass over the keys per eviction, which a budget of
  // pictures makes rare.
  while (bytes_ > budget_ && pictures_.size() > 1) {
    auto oldest = pictures_.begin();
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
      if (it->used < oldest->used) oldest = it;
    // Subtracted before the erase, after which the iterator is no longer valid.
    bytes_ -= oldest->picture.bytes();
    pictures_.erase(oldest);
  }
}

}  // namespace zorva::webpages
