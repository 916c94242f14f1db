// Zorva.Ui's one sheet, in a window of the app's minimum size: the keyboard
// stays inside it, goes back where it was on close, Escape closes it (unless
// the sheet answers Escape itself), it never outgrows the window, and a field
// that takes the focus is scrolled into view.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"
#include "platform/Appearance.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva::test;

namespace {

// A button under the sheet that has the focus before it opens, and a sheet
// with two fields, "Отмена" and one action; `sheetProps` go on the sheet.
QByteArray hostQml(int width, int height, const QString& sheetProps, int fieldCount = 2) {
  return QStringLiteral(R"(
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorva.Ui
ApplicationWindow {
    width: %1; height: %2; visible: true
    property alias sheet: sheet
    property int openerClicks: 0
    Button { objectName: "opener"; text: "Открыть"; focus: true; onClicked: { openerClicks++; sheet.open() } }
    Button { objectName: "other"; y: 40; text: "Другое" }
    ZorvaSheet {
        id: sheet
        objectName: "sheet"
        title: "Лист"
        cancelText: "Отмена"
        %3
        onOpened: field0.forceActiveFocus()
        TextField { id: field0; objectName: "field0"; Layout.fillWidth: true }
        Repeater {
            model: %4
            TextField { required property int index; objectName: "field" + (index + 1); Layout.fillWidth: true }
        }
        buttons: Button { objectName: "action"; text: "Готово" }
    }
}
)")
      .arg(width)
      .arg(height)
      .arg(sheetProps)
      .arg(fieldCount - 1)
      .toUtf8();
}

QString focusName(QQuickWindow* window) {
  QQuickItem* focused = window->activeFocusItem();
  while (focused && focused->objectName().isEmpty()) focused = focused->parentItem();
  return focused ? focused->objectName() : QStringLiteral("(nothing)");
}

}  // namespace

class UiSheetTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
  QObject* sheet_ = nullptr;

  // Shows the host window and clicks its opener, so the sheet opens with
  // the opener as the focus it gives back.
  bool openSheet(int width, int height, const QString& sheetProps = {}, int fieldCount = 2) {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    engine_->loadData(hostQml(width, height, sheetProps, fieldCount));
    if (engine_->rootObjects().isEmpty()) return false;
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    if (!window_ || !QTest::qWaitForWindowExposed(window_)) return false;
    window_->requestActivate();
    if (!QTest::qWaitFor([&] { return window_->isActive(); })) return false;
    sheet_ = window_->property("sheet").value<QObject*>();
    QQuickItem* opener = findInWindow(window_, QStringLiteral("opener"));
    if (!sheet_ || !opener) return false;
    opener->forceActiveFocus();
    QMetaObject::invokeMethod(sheet_, "open");
    return spinUntil([&] { return sheet_->property("opened").toBool() && focusName(window_) == QLatin1String("field0"); });
  }

 private Q_SLOTS:
  void initTestCase() { zorva::Appearance::shared().setForcedScheme(zorva::Appearance::Scheme::Light); }
  void cleanup() {
    engine_.reset();
    window_ = nullptr;
    sheet_ = nullptr;
  }

  // Tab and Shift+Tab go round the sheet's own controls and never reach
  // the window underneath.
  void tabStaysInside() {
    QVERIFY(openSheet(800, 600));
    const QStringList forward = {QStringLiteral("field1"), QStringLiteral("cancelButton"), QStringLiteral("action"),
                                 QStringLiteral("field0")};
    QStringList passed;
    for (int i = 0; i < forward.size(); ++i) {
      QTest::keyClick(window_, Qt::Key_Tab);
      passed << focusName(window_);
    }
    QCOMPARE(passed, forward);
    passed.clear();
    for (int i = 0; i < forward.size(); ++i) {
      QTest::keyClick(window_, Qt::Key_Backtab, Qt::ShiftModifier);
      passed << focusName(window_);
    }
    QCOMPARE(passed, (QStringList{QStringLiteral("action"), QStringLiteral("cancelButton"), QStringLiteral("field1"),
                                  QStringLiteral("field0")}));
  }

  // Escape, "Отмена" and close() all close it and give the focus back, also
  // when the screen underneath moved its own focus meanwhile.
  void closesAndGivesFocusBack_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << QStringLiteral("escape");
    QTest::newRow("cancel") << QStringLiteral("cancel");
    QTest::newRow("close") << QStringLiteral("close");
  }
  void closesAndGivesFocusBack() {
    QFETCH(QString, how);
    QVERIFY(openSheet(800, 600));
    findInWindow(window_, QStringLiteral("other"))->setFocus(true);
    QCOMPARE(focusName(window_), QStringLiteral("field0"));
    if (how == QLatin1String("escape")) QTest::keyClick(window_, Qt::Key_Escape);
    else if (how == QLatin1String("cancel")) click(findInWindow(window_, QStringLiteral("cancelButton")));
    else QMetaObject::invokeMethod(sheet_, "close");
    QVERIFY(spinUntil([&] { return !sheet_->property("visible").toBool(); }));
    QCOMPARE(focusName(window_), QStringLiteral("opener"));
  }

  // The window underneath takes no clicks while the sheet is up.
  void modal() {
    QVERIFY(openSheet(800, 600));
    const int before = window_->property("openerClicks").toInt();
    click(findInWindow(window_, QStringLiteral("opener")));
    QCOMPARE(window_->property("openerClicks").toInt(), before);
    QVERIFY(sheet_->property("opened").toBool());
  }

  // A sheet that must be answered keeps Escape to itself.
  void escapeCanBeTheSheets() {
    QVERIFY(openSheet(800, 600, QStringLiteral("escapeCloses: false")));
    QTest::keyClick(window_, Qt::Key_Escape);
    zorva::test::deliverQueued();  // a closing from the key would have begun by now
    QVERIFY(sheet_->property("opened").toBool());
  }

  // Never wider or taller than the window less its margin (12 a side); a
  // window of the app's minimum size still shows the whole sheet.
  void sizeClampedToWindow_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<QString>("props");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::newRow("fits") << 800 << 600 << QStringLiteral("preferredWidth: 480; preferredHeight: 420") << 480.0 << 420.0;
    QTest::newRow("too wide and tall at the minimum size")
        << 800 << 600 << QStringLiteral("preferredWidth: 1000; preferredHeight: 900") << 776.0 << 576.0;
    QTest::newRow("narrow window") << 400 << 300 << QStringLiteral("preferredWidth: 480; preferredHeight: 420") << 376.0
                                   << 276.0;
  }
  void sizeClampedToWindow() {
    QFETCH(int, windowWidth);
    QFETCH(int, windowHeight);
    QFETCH(QString, props);
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    QVERIFY(openSheet(windowWidth, windowHeight, props));
    QCOMPARE(sheet_->property("width").toReal(), width);
    QCOMPARE(sheet_->property("height").toReal(), height);
    // Centred, so the whole sheet is inside the window.
    QCOMPARE(sheet_->property("x").toReal(), (windowWidth - width) / 2);
  }

  // Without a preferred height it is as tall as its content, up to the window.
  void heightFollowsContent() {
    QVERIFY(openSheet(800, 600));
    const qreal shortSheet = sheet_->property("height").toReal();
    QVERIFY2(shortSheet > 100 && shortSheet < 400, qPrintable(QString::number(shortSheet)));
    cleanup();
    QVERIFY(openSheet(800, 600, {}, 30));
    QCOMPARE(sheet_->property("height").toReal(), 576.0);
  }

  // Tab into a field below the fold scrolls it into view, Shift+Tab back up.
  void focusedFieldScrolledIntoView() {
    QVERIFY(openSheet(800, 600, QStringLiteral("preferredHeight: 300"), 12));
    auto* scroll = qobject_cast<QQuickItem*>(findInWindow(window_, QStringLiteral("sheetScroll")));
    QVERIFY(scroll);
    QCOMPARE(scroll->property("contentY").toReal(), 0.0);
    auto inView = [&](QQuickItem* item) {
      const QPointF inScroll = item->mapToItem(scroll, QPointF(0, 0));
      return inScroll.y() >= 0 && inScroll.y() + item->height() <= scroll->height();
    };
    QQuickItem* first = findInWindow(window_, QStringLiteral("field0"));
    QQuickItem* last = findInWindow(window_, QStringLiteral("field11"));
    QVERIFY(first && last);
    QVERIFY(!inView(last));
    last->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(spinUntil([&] { return inView(last); }));
    QVERIFY(!inView(first));
    first->forceActiveFocus(Qt::BacktabFocusReason);
    QVERIFY(spinUntil([&] { return inView(first); }));
  }
};

ZORVA_GUI_TEST_MAIN(UiSheetTest)
#include "tst_ui_sheet.moc"
