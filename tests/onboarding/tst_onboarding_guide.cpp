// The tours' content and the guide's rules: the step tables of both tours,
// moving by the buttons, the rail and the arrows, hovering the rail, and the
// three ways a tour ends with its seen flag stored.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "designsystem/IconNames.h"
#include "onboarding/OnboardingGuide.h"
#include "onboarding/OnboardingSteps.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

using namespace zorva;
using Visual = ZorvaOnboardingStep::Visual;

namespace {

// Checks the step data of the two tours and then the guide that walks through them. The table
// tests read onboarding::steps directly and compare whole columns, so a missing or reordered step
// fails as well as a changed one. The other tests drive a guide through its button, rail and arrow
// calls and watch its signals, its step index and the fills of its rail model. Guides write their
// seen flags to a settings store that is made anew for each test, and the ending tests read the
// flags back from it.
QStringList column(const QList<ZorvaOnboardingStep>& steps, QString ZorvaOnboardingStep::*field) {
  QStringList out;
  for (const auto& s : steps) out << s.*field;
  return out;
}

// A palette name wins over the fixed colour, which is given as lower-case #rrggbb. One list of
// strings can so expect both kinds, such as accentAdaptive beside #0a84ff.
QString accentOf(const ZorvaOnboardingStep& s) {
  if (!s.accent.paletteName.isEmpty()) return s.accent.paletteName;
  return s.accent.fixed.name();
}

}  // namespace

class OnboardingGuideTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  std::unique_ptr<UserDefaults> defaults_;

  // Works on the store that init() made. The guide is a local of its test, so it is gone before
  // cleanup() drops that store.
  std::unique_ptr<OnboardingGuide> guide(const QString& kind) {
    auto g = std::make_unique<OnboardingGuide>(*defaults_);
    g->setKind(kind);
    return g;
  }

 private Q_SLOTS:
  // Qt Test calls this before every test function and every data row, so no flag from one row can
  // reach the next.
  void init() { defaults_ = std::make_unique<UserDefaults>(dir_.filePath(QStringLiteral("defaults.ini"))); }
  void cleanup() {
    // The store goes before its file, so anything it might still write while being destroyed is
    // deleted too.
    defaults_.reset();
    QFile::remove(dir_.filePath(QStringLiteral("defaults.ini")));
  }

  // ---- the step tables ----------------------------------------------------------------

  void stepTables_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("eyebrows");
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<QStringList>("accents");
    QTest::addColumn<QList<Visual>>("visuals");
    // The four lists run in parallel: entry i of each belongs to step i. Entry 2 here, for
    // example, is the step with waveform, #22c55e and Visual::control.
    QTest::newRow("app") << int(ZorvaOnboardingKind::app)
                         << QStringList{"Zorva AI", "Чат", "Голос", "Медиа", "Агент"}
                         << QStringList{"sparkles", "text.bubble", "waveform", "photo.on.rectangle.angled", "terminal"}
                         << QStringList{"accentAdaptive", "#0a84ff", "#22c55e", "textPrimary", "textPrimary"}
                         << QList<Visual>{Visual::orbit, Visual::chat, Visual::control, Visual::media, Visual::agent};
    QTest::newRow("agent") << int(ZorvaOnboardingKind::agent)
                           << QStringList{"Агент", "Рабочая папка", "Управление"}
                           << QStringList{"terminal.fill", "folder.badge.plus", "slider.horizontal.3"}
                           << QStringList{"accentAdaptive", "#0a84ff", "#22c55e"}
                           << QList<Visual>{Visual::agent, Visual::folders, Visual::workflow};
  }
  void stepTables() {
    QFETCH(int, kind);
    QFETCH(QStringList, eyebrows);
    QFETCH(QStringList, icons);
    QFETCH(QStringList, accents);
    QFETCH(QList<Visual>, visuals);
    const auto steps = onboarding::steps(ZorvaOnboardingKind(kind));
    // The pointer to member picks which text field is collected, so one helper serves both the
    // eyebrows and the icons.
    QCOMPARE(column(steps, &ZorvaOnboardingStep::eyebrow), eyebrows);
    QCOMPARE(column(steps, &ZorvaOnboardingStep::icon), icons);
    QStringList gotAccents;
    QList<Visual> gotVisuals;
    for (const auto& s : steps) {
      gotAccents << accentOf(s);
      gotVisuals << s.visual;
      QCOMPARE(s.bullets.size(), 3);
      QVERIFY(!s.title.isEmpty() && !s.body.isEmpty());
      // The tours speak of this desktop, never of another maker's computer.
      QStringList texts{s.title, s.body};
      for (const auto& b : s.bullets) texts << b.title << b.text;
      for (const QString& text : std::as_const(texts)) QVERIFY2(!text.contains(QLatin1String("Mac")), qPrintable(text));
      // Every symbol of a step is drawn by the app's icon set.
      QVERIFY2(design::drawingForSymbol(s.icon), qPrintable(s.icon));
      for (const auto& b : s.bullets) QVERIFY2(design::drawingForSymbol(b.icon), qPrintable(b.icon));
    }
    QCOMPARE(gotAccents, accents);
    QCOMPARE(gotVisuals, visuals);
    // A new list on every read, equal each time.
    QCOMPARE(onboarding::steps(ZorvaOnboardingKind(kind)).size(), steps.size());
  }

  void textsAndBulletsAsWritten() {
    const auto app = onboarding::steps(ZorvaOnboardingKind::app);
    QCOMPARE(app[0].title, QStringLiteral("Рабочее место для мыслей, файлов и задач"));
    QCOMPARE(app[2].body, QStringLiteral("Сначала дайте доступ к микрофону и вставке текста. Потом диктовка работает "
                                         "поверх других приложений."));
    QCOMPARE(app[4].body, QStringLiteral("ZudoVada-агент открывает сайты, читает проект, запускает команды и показывает "
                                         "ход работы."));
    // Compares icon, title and text at once. The outer parentheses are needed because the macro
    // would split its arguments at the commas inside the braces.
    QCOMPARE(app[2].bullets[2], (ZorvaOnboardingStep::Bullet{QStringLiteral("return"), QStringLiteral("Отправка"),
                                                              QStringLiteral("Нажмите Control еще раз, чтобы вставить "
                                                                             "распознанный текст.")}));
    QCOMPARE(app[3].bullets[2].text, QStringLiteral("Сохраняйте нужное на компьютер."));
    const auto agent = onboarding::steps(ZorvaOnboardingKind::agent);
    QCOMPARE(agent[0].title, QStringLiteral("ZudoVada выполняет задачу, а не просто отвечает"));
    QCOMPARE(agent[1].bullets[2], (ZorvaOnboardingStep::Bullet{QStringLiteral("plus.message"), QStringLiteral("Сессия"),
                                                                QStringLiteral("Начните отдельную задачу без лишнего "
                                                                               "контекста.")}));
    QCOMPARE(agent[2].bullets[1].title, QStringLiteral("Панель"));
  }

  void accentsFollowTheAppearanceOnlyWhenFromThePalette() {
    const auto app = onboarding::steps(ZorvaOnboardingKind::app);
    // The argument selects the dark appearance. A fixed colour gives the same answer for both
    // values, a palette colour may differ.
    QCOMPARE(app[1].accent.resolved(false), app[1].accent.resolved(true));  // blue is fixed
    QCOMPARE(app[1].accent.resolved(false), QColor::fromRgb(10, 132, 255));
    QCOMPARE(app[3].accent.resolved(false), QColor(Qt::black));  // primary text: black, light grey
    QCOMPARE(app[3].accent.resolved(true), QColor::fromRgb(224, 224, 224));
    QVERIFY(app[0].accent.resolved(false) != app[0].accent.resolved(true));  // indigo adapts
  }

  // ---- moving ---------------------------------------------------------------------------

  void buttonsAndLabelsPerStep_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("icon");
    QTest::newRow("app first") << "app" << 0 << "1 из 5" << false << "Далее" << "arrow.right";
    QTest::newRow("app middle") << "app" << 2 << "3 из 5" << true << "Далее" << "arrow.right";
    // The counter is one more than the presses: four presses reach step 5 of 5, where the title
    // and the icon of the button change.
    QTest::newRow("app last") << "app" << 4 << "5 из 5" << true << "Начать чат" << "checkmark";
    QTest::newRow("agent first") << "agent" << 0 << "1 из 3" << false << "Далее" << "arrow.right";
    QTest::newRow("agent last") << "agent" << 2 << "3 из 3" << true << "Понятно" << "checkmark";
  }
  void buttonsAndLabelsPerStep() {
    QFETCH(QString, kind);
    QFETCH(int, presses);
    auto g = guide(kind);
    QSignalSpy ended(g.get(), &OnboardingGuide::finished);
    // The presses stay below the number of steps, so they only move. One more on the last step
    // would end the tour, which the zero count below rules out.
    for (int i = 0; i < presses; ++i) g->primary();
    QCOMPARE(ended.count(), 0);
    QCOMPARE(g->stepIndex(), presses);
    // QTEST reads the expected value from the named column of the current row, so these columns
    // need no QFETCH.
    QTEST(g->counterText(), "counter");
    QTEST(g->showsBack(), "back");
    QTEST(g->primaryTitle(), "primary");
    QTEST(g->primaryIcon(), "icon");
    QCOMPARE(g->tourName(), kind == QLatin1String("app") ? QStringLiteral("Zorva AI") : QStringLiteral("Zorva Agent"));
  }

  void movesStayInsideTheTour() {
    auto g = guide(QStringLiteral("agent"));
    // Attached after the guide has its kind, so that only the moves made below are counted.
    QSignalSpy moved(g.get(), &OnboardingGuide::stepChanged);
    g->back();  // nothing before the first
    QCOMPARE(g->stepIndex(), 0);
    g->select(2);
    QCOMPARE(g->stepIndex(), 2);
    g->next();  // the arrow never ends the tour
    QCOMPARE(g->stepIndex(), 2);
    QVERIFY(!g->ended());
    g->select(2);  // the current row again: nothing changes
    g->select(7);
    g->select(-1);
    // Only the first select(2) moved. Going back from the first step, next on the last, the
    // repeated row and the two rows out of range announce nothing.
    QCOMPARE(moved.count(), 1);
    g->back();
    QCOMPARE(g->stepIndex(), 1);
    const QVariantMap step = g->step();
    QCOMPARE(step.value("eyebrow").toString(), QStringLiteral("Рабочая папка"));
    QCOMPARE(step.value("eyebrowCaps").toString(), QStringLiteral("РАБОЧАЯ ПАПКА"));
    QCOMPARE(step.value("visual").toString(), QStringLiteral("folders"));
    QCOMPARE(step.value("bullets").toList().size(), 3);
    QCOMPARE(step.value("bullets").toList()[1].toMap().value("title").toString(), QStringLiteral("Импорт"));
    // Colours travel in the map as QColor values, while the visual is passed as its name.
    QCOMPARE(step.value("accentLight").value<QColor>(), QColor::fromRgb(10, 132, 255));
  }

  void railFillAndHover() {
    auto g = guide(QStringLiteral("app"));
    OnboardingRailModel* rail = g->rail();
    // Checks the model's consistency whenever it signals a change, and reports a breach as a
    // failure of this test.
    QAbstractItemModelTester tester(rail, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Joins the fills of all rows into one string, so each comparison also proves that no other
    // row changed its look.
    auto fills = [&] {
      QStringList out;
      for (int i = 0; i < rail->rowCount(); ++i) out << rail->index(i).data(OnboardingRailModel::FillRole).toString();
      return out.join(' ');
    };
    QCOMPARE(rail->index(0).data(OnboardingRailModel::EyebrowRole).toString(), QStringLiteral("Zorva AI"));
    QCOMPARE(fills(), QStringLiteral("current clear clear clear clear"));
    g->hoverEntered(0);  // the current row keeps its own fill
    QCOMPARE(fills(), QStringLiteral("current clear clear clear clear"));
    // Straight from row 2 to row 3, the enter before the leave: 3 ends hovered.
    g->hoverEntered(2);
    g->hoverEntered(3);
    // The late leave of row 2 must not clear the hover that row 3 already holds, so a leave counts
    // only for the row that is hovered.
    g->hoverExited(2);
    QCOMPARE(fills(), QStringLiteral("current clear clear hovered clear"));
    // And the leave before the enter.
    g->hoverExited(3);
    g->hoverEntered(4);
    QCOMPARE(fills(), QStringLiteral("current clear clear clear hovered"));
    // Attached only now, so the hover changes above are not in the count.
    QSignalSpy changed(rail, &QAbstractItemModel::dataChanged);
    g->select(4);  // only the rows whose look changes are announced
    QCOMPARE(fills(), QStringLiteral("clear clear clear clear current"));
    // One announcement for row 0, which goes from current to clear, and one for row 4, which goes
    // from hovered to current.
    QCOMPARE(changed.count(), 2);
    // Nothing shows yet, because the current fill covers the hover. Were this leave lost, row 4
    // would come back as hovered after the next select.
    g->hoverExited(4);
    g->select(0);  // the row left is no longer hovered once it is not current
    QCOMPARE(fills(), QStringLiteral("current clear clear clear clear"));
  }

  // ---- ending -------------------------------------------------------------------------

  void threeWaysToEnd_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("primaryAction");
    QTest::newRow("app, close on the first step") << "app" << "close" << false;
    QTest::newRow("app, close on the last step") << "app" << "close-last" << false;
    QTest::newRow("app, the last step's button") << "app" << "primary" << true;
    QTest::newRow("agent, skip in the middle") << "agent" << "skip-middle" << false;
    QTest::newRow("agent, the last step's button") << "agent" << "primary" << true;
  }
  void threeWaysToEnd() {
    QFETCH(QString, kind);
    QFETCH(QString, how);
    auto g = guide(kind);
    QSignalSpy ended(g.get(), &OnboardingGuide::finished);
    if (how == QLatin1String("close")) g->close();
    else if (how == QLatin1String("close-last")) {
      // Closing on the last step still reports false: what counts is the call that ended the tour,
      // not the step it ended on.
      g->select(g->stepCount() - 1);
      g->close();
    } else if (how == QLatin1String("skip-middle")) {
      g->next();
      g->close();
    } else {
      // As many presses as steps: in the app tour four of them move and the fifth ends it, in the
      // agent tour two move and the third ends it.
      for (int i = 0; i < g->stepCount(); ++i) g->primary();
    }
    QCOMPARE(ended.count(), 1);
    QTEST(ended.first().first().toBool(), "primaryAction");
    QVERIFY(g->ended());
    const bool app = kind == QLatin1String("app");
    // Only the tour's own flag is written.
    QCOMPARE(defaults_->boolean(QStringLiteral("hasSeenAppOnboarding")), app ? std::optional(true) : std::nullopt);
    QCOMPARE(defaults_->boolean(QStringLiteral("hasSeenAgentOnboarding")), app ? std::nullopt : std::optional(true));
    // A second press while the sheet closes ends nothing again, nor moves.
    const int at = g->stepIndex();
    g->primary();
    g->close();
    g->back();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(g->stepIndex(), at);
    // No tour named changes nothing; the other tour after the end starts afresh.
    g->setKind(QString());
    // An empty kind must not reset the guide, or a closing sheet that clears its kind would make
    // the tour live again.
    QVERIFY(g->ended());
    g->setKind(app ? QStringLiteral("agent") : QStringLiteral("app"));
    QVERIFY(!g->ended());
    QCOMPARE(g->stepIndex(), 0);
    g->close();
    // The spy has watched the same guide throughout: one signal for each of the two tours.
    QCOMPARE(ended.count(), 2);
    // Both flags are set now, so ending the second tour left the flag of the first in place.
    QVERIFY(defaults_->boolean(QStringLiteral("hasSeenAppOnboarding")).value_or(false));
    QVERIFY(defaults_->boolean(QStringLiteral("hasSeenAgentOnboarding")).value_or(false));
  }
};

// Runs on QCoreApplication without a GUI application: the guide, its rail model and QColor need no
// window system.
QTEST_GUILESS_MAIN(OnboardingGuideTest)
#include "tst_onboarding_guide.moc"
