// The tours as a person meets them: the sheet over a window, walked by the
// buttons, the rail and the keys, each step's picture and bullet cards, the
// three ends with the flag stored, and the page at the window's minimum size.
// Every step of both tours is photographed in light and dark.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "platform/Appearance.h"
#include "platform/UserDefaults.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_OnboardingPlugin)

using namespace zorva;
using namespace zorva::test;

namespace {

// A window with a button under the sheet and the tour presented while `kind`
// is set, as the main window does; `ends` records how the tour ended.
const char* kHost = R"(
import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.Onboarding
ApplicationWindow {
    id: host
    property var controller: null
    property string kind: ""
    // The tour due after this one, when both were asked for.
    property string next: ""
    property var ends: []
    width: 1100; height: 760; visible: true
    Button { objectName: "opener"; text: "Под листом"; focus: true }
    Loader {
        objectName: "tourLoader"
        active: host.kind !== ""
        sourceComponent: OnboardingTourSheet {
            kind: host.kind
            onFinished: (run) => { host.ends = host.ends.concat([run]); host.kind = host.next; host.next = "" }
        }
    }
}
)";

QStringList visibleSurfaces(QQuickItem* visual) {
  QStringList out;
  for (const char* name : {"appSurface", "chatSurface", "controlSurface", "mediaSurface", "agentSurface",
                           "foldersSurface", "workflowSurface"})
    if (QQuickItem* s = findItem(visual, QString::fromLatin1(name)); s && s->isVisible()) out << QString::fromLatin1(name);
  return out;
}

// Every symbol the item and its children draw has a drawing of the icon set.
QStringList missingSymbols(QQuickItem* item) {
  QStringList out;
  const QVariant name = item->property("systemName");
  if (name.isValid() && !name.toString().isEmpty() && !item->property("hasDrawing").toBool()) out << name.toString();
  for (QQuickItem* child : item->childItems()) out << missingSymbols(child);
  return out;
}

}  // namespace

class OnboardingViewsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;

  QObject* sheet() const {
    auto* loader = findInWindow(window_, QStringLiteral("tourLoader"));
    return loader ? loader->property("item").value<QObject*>() : nullptr;
  }
  QObject* guide() const { return sheet() ? sheet()->property("guide").value<QObject*>() : nullptr; }
  QQuickItem* item(const QString& name) const { return findInWindow(window_, name); }
  QString textOf(const QString& name) const { return item(name) ? item(name)->property("text").toString() : QString(); }

  bool present(const QString& kind) {
    window_->setProperty("kind", kind);
    return QTest::qWaitFor([&] { return sheet() && sheet()->property("opened").toBool(); });
  }
  void press(Qt::Key key) { QTest::keyClick(window_, key); }

 private Q_SLOTS:
  void initTestCase() {
    test::isolateUserFolders();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(engine_.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
      for (const QQmlError& e : errors) qWarning("%s", qPrintable(e.toString()));
    });
    window_ = showHostWindow(*engine_, nullptr, kHost);
    QVERIFY(window_);
  }
  void cleanupTestCase() { engine_.reset(); }
  void init() {
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    UserDefaults::standard().remove(QStringLiteral("hasSeenAppOnboarding"));
    UserDefaults::standard().remove(QStringLiteral("hasSeenAgentOnboarding"));
    window_->setProperty("kind", QString());
    window_->setProperty("ends", QVariantList());
    window_->resize(1100, 760);
  }

  // Walking the application tour by its button: each step's texts, picture,
  // cards and buttons, then the end with the primary action.
  void walkingTheAppTour() {
    QVERIFY(present(QStringLiteral("app")));
    const QStringList surfaces{"appSurface", "chatSurface", "controlSurface", "mediaSurface", "agentSurface"};
    const QStringList eyebrows{"ZORVA AI", "ЧАТ", "ГОЛОС", "МЕДИА", "АГЕНТ"};
    QCOMPARE(textOf(QStringLiteral("tourName")), QStringLiteral("Zorva AI"));
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("%1 из 5").arg(i + 1));
      QCOMPARE(textOf(QStringLiteral("stepEyebrow")), eyebrows[i]);
      QCOMPARE(visibleSurfaces(item(QStringLiteral("onboardingVisual"))), QStringList{surfaces[i]});
      QCOMPARE(missingSymbols(item(QStringLiteral("onboardingGuideView"))), QStringList());
      QCOMPARE(item(QStringLiteral("backButton"))->isVisible(), i > 0);
      QCOMPARE(textOf(QStringLiteral("primaryLabel")), i < 4 ? QStringLiteral("Далее") : QStringLiteral("Начать чат"));
      QCOMPARE(item(QStringLiteral("primaryIcon"))->property("systemName").toString(),
               i < 4 ? QStringLiteral("arrow.right") : QStringLiteral("checkmark"));
      // The three bullet cards share the column.
      QQuickItem* bullets = item(QStringLiteral("bullets"));
      QList<QQuickItem*> cards;
      for (QQuickItem* c : bullets->childItems())
        if (c->property("title").isValid() && c->isVisible()) cards << c;
      QCOMPARE(cards.size(), 3);
      QVERIFY(qAbs(cards[0]->width() - cards[2]->width()) < 1);
      QCOMPARE(cards[0]->height(), 112.0);
      click(item(QStringLiteral("primaryButton")));
    }
    QVERIFY(QTest::qWaitFor([&] { return !sheet(); }));
    QCOMPARE(window_->property("ends").toList(), QVariantList{true});
    QCOMPARE(UserDefaults::standard().boolean(QStringLiteral("hasSeenAppOnboarding")), std::optional(true));
    QVERIFY(!UserDefaults::standard().contains(QStringLiteral("hasSeenAgentOnboarding")));
  }

  void railAndTheOtherEnds_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("close button") << "closeButton";
    QTest::newRow("skip") << "skipButton";
  }
  void railAndTheOtherEnds() {
    QFETCH(QString, end);
    QVERIFY(present(QStringLiteral("agent")));
    QCOMPARE(textOf(QStringLiteral("tourName")), QStringLiteral("Zorva Agent"));
    click(item(QStringLiteral("railRow2")));
    QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("3 из 3"));
    QCOMPARE(textOf(QStringLiteral("primaryLabel")), QStringLiteral("Понятно"));
    QCOMPARE(visibleSurfaces(item(QStringLiteral("onboardingVisual"))), QStringList{"workflowSurface"});
    QCOMPARE(item(QStringLiteral("railRow2"))->property("fill").toString(), QStringLiteral("current"));
    click(item(QStringLiteral("railRow1")));
    QCOMPARE(visibleSurfaces(item(QStringLiteral("onboardingVisual"))), QStringList{"foldersSurface"});
    // The pointer over another row lightens it; the current one keeps its own fill.
    QQuickItem* first = item(QStringLiteral("railRow0"));
    QTest::mouseMove(window_, first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());
    QVERIFY(QTest::qWaitFor([&] { return first->property("fill").toString() == QLatin1String("hovered"); }));
    QCOMPARE(item(QStringLiteral("railRow1"))->property("fill").toString(), QStringLiteral("current"));
    click(item(end));
    QVERIFY(QTest::qWaitFor([&] { return !sheet(); }));
    QCOMPARE(window_->property("ends").toList(), QVariantList{false});
    QCOMPARE(UserDefaults::standard().boolean(QStringLiteral("hasSeenAgentOnboarding")), std::optional(true));
    QVERIFY(!UserDefaults::standard().contains(QStringLiteral("hasSeenAppOnboarding")));
    // The focus is back where it was before the sheet.
    QVERIFY(QTest::qWaitFor([&] { return window_->activeFocusItem() && window_->activeFocusItem()->objectName() == "opener"; }));
  }

  void keyboard() {
    QVERIFY(present(QStringLiteral("app")));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("3 из 5"));
    press(Qt::Key_Left);
    QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("2 из 5"));
    press(Qt::Key_Return);
    QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("3 из 5"));
    // Tab goes round the sheet's buttons in reading order, each with its ring.
    const QStringList walk = tabWalk(window_, 9);
    QCOMPARE(walk, (QStringList{"closeButton", "railRow0", "railRow1", "railRow2", "railRow3", "railRow4", "skipButton",
                                "backButton", "primaryButton"}));
    QVERIFY(saveScreenshot(window_, (test::screenshotDir() + QStringLiteral("/onboarding")), QStringLiteral("keyboard-primary-ring")));
    // Return stays the primary button whatever has the focus; Space presses the focused one.
    QTest::keyClick(window_, Qt::Key_Tab);  // round to the close button
    QTest::keyClick(window_, Qt::Key_Tab);  // the first rail row
    QVERIFY(saveScreenshot(window_, (test::screenshotDir() + QStringLiteral("/onboarding")), QStringLiteral("keyboard-rail-ring")));
    press(Qt::Key_Return);
    QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("4 из 5"));
    press(Qt::Key_Space);
    QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("1 из 5"));
    // The arrows stop at the ends; Return on the last step ends the tour with the primary action.
    press(Qt::Key_Left);
    QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("1 из 5"));
    for (int i = 0; i < 6; ++i) press(Qt::Key_Right);
    QCOMPARE(textOf(QStringLiteral("stepCounter")), QStringLiteral("5 из 5"));
    QVERIFY(sheet());
    press(Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !sheet(); }));
    QCOMPARE(window_->property("ends").toList(), QVariantList{true});

    // Escape is the close button: the tour ends without its primary action.
    QVERIFY(present(QStringLiteral("agent")));
    press(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return !sheet(); }));
    QCOMPARE(window_->property("ends").toList(), (QVariantList{true, false}));
    QCOMPARE(UserDefaults::standard().boolean(QStringLiteral("hasSeenAgentOnboarding")), std::optional(true));
  }

  // Both tours asked for: the second follows the first in the same sheet.
  void secondTourFollows() {
    window_->setProperty("next", QStringLiteral("agent"));
    QVERIFY(present(QStringLiteral("app")));
    press(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return textOf(QStringLiteral("stepCounter")) == QStringLiteral("1 из 3"); }));
    QVERIFY(QTest::qWaitFor([&] { return sheet() && sheet()->property("opened").toBool(); }));
    QCOMPARE(textOf(QStringLiteral("tourName")), QStringLiteral("Zorva Agent"));
    press(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return !sheet(); }));
    QCOMPARE(window_->property("ends").toList(), (QVariantList{false, false}));
  }

  // A presenter that takes the tour away ends nothing: no flag, no action.
  void withdrawnTourStoresNothing() {
    QVERIFY(present(QStringLiteral("app")));
    window_->setProperty("kind", QString());
    QVERIFY(QTest::qWaitFor([&] { return !sheet(); }));
    QVERIFY(window_->property("ends").toList().isEmpty());
    QVERIFY(!UserDefaults::standard().contains(QStringLiteral("hasSeenAppOnboarding")));
  }

  // At the main window's minimum size the sheet fits the window and the page
  // is drawn whole: its bottom bar is in the sheet when the keyboard gets there.
  void minimumWindowSize() {
    window_->resize(800, 600);
    QVERIFY(QTest::qWaitFor([&] { return window_->contentItem()->size() == QSizeF(800, 600); }));
    QVERIFY(present(QStringLiteral("app")));
    auto* sheetItem = qobject_cast<QQuickItem*>(sheet()->property("contentItem").value<QObject*>());
    QVERIFY(sheetItem);
    QVERIFY2(sheet()->property("width").toReal() <= 800 && sheet()->property("height").toReal() <= 600,
             qPrintable(QStringLiteral("%1×%2 room %3×%4 window %5×%6").arg(sheet()->property("width").toReal()).arg(sheet()->property("height").toReal()).arg(sheet()->property("roomWidth").toReal()).arg(sheet()->property("roomHeight").toReal()).arg(window_->contentItem()->width()).arg(window_->contentItem()->height())));
    QQuickItem* primaryButton = item(QStringLiteral("primaryButton"));
    // Close, five rail rows, "Пропустить", then the primary button (no back button on the first step).
    for (int i = 0; i < 8; ++i) QTest::keyClick(window_, Qt::Key_Tab);
    QCOMPARE(window_->activeFocusItem(), primaryButton);
    const QPointF bottom = primaryButton->mapToItem(sheetItem, QPointF(0, primaryButton->height()));
    QVERIFY2(bottom.y() <= sheetItem->height() + 0.5, qPrintable(QString::number(bottom.y())));
    sheet()->property("guide").value<QObject*>()->metaObject()->invokeMethod(guide(), "close");
    QVERIFY(QTest::qWaitFor([&] { return !sheet(); }));
  }

  // Every step of both tours, light and dark, at the full size and the
  // window's minimum size, for a person to look at.
  void screenshots() {
    const QString folder = (test::screenshotDir() + QStringLiteral("/onboarding"));
    for (const QString& kind : {QStringLiteral("app"), QStringLiteral("agent")}) {
      for (const QString& scheme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        for (const QSize size : {QSize(1100, 760), QSize(800, 600)}) {
          Appearance::shared().setForcedScheme(scheme == QLatin1String("dark") ? Appearance::Scheme::Dark
                                                                              : Appearance::Scheme::Light);
          window_->resize(size);
          QVERIFY(QTest::qWaitFor([&] { return window_->contentItem()->size() == QSizeF(size); }));
          QVERIFY(present(kind));
          const int count = guide()->property("stepCount").toInt();
          for (int i = 0; i < count; ++i) {
            QMetaObject::invokeMethod(guide(), "select", Q_ARG(int, i));
            // The progress capsules settle: the current one long, the others short.
            QVERIFY(zorva::test::spinUntil([&] {
              QQuickItem* progress = findItem(window_->contentItem(), QStringLiteral("progress"));
              if (!progress) return false;
              int at = 0;
              for (QQuickItem* capsule : progress->childItems()) {
                if (!capsule->inherits("QQuickRectangle")) continue;
                if (capsule->width() != (at++ == i ? 30.0 : 7.0)) return false;
              }
              return at == count;
            }));
            const QString name =
                QStringLiteral("%1-%2-%3-step%4").arg(kind, scheme, size.width() < 1000 ? "min" : "full").arg(i + 1);
            QVERIFY(saveScreenshot(window_, folder, name));
          }
          window_->setProperty("kind", QString());
          QVERIFY(QTest::qWaitFor([&] { return !sheet(); }));
        }
      }
    }
  }
};

ZORVA_QUICK_TEST_MAIN(OnboardingViewsTest)
#include "tst_onboarding_views.moc"
