// The design system's pure tables: palette, icon names, symbol mapping,
// initials and grapheme truncation, image encoding and the link filter.
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QWindow>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QSet>

#include "support/TestSupport.h"
#include "designsystem/DropShadow.h"
#include "designsystem/IconNames.h"
#include "designsystem/IconRenderer.h"
#include "designsystem/NamedAssets.h"
#include "designsystem/ImageData.h"
#include "designsystem/Palette.h"
#include "designsystem/PlatformServices.h"
#include "designsystem/TextGraphemes.h"
#include "platform/LinkOpener.h"

using namespace zorva::design;

namespace {

// QColor::name writes lower-case hex digits, while the tables here use upper case. HexRgb leaves
// the alpha out, so opacity has to be compared separately.
QString hexOf(const QColor& c) { return c.name(QColor::HexRgb).toUpper(); }

// Scales the alpha the colour already has instead of replacing it: 0.5 scaled by 0.6 gives 0.3.
// The colour is taken by value, so the caller's stays as it was.
QColor withOpacityForTest(QColor c, double opacity) {
  c.setAlphaF(float(c.alphaF() * opacity));
  return c;
}

// Receives the links QDesktopServices hands to the desktop, in place of a browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // linkOpener reads only the length: one entry after an allowed link, none after a refused one.
  QList<QUrl> urls;
 public Q_SLOTS:
  // Has to be a slot, as QDesktopServices calls it through the meta-object by the name "handle"
  // given to setUrlHandler.
  void handle(const QUrl& url) { urls << url; }
};

}  // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name without the ending: the
// first fills a table, the second runs once per row. Slots without such a partner run once.
class DesignTablesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void paletteEntry_data();
  void paletteEntry();
  void paletteOrderAndRules();
  void glassStandInsReadOnTheirBackground();
  void logoRoundingAndShadow();
  void iconRawValues();
  void iconLookupIsCaseSensitive();
  void symbolMapping_data();
  void symbolMapping();
  void everyDrawingIsBundledAndRenders();
  void iconTint();
  void namedAssetsResolve();
  void initials_data();
  void initials();
  void truncation_data();
  void truncation();
  void imageEncoding();
  void linkOpener_data();
  void linkOpener();
  void clipboardAndWindowClose();
};

// One row per palette entry, with the colour and the opacity of each theme in separate columns.
// There are 36 rows, the same number paletteOrderAndRules expects, so an added entry needs a row
// here and a new count there.
void DesignTablesTest::paletteEntry_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("lightHex");
  QTest::addColumn<double>("lightAlpha");
  QTest::addColumn<QString>("darkHex");
  QTest::addColumn<double>("darkAlpha");
  // The double parameters turn the plain 1 of the opaque rows into a double. Streamed straight
  // into the row it would be an int, which Qt Test rejects for a double column.
  auto row = [](const char* n, const char* lh, double la, const char* dh, double da) {
    QTest::newRow(n) << QString::fromLatin1(n) << QString::fromLatin1(lh) << la << QString::fromLatin1(dh) << da;
  };
  row("background", "#FFFFFF", 1, "#181818", 1);
  row("surface", "#F7F7F8", 1, "#1C1C1C", 1);
  row("active", "#E5E5E5", 1, "#343540", 1);
  row("inputBackground", "#F0F0F0", 1, "#2E2E2E", 1);
  row("sheetBackground", "#FFFFFF", 1, "#111111", 1);
  row("codeBlockBackground", "#F3F4F6", 1, "#2D2D2D", 1);
  row("inlineCodeText", "#C41E3A", 1, "#E06C75", 1);
  row("secondarySurface", "#E5E7EB", 1, "#2C2C2E", 1);
  row("textPrimary", "#000000", 1, "#E0E0E0", 1);
  row("textSecondary", "#6B7280", 1, "#D2D5DA", 1);
  row("textPlaceholder", "#9CA3AF", 1, "#666666", 1);
  row("border", "#E5E7EB", 1, "#3E3E3E", 1);
  row("textTertiary", "#9CA3AF", 1, "#8E8E93", 1);
  row("overlay", "#000000", 0.5, "#000000", 0.5);
  row("glassTintActive", "#000000", 0.05, "#FFFFFF", 0.1);
  row("subtleFill", "#000000", 0.04, "#FFFFFF", 0.03);
  row("cardFill", "#000000", 0.06, "#FFFFFF", 0.04);
  row("hoverFill", "#000000", 0.1, "#FFFFFF", 0.08);
  row("pressedFill", "#000000", 0.12, "#FFFFFF", 0.12);
  row("subtleBorder", "#000000", 0.12, "#FFFFFF", 0.08);
  row("strongBorder", "#000000", 0.15, "#FFFFFF", 0.12);
  row("primaryPurple", "#5856D6", 1, "#5E5CE6", 1);
  row("primaryPurpleHover", "#5856D6", 0.85, "#5E5CE6", 0.85);
  row("checkmarkGreen", "#60C5A6", 1, "#60C5A6", 1);
  row("lemon", "#5856D6", 1, "#5E5CE6", 1);
  row("lemonDark", "#5856D6", 0.85, "#5E5CE6", 0.85);
  row("accent", "#5856D6", 1, "#5E5CE6", 1);
  row("accentAdaptive", "#5856D6", 1, "#5E5CE6", 1);
  row("accentText", "#FFFFFF", 1, "#FFFFFF", 1);
  row("primaryButton", "#000000", 1, "#FFFFFF", 1);
  row("primaryButtonText", "#FFFFFF", 1, "#000000", 1);
  row("success", "#22C55E", 1, "#22C55E", 1);
  row("error", "#EF4444", 1, "#EF4444", 1);
  row("warning", "#F59E0B", 1, "#F59E0B", 1);
  row("accentBlue", "#0A84FF", 1, "#0A84FF", 1);
  row("selectionPurple", "#5856D6", 1, "#5E5CE6", 1);
}

void DesignTablesTest::paletteEntry() {
  QFETCH(QString, name);
  QFETCH(QString, lightHex);
  QFETCH(double, lightAlpha);
  QFETCH(QString, darkHex);
  QFETCH(double, darkAlpha);
  const auto light = resolvePaletteColor(name, false);
  const auto dark = resolvePaletteColor(name, true);
  // Both lookups return optionals, so a name the palette does not know fails here, before anything
  // is dereferenced.
  QVERIFY(light && dark);
  QCOMPARE(hexOf(*light), lightHex);
  QCOMPARE(hexOf(*dark), darkHex);
  // The tolerance covers an alpha rounded to 8 bits, which is off by at most 1/510, about 0.002:
  // 0.05 becomes 13/255, or 0.051. It still tells neighbouring opacities such as 0.03 and 0.04
  // apart.
  QVERIFY(qAbs(light->alphaF() - lightAlpha) < 0.003);
  QVERIFY(qAbs(dark->alphaF() - darkAlpha) < 0.003);
}

void DesignTablesTest::paletteOrderAndRules() {
  const auto& entries = paletteEntries();
  QCOMPARE(entries.size(), size_t(36));
  // The ends of the list match the first and last rows of paletteEntry_data; the order in between
  // is not checked.
  QCOMPARE(entries.front().name, QStringLiteral("background"));
  QCOMPARE(entries.back().name, QStringLiteral("selectionPurple"));
  QSet<QString> names;
  for (const auto& e : entries) names.insert(e.name);
  // A set drops duplicates, so 36 names left from 36 entries means no name occurs twice.
  QCOMPARE(names.size(), 36);
  QVERIFY(!resolvePaletteColor(u"Background", false));  // names are exact
  // The PIN box multiplies a further 0.2 into the dark glass tint: white at 2 %.
  QColor tint = *resolvePaletteColor(u"glassTintActive", true);
  QVERIFY(qAbs(tint.alphaF() * 0.2 - 0.02) < 0.001);
  // The flag selects the second colour when true and the first when false, so swapped arguments
  // would show in one of these two lines.
  QCOMPARE(resolveAdaptive(Qt::red, Qt::blue, true), QColor(Qt::blue));
  QCOMPARE(resolveAdaptive(Qt::red, Qt::blue, false), QColor(Qt::red));
}

namespace {

// The grey level a colour shows over an opaque background.
double over(const QColor& fill, const QColor& background) {
  // Ordinary alpha blending on a scale of 0 to 255: black at alpha 0.5 over white gives 0.5 × 0 +
  // 0.5 × 255 = 127.5. The background's own alpha is ignored, so it must be opaque. Lightness is
  // the mean of the largest and smallest channel, which is exact for greys.
  return fill.alphaF() * fill.lightnessF() * 255 + (1 - fill.alphaF()) * background.lightnessF() * 255;
}

}  // namespace

void DesignTablesTest::glassStandInsReadOnTheirBackground() {
  // What a box "on glass" draws with the palette's own fills is lost on a
  // plain background; the stand-ins keep a clear step, the active one more.
  for (bool dark : {false, true}) {
    const QColor background = *resolvePaletteColor(u"background", dark);
    // Blending the opaque background over itself returns its own grey, 255 in the light theme and
    // 24 in the dark one; the steps below are measured from it.
    const double base = over(background, background);
    const double paletteFill = over(withOpacityForTest(*resolvePaletteColor(u"surface", dark), 0.6), background);
    const double field = over(*resolvePaletteColor(u"glassField", dark), background);
    const double active = over(*resolvePaletteColor(u"glassFieldActive", dark), background);
    // Light: #F7F7F8 at 0.6 over white gives 0.6 × 247.5 + 0.4 × 255 = 250.5, a step of 4.5. Dark:
    // 0.6 × 28 + 0.4 × 24 = 26.4, a step of 2.4. Changing surface or background in the palette can
    // break this limit.
    QVERIFY2(qAbs(paletteFill - base) <= 5, "the palette's own fill is the invisible one");
    QVERIFY2(qAbs(field - base) >= 14, qPrintable(QString::number(field - base)));
    // Distances are absolute because a fill may be darker or lighter than its background. If the
    // field is 14 levels away, the active one has to be at least 24 away.
    QVERIFY2(qAbs(active - base) >= qAbs(field - base) + 10, qPrintable(QString::number(active - field)));
  }
  QCOMPARE(paletteEntries().size(), size_t(36));  // the stand-ins are no palette entries
}

void DesignTablesTest::logoRoundingAndShadow() {
  QImage square(QSize(56, 56), QImage::Format_ARGB32_Premultiplied);
  square.fill(QColor(200, 40, 40));
  // Alpha 102 is 0.4 of full opacity and the most the shadow can reach; the check further down
  // that the blurred edge stays under 102 relies on it.
  const DropShadow shadow{QColor(0, 0, 0, 102), 16, QPointF(0, 6)};
  const int margin = shadowMargin(shadow);
  QCOMPARE(margin, 30);  // 1.5 × 16 for the blur, 6 for the offset
  const QImage out = zorva::design::roundedImageWithShadow(square, QSizeF(56, 56), 13, shadow, 1.0);
  // The margin is added on all four sides, so 56 becomes 56 + 2 × 30 = 116 in both directions.
  QCOMPARE(out.size(), QSize(56 + 2 * margin, 56 + 2 * margin));
  // Takes coordinates within the picture and shifts them past the margin; samples of the shadow
  // outside the picture add the margin themselves.
  auto at = [&](int x, int y) { return out.pixelColor(margin + x, margin + y); };
  QCOMPARE(at(28, 28), QColor(200, 40, 40));        // the picture itself
  // The centre of pixel (0, 0) is about 17.7 from (13, 13), the centre of the corner's arc, so it
  // lies outside the radius of 13. The picture's red of 200 would fail the limit of 100, the black
  // shadow passes.
  QCOMPARE(at(0, 0).red() < 100, true);             // the corner is cut off (only shadow there)
  QCOMPARE(at(28, 0), QColor(200, 40, 40));         // the straight edge is kept
  // The shadow falls below more than above, fades out, and is black.
  const int below = out.pixelColor(margin + 28, margin + 56 + 4).alpha();
  // Both samples lie 4 pixels outside the picture. The shadow's shape is moved down by 6, so
  // before blurring the lower sample is 2 pixels inside it and the upper one 10 pixels outside,
  // hence the clear difference.
  const int above = out.pixelColor(margin + 28, margin - 4).alpha();
  QVERIFY2(below > above + 10, qPrintable(QStringLiteral("%1 %2").arg(below).arg(above)));
  QVERIFY(below < 102);
  // The last row has to be fully transparent: any alpha left there would mean the margin is too
  // small and cuts the shadow off with a visible edge.
  QCOMPARE(out.pixelColor(margin + 28, out.height() - 1).alpha(), 0);
  QCOMPARE(out.pixelColor(margin + 28, margin + 56 + 4).red(), 0);
  // Twice the pixels on a high-density screen, the same picture.
  const QImage sharp = zorva::design::roundedImageWithShadow(square, QSizeF(56, 56), 13, shadow, 2.0);
  // At a scale of 2 the image has 232 × 232 pixels. The device pixel ratio of 2 makes Qt still
  // draw it at 116 × 116.
  QCOMPARE(sharp.size(), out.size() * 2);
  QCOMPARE(sharp.devicePixelRatio(), 2.0);
}

void DesignTablesTest::iconRawValues() {
  const auto& all = allIconNames();
  QCOMPARE(all.size(), size_t(100));
  // The first and last members pin the ends of the list; the loop below checks the members between
  // them by round trip rather than by position.
  QCOMPARE(rawValue(all.front()), QStringLiteral("AddMember"));
  QCOMPARE(rawValue(all.back()), QStringLiteral("XCrossed"));
  // delete is a reserved word in C++, so the member has to be called something else, while its raw
  // value stays "Delete".
  QCOMPARE(rawValue(ZorvaIconName::deleteIcon), QStringLiteral("Delete"));
  QCOMPARE(rawValue(ZorvaIconName::checkCircleFilled), QStringLiteral("CheckCircleFilled"));
  QSet<QString> raws;
  for (auto name : all) {
    const QString raw = rawValue(name);
    QVERIFY2(raw.at(0).isUpper(), qPrintable(raw));
    raws.insert(raw);
    // Going from member to raw value and back must end at the same member. Two members sharing a
    // raw value would fail here for at least one of them.
    QCOMPARE(iconNameFromRawValue(raw), std::optional<ZorvaIconName>(name));
  }
  QCOMPARE(raws.size(), 100);
}

void DesignTablesTest::iconLookupIsCaseSensitive() {
  QCOMPARE(iconNameFromRawValue("AddMember"), std::optional<ZorvaIconName>(ZorvaIconName::addMember));
  // This is the C++ member's spelling, not its raw value: only the exact raw value with its
  // capital is accepted.
  QVERIFY(!iconNameFromRawValue("addMember"));
  QVERIFY(!iconNameFromRawValue("addmember"));
  QVERIFY(!iconNameFromRawValue(""));
  // A raw value is not a symbol name.
  QVERIFY(!iconNameFromSFSymbol("Book"));
  // Symbol names and raw values are separate sets of names that differ here only in case: "book"
  // is the symbol, "Book" the raw value, and neither lookup accepts the other's spelling.
  QCOMPARE(iconNameFromSFSymbol("book"), std::optional<ZorvaIconName>(ZorvaIconName::book));
}

void DesignTablesTest::symbolMapping_data() {
  QTest::addColumn<QString>("symbol");
  QTest::addColumn<QString>("raw");  // empty: no member
  // Several symbols may share one member: "arrow.up", "arrow.up.circle" and "arrow.up.circle.fill"
  // all give ArrowUp. The mapping therefore cannot be turned round to find a symbol from a member.
  const char* table[][2] = {
      {"archivebox", "Archive"}, {"arrow.down", "ArrowDown"}, {"arrow.left", "ArrowLeft"},
      {"arrow.right", "ArrowRight"}, {"arrow.up", "ArrowUp"}, {"arrow.up.circle", "ArrowUp"},
      {"arrow.up.circle.fill", "ArrowUp"}, {"arrow.up.right", "ArrowUpRight"}, {"bell", "Bell"},
      {"bell.fill", "Bell"}, {"bolt", "Bolt"}, {"bolt.fill", "Bolt"}, {"book", "Book"},
      {"brain.head.profile", "Brain"}, {"camera", "Camera"}, {"camera.fill", "Camera"}, {"message", "Chat"},
      {"message.fill", "Chat"}, {"checkmark", "Check"}, {"checkmark.circle.fill", "CheckCircleFilled"},
      {"chevron.down", "ChevronDown"}, {"chevron.left", "ChevronLeft"}, {"chevron.right", "ChevronRight"},
      {"chevron.up", "ChevronUp"}, {"safari", "Compass"}, {"doc.on.doc", "Copy"}, {"creditcard.fill", "CreditCard"},
      {"doc.text", "DocumentText"}, {"doc.text.fill", "DocumentText"}, {"ellipsis.circle", "DotsHorizontalCircle"},
      {"square.and.pencil", "Edit"}, {"pencil.circle", "EditPencil"}, {"pencil", "EditPencil"},
      {"paintbrush.pointed", "EditPencil"}, {"eye", "Eye"}, {"eye.slash", "EyeOff"}, {"folder", "Folder"},
      {"folder.fill", "Folder"}, {"globe", "Globe"}, {"line.3.horizontal", "Hamburger"}, {"heart.fill", "HeartFilled"},
      {"house", "Home"}, {"house.fill", "Home"}, {"photo", "Image"}, {"photo.fill", "Image"},
      {"photo.on.rectangle", "Images"}, {"lightbulb", "Lightbulb"}, {"link", "Link"}, {"lock", "Lock"},
      {"lock.fill", "Lock"}, {"rectangle.portrait.and.arrow.right", "Logout"}, {"mic", "Mic"}, {"mic.fill", "Mic"},
      {"music.note", "Music"}, {"music.note.list", "Music"}, {"pause.fill", "Pause"}, {"play.fill", "Play"},
      {"play.circle", "PlayCircle"}, {"play.circle.fill", "PlayCircleFilled"}, {"plus", "Plus"},
      {"plus.circle.fill", "PlusCircleFilled"}, {"arrow.clockwise", "Refresh"}, {"magnifyingglass", "Search"},
      {"sparkle.magnifyingglass", "Search"}, {"gearshape", "SettingsCog"}, {"gearshape.fill", "SettingsCog"},
      {"square.and.arrow.up", "Share"}, {"sparkles", "Sparkles"}, {"star.fill", "StarFilled"}, {"stop.fill", "Stop"},
      {"trash", "Trash"}, {"trash.fill", "Trash"}, {"video.fill", "VideoFilled"},
      {"xmark.circle.fill", "XCircleFilled"}, {"xmark", "XCrossed"},
      // Unmapped names: no member (some have a stand-in drawing of their own).
      {"doc.fill", ""}, {"xmark.circle", ""}, {"paperplane.fill", ""}, {"Book", ""}, {"pin", ""}, {"", ""},
      {"XMARK", ""}, {"star", ""}, {"heart", ""}, {"video", ""}};
  // r[0][0] is the symbol's first character, which is the terminating zero for the empty symbol;
  // that row gets a readable name instead of a blank one.
  for (const auto& r : table) QTest::newRow(r[0][0] ? r[0] : "(empty)") << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

void DesignTablesTest::symbolMapping() {
  QFETCH(QString, symbol);
  QFETCH(QString, raw);
  const auto member = iconNameFromSFSymbol(symbol);
  if (raw.isEmpty()) {
    QVERIFY(!member);
  } else {
    QVERIFY(member);
    QCOMPARE(rawValue(*member), raw);
    // A mapped symbol has two ways to its drawing, directly or through its member, and both must
    // end at the same one.
    QCOMPARE(drawingForSymbol(symbol), std::optional<IconDrawing>(drawingFor(*member)));
  }
}

void DesignTablesTest::everyDrawingIsBundledAndRenders() {
  for (auto name : allIconNames()) {
    const IconDrawing d = drawingFor(name);
    QVERIFY2(hasBundledSvg(d), qPrintable(rawValue(name) + " -> " + d.svg));
  }
  for (const QString& symbol : standInSymbolNames()) {
    QVERIFY2(!iconNameFromSFSymbol(symbol), qPrintable(symbol + " is already a member's symbol"));
    const auto d = drawingForSymbol(symbol);
    QVERIFY(d);
    QVERIFY2(hasBundledSvg(*d), qPrintable(symbol + " -> " + d->svg));
  }
  QVERIFY(!drawingForSymbol("no.such.symbol"));
}

void DesignTablesTest::iconTint() {
  // Rendered in the tint only: every painted pixel has the tint's colour.
  const QImage img = renderIcon(drawingFor(ZorvaIconName::starFilled), QSize(48, 48), QColor(0xEF, 0x44, 0x44));
  QCOMPARE(img.size(), QSize(48, 48));
  int painted = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // Only fully opaque pixels are compared. Smoothed edges are partly transparent, and their
      // colour loses precision when it is recovered from premultiplied values.
      if (c.alpha() == 255) {
        ++painted;
        QVERIFY(qAbs(c.red() - 0xEF) <= 1 && qAbs(c.green() - 0x44) <= 1 && qAbs(c.blue() - 0x44) <= 1);
      }
    }
  QVERIFY(painted > 200);  // filled, not just an outline
  QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
  // A half-transparent tint keeps its alpha.
  const QImage faint = renderIcon(drawingFor(ZorvaIconName::stop), QSize(24, 24), QColor(0, 0, 0, 128));
  // The centre of the 24-pixel icon lies well inside the filled shape, so its alpha is that of the
  // tint and not of a smoothed edge.
  QVERIFY(qAbs(faint.pixelColor(12, 12).alpha() - 128) <= 2);
  // A drawing with no bundled file gives a null image, which callers can test for, and not a blank
  // one of the requested size.
  QVERIFY(renderIcon({"no-such-icon", IconStyle::outline}, QSize(24, 24), Qt::black).isNull());
  // A filled circle with a mark: solid at the ring's inside, clear along the mark.
  const QImage knock = renderIcon(drawingFor(ZorvaIconName::xCircleFilled), QSize(48, 48), Qt::black);
  // The outlined twin is read at the same two points as the filled icon and must give the opposite
  // at both: 0 against 255 off the cross, 255 against 0 on it.
  const QImage ring = renderIcon(drawingFor(ZorvaIconName::xCircle), QSize(48, 48), Qt::black);
  QCOMPARE(knock.pixelColor(24, 14).alpha(), 255);  // inside the circle, off the cross
  QCOMPARE(ring.pixelColor(24, 14).alpha(), 0);
  QCOMPARE(knock.pixelColor(24, 24).alpha(), 0);  // the centre of the cross is cut out
  QCOMPARE(ring.pixelColor(24, 24).alpha(), 255);
}

// Every image the views name directly resolves to a bundled drawing that
// renders: template images in the tint only, the providers' own marks in
// colours of their own; an unknown name has nothing (the view draws nothing).
void DesignTablesTest::namedAssetsResolve() {
  const QStringList names = namedAssetNames();
  // The whole list is compared, order included, so adding, removing or moving a name means
  // changing this line too.
  QCOMPARE(names, (QStringList{"FileCode", "Globe", "DocFileIcon", "FileDocument", "ChevronRight", "XCrossed",
                               "DotsHorizontal", "Sparkles", "OpenaiLogoBold", "claudeIcon", "geminiIcon"}));
  const QColor tint(0x20, 0x60, 0xE0);
  for (const QString& name : names) {
    const auto asset = namedAsset(name);
    QVERIFY2(asset && hasBundledSvg(asset->drawing), qPrintable(name));
    const QImage img = renderIcon(asset->drawing, QSize(64, 64), tint);
    int painted = 0, inTint = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        // Partly transparent edge pixels count neither as painted nor as tinted, for their colour
        // is not exact.
        if (c.alpha() < 255) continue;
        ++painted;
        // The comparison is a bool and adds 1 for a pixel within one level of the tint on all
        // three channels, otherwise 0.
        inTint += qAbs(c.red() - tint.red()) <= 1 && qAbs(c.green() - tint.green()) <= 1 && qAbs(c.blue() - tint.blue()) <= 1;
      }
    // Has to come before the comparison of the counts: with nothing painted, 0 == 0 would pass for
    // any tinted image.
    QVERIFY2(painted > 20, qPrintable(name));
    // Works in both directions: a tinted image must have no opaque pixel off the tint, and an
    // untinted one must have at least one.
    QCOMPARE(inTint == painted, asset->tinted);
  }
  // The artifact kinds' images are different drawings.
  QSet<QString> kinds;
  // The set holds the drawings' file names, so two kinds sharing a file would leave fewer than
  // four.
  for (const char* n : {"FileCode", "Globe", "DocFileIcon", "FileDocument"}) kinds.insert(namedAsset(n)->drawing.svg);
  QCOMPARE(kinds.size(), 4);
  QVERIFY(!namedAsset("fileCode"));
  QVERIFY(!namedAsset(""));
  QVERIFY(QFile::exists(QStringLiteral(":/zorva/icons/LICENSE")));
}

void DesignTablesTest::initials_data() {
  QTest::addColumn<QVariant>("name");
  QTest::addColumn<QVariant>("email");
  QTest::addColumn<QString>("expected");
  // An invalid QVariant stands for a value that is absent. QVariant("") is present but empty, and
  // the rows below use both.
  const QVariant none;
  QTest::newRow("two words") << QVariant("ivan petrov") << none << "IP";
  // From two words up, the first character of each of the first two words is taken; later words
  // are ignored.
  QTest::newRow("three words") << QVariant("anna maria lopez") << none << "AM";
  QTest::newRow("cyrillic") << QVariant("иван петров") << none << "ИП";
  QTest::newRow("cyrillic one word") << QVariant("ёжик") << none << "ЁЖ";
  QTest::newRow("one word") << QVariant("zorva") << none << "ZO";
  QTest::newRow("one letter") << QVariant("z") << none << "Z";
  // Only one word is found, so the first two characters of the name are used as they stand. The
  // leading space is not trimmed and takes the first place.
  QTest::newRow("leading space") << QVariant(" anna") << none << " A";
  QTest::newRow("only spaces") << QVariant("   ") << none << "  ";
  // The empty piece between the two spaces does not count as a word, or the second initial would
  // be missing.
  QTest::newRow("double space") << QVariant("ivan  petrov") << none << "IP";
  // The emoji is three code points joined into one visible character, and it is kept whole as a
  // single initial.
  QTest::newRow("emoji name") << QVariant("👩‍💻 dev") << none << "👩‍💻D";
  QTest::newRow("combining mark") << QVariant("e\u0301mile zola") << none << "E\u0301Z";
  QTest::newRow("email") << none << QVariant("anna@example.com") << "AN";
  QTest::newRow("cyrillic email") << none << QVariant("юля@почта.рф") << "ЮЛ";
  // With nothing before the at sign, the part after it supplies the letters. The row with only at
  // signs has no such part either and falls back to the raw text.
  QTest::newRow("email without local part") << none << QVariant("@example.com") << "EX";
  QTest::newRow("email of one char") << none << QVariant("a@b.c") << "A";
  QTest::newRow("only at signs") << none << QVariant("@@") << "@@";
  // An empty name counts as no name and gives way to the email; with no email either, the result
  // is "U".
  QTest::newRow("empty name uses email") << QVariant("") << QVariant("bob@x.y") << "BO";
  QTest::newRow("nothing") << QVariant("") << none << "U";
  QTest::newRow("nothing at all") << none << none << "U";
}

void DesignTablesTest::initials() {
  QFETCH(QVariant, name);
  QFETCH(QVariant, email);
  QFETCH(QString, expected);
  // Turns an invalid QVariant into nullopt and keeps an empty string as a value, so avatarInitials
  // sees absent and empty as different inputs.
  auto opt = [](const QVariant& v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
  QCOMPARE(avatarInitials(opt(name), opt(email)), expected);
}

void DesignTablesTest::truncation_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("expected");
  QTest::newRow("digits") << "123456" << 4 << "1234";
  QTest::newRow("shorter") << "12" << 4 << "12";
  // Truncation only shortens and does not filter, so letters pass through just as digits do.
  QTest::newRow("letters accepted") << "ab" << 4 << "ab";
  QTest::newRow("zero") << "123" << 0 << "";
  QTest::newRow("cyrillic") << "кодик" << 4 << "коди";
  // The family is five code points and eight UTF-16 units but one visible character. A limit of 2
  // therefore keeps it and the digit 1, where cutting by units would split it.
  QTest::newRow("emoji cluster kept whole") << "👨‍👩‍👧1234" << 2 << "👨‍👩‍👧1";
  // A flag is a pair of regional indicator letters, so four of them in a row are two characters,
  // and a limit of 1 keeps the first pair.
  QTest::newRow("flag") << "🇷🇺🇷🇺" << 1 << "🇷🇺";
  QTest::newRow("combining") << "e\u0301e\u0301e\u0301" << 2 << "e\u0301e\u0301";
  QTest::newRow("empty") << "" << 4 << "";
}

void DesignTablesTest::truncation() {
  QFETCH(QString, text);
  QFETCH(int, count);
  QFETCH(QString, expected);
  QCOMPARE(truncateGraphemes(text, count), expected);
  // Counts the result again in visible characters, the unit of the limit. qMax puts the bound at 0
  // should a row ever pass a negative count.
  QVERIFY(graphemes(truncateGraphemes(text, count)).size() <= qMax(count, 0));
}

void DesignTablesTest::imageEncoding() {
  // A null image has nothing to encode, so both encoders return no value instead of an empty byte
  // array.
  QVERIFY(!jpegData(QImage(), 0.8));
  QVERIFY(!pngData(QImage()));

  QImage img(32, 16, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so it is filled first. The loop then paints x from 0 to
  // 15 red, which leaves the right half transparent for the samples at x = 20 and x = 24.
  img.fill(QColor(0, 0, 0, 0));
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) img.setPixelColor(x, y, QColor(200, 30, 30));

  const auto png = pngData(img);
  QVERIFY(png && png->startsWith("\x89PNG"));
  QImage back;
  QVERIFY(back.loadFromData(*png, "PNG"));
  QCOMPARE(back.size(), img.size());
  QCOMPARE(back.pixelColor(20, 5).alpha(), 0);  // PNG keeps transparency

  const auto low = jpegData(img, 0.1);
  const auto high = jpegData(img, 1.0);
  QVERIFY(low && high && low->startsWith("\xFF\xD8"));
  // Comparing sizes shows that the quality reaches the encoder; if it were ignored, both files
  // would be equally long.
  QVERIFY(low->size() < high->size());
  QImage jpg;
  // The sample below is read from the high-quality file, 8 pixels away from the red half, and its
  // limit of 240 instead of 255 leaves room for JPEG's loss.
  QVERIFY(jpg.loadFromData(*high, "JPEG"));
  // Transparent areas become white, not black.
  QVERIFY(jpg.pixelColor(24, 8).lightness() > 240);
  QVERIFY(jpegData(img, 7.0));  // out-of-range qualities are clamped
}

// Between them the rows give the rule: http and https need a host, mailto needs something after
// the colon, and the other schemes, or none at all, are refused.
void DesignTablesTest::linkOpener_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("https") << "https://example.com/docs?a=1" << true;
  QTest::newRow("http") << "http://example.com" << true;
  // QUrl turns the scheme into lower case when it parses, so this row behaves like the plain https
  // one.
  QTest::newRow("upper-case scheme") << "HTTPS://example.com" << true;
  QTest::newRow("mailto") << "mailto:support@example.com" << true;
  QTest::newRow("file") << "file:///etc/passwd" << false;
  QTest::newRow("javascript") << "javascript:alert(1)" << false;
  QTest::newRow("custom handler") << "zorvaapp://auth?code=1" << false;
  QTest::newRow("ssh") << "ssh://host" << false;
  QTest::newRow("no scheme") << "example.com" << false;
  // The third slash ends an empty host, so the rest is only a path and the link is refused
  // although its scheme is allowed.
  QTest::newRow("http without host") << "http:///etc/passwd" << false;
  QTest::newRow("empty mailto") << "mailto:" << false;
  QTest::newRow("mailto with only a body") << "mailto:?body=%D0%98%D1%82%D0%BE%D0%B3%0D%0A2" << true;
  QTest::newRow("empty") << "" << false;
}

void DesignTablesTest::linkOpener() {
  QFETCH(QString, url);
  QFETCH(bool, allowed);
  // Handlers are set for the refused schemes as well: if such a link got through, it would land in
  // the catcher and fail the count instead of reaching the desktop.
  UrlCatcher catcher;
  for (const char* scheme : {"http", "https", "mailto", "file", "javascript", "zorvaapp", "ssh"})
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "handle");
  zorva::test::LogCapture log;

  QCOMPARE(zorva::LinkOpener::isAllowed(QUrl(url)), allowed);
  // isAllowed only judges the link, while open acts on it; both must give the same answer, and the
  // catcher shows whether the link really went out.
  QCOMPARE(zorva::LinkOpener::open(QUrl(url)), allowed);
  QCOMPARE(catcher.urls.size(), allowed ? 1 : 0);
  if (!allowed) {
    // Exactly one line per refused link, so the isAllowed call above must not log anything itself.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().startsWith(QStringLiteral("⚠️ [LinkOpener] Refused to open a link with scheme ")));
    // Only the scheme is logged, never the rest of the address.
    QVERIFY(!log.lines().first().contains(QStringLiteral("passwd")));
    QVERIFY(!log.lines().first().contains(QStringLiteral("code=1")));
  }
  // URL handlers are registered for the whole process and this catcher is a local object, so they
  // are removed before it is destroyed and before the next row sets its own.
  for (const char* scheme : {"http", "https", "mailto", "file", "javascript", "zorvaapp", "ssh"})
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void DesignTablesTest::clipboardAndWindowClose() {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(QColor(10, 200, 30));
  ClipboardService::copyImage(img);
  // The image has one colour throughout, so any pixel would serve to show that the clipboard holds
  // this picture.
  QCOMPARE(QGuiApplication::clipboard()->image().pixelColor(3, 3), QColor(10, 200, 30));
  QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());  // the image is the only content

  QWindow window;
  window.resize(100, 100);
  window.show();
  int closes = 0;
  ModalWindowDelegate delegate;
  // The callback holds a reference to the local counter, so it must not run after this function
  // returns.
  delegate.onClose = [&] { ++closes; };
  delegate.attach(&window);
  // close() returns true only if the window accepted the closing, so the delegate watches the
  // event without blocking it. The counter is read straight afterwards, which means onClose has to
  // run during close() and not later from the event loop.
  QVERIFY(window.close());
  QCOMPARE(closes, 1);  // once per close
}

ZORVA_GUI_TEST_MAIN(DesignTablesTest)
#include "tst_design_tables.moc"
