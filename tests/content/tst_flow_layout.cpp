// Where a flow puts its children: left to right, wrapping like words, with
// the spacing between neighbours and between lines, and the size it reports.
#include "FlowLayout.h"

#include <QTest>

using zorva::ui::arrangeFlow;
using zorva::ui::unlimitedFlowWidth;

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

// Checks arrangeFlow as plain arithmetic: each data row gives child sizes, a width limit and a
// spacing, and the test compares the positions and total size that come back. Expected widths
// include one spacing after the last child of a line, while heights have none below the last line.
class FlowLayoutTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Numbers are wrapped in qreal because a streamed value must have exactly its column's type; a
  // bare 300 would be an int.
  void arrange_data() {
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<qreal>("maxWidth");
    QTest::addColumn<qreal>("spacing");
    QTest::addColumn<Points>("positions");
    QTest::addColumn<QSizeF>("size");

    QTest::newRow("no children") << Sizes{} << qreal(300) << qreal(4) << Points{} << QSizeF(0, 0);
    // Two children take 100 + 4 + 100 = 204; a third would end at 308, past 250, so it starts at
    // 30 + 4 = 34.
    QTest::newRow("third child wraps") << Sizes{{100, 20}, {100, 30}, {100, 10}} << qreal(250) << qreal(4)
                                       << Points{{0, 0}, {104, 0}, {0, 34}} << QSizeF(208, 44);
    // The fit test leaves the trailing spacing out: 100 + 4 + 146 = 250 stays on the line, though
    // the reported width is 254.
    QTest::newRow("exactly fits, no trailing spacing counted")
        << Sizes{{100, 20}, {146, 20}} << qreal(250) << qreal(4) << Points{{0, 0}, {104, 0}} << QSizeF(254, 20);
    QTest::newRow("one pixel over wraps") << Sizes{{100, 20}, {147, 20}} << qreal(250) << qreal(4)
                                          << Points{{0, 0}, {0, 24}} << QSizeF(151, 44);
    QTest::newRow("wider than the flow stays on its line")
        << Sizes{{400, 20}} << qreal(250) << qreal(4) << Points{{0, 0}} << QSizeF(404, 20);
    // The last child wraps too, at 14 + 20 + 4 = 38.
    QTest::newRow("wide child after another starts a line and overflows")
        << Sizes{{50, 10}, {400, 20}, {10, 10}} << qreal(250) << qreal(4) << Points{{0, 0}, {0, 14}, {0, 38}}
        << QSizeF(404, 48);
    QTest::newRow("no width: one line") << Sizes{{300, 20}, {300, 40}, {300, 10}} << unlimitedFlowWidth << qreal(4)
                                        << Points{{0, 0}, {304, 0}, {608, 0}} << QSizeF(912, 40);
    QTest::newRow("line height is the tallest of the line")
        << Sizes{{60, 24}, {60, 40}, {60, 24}, {60, 10}} << qreal(130) << qreal(6)
        << Points{{0, 0}, {66, 0}, {0, 46}, {66, 46}} << QSizeF(132, 70);
    QTest::newRow("zero spacing") << Sizes{{50, 10}, {50, 10}, {50, 10}} << qreal(100) << qreal(0)
                                  << Points{{0, 0}, {50, 0}, {0, 10}} << QSizeF(100, 20);
    // The empty child's spacing still moves its neighbour to x = 4.
    QTest::newRow("zero-width child still takes a slot")
        << Sizes{{0, 0}, {10, 10}} << qreal(100) << qreal(4) << Points{{0, 0}, {4, 0}} << QSizeF(18, 10);
  }
  void arrange() {
    QFETCH(Sizes, sizes);
    QFETCH(qreal, maxWidth);
    QFETCH(qreal, spacing);
    QFETCH(Points, positions);
    QFETCH(QSizeF, size);
    const auto result = arrangeFlow(sizes, maxWidth, spacing);
    QCOMPARE(result.positions, positions);
    QCOMPARE(result.size, size);
  }
};

QTEST_APPLESS_MAIN(FlowLayoutTest)
#include "tst_flow_layout.moc"
