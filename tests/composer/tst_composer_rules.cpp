// The composer's rules as tables: placeholders, what Return and Ctrl+Return
// do, the send button's variant and state, and the menus' labels and items.
#include "composer/ComposerRules.h"

#include <QTest>

using namespace zorva;
using namespace zorva::composer;

Q_DECLARE_METATYPE(zorva::composer::Submit)

class ComposerRulesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void placeholders_data() {
    QTest::addColumn<bool>("agent");
    QTest::addColumn<bool>("editImage");
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chat, no mode") << false << false << InputMode::None << "Спросите что угодно";
    QTest::newRow("image") << false << false << InputMode::CreateImage << "Опишите изображение";
    QTest::newRow("thinking") << false << false << InputMode::Thinking << "Задайте сложный вопрос";
    QTest::newRow("research") << false << false << InputMode::DeepResearch << "Получить детальный отчёт";
    QTest::newRow("web") << false << false << InputMode::WebSearch << "Найти в интернете";
    QTest::newRow("study") << false << false << InputMode::Study << "Чему хотите научиться?";
    QTest::newRow("edit image wins over the mode") << false << true << InputMode::WebSearch << "Опишите изменения...";
    QTest::newRow("edit image, no mode") << false << true << InputMode::None << "Опишите изменения...";
    QTest::newRow("agent") << true << false << InputMode::None << "Опишите задачу для агента...";
    QTest::newRow("agent ignores edit image and mode") << true << true << InputMode::Study
                                                      << "Опишите задачу для агента...";
  }
  void placeholders() {
    QFETCH(bool, agent);
    QFETCH(bool, editImage);
    QFETCH(InputMode, mode);
    QFETCH(QString, expected);
    QCOMPARE(placeholder(agent, editImage, mode), expected);
  }

  void modeChips() {
    QCOMPARE(modes().size(), 6);
    QCOMPARE(mode(InputMode::None).chipTitle, QString());
    QCOMPARE(mode(InputMode::WebSearch).chipTitle, QStringLiteral("Поиск"));
    QCOMPARE(mode(InputMode::WebSearch).chipIcon, QStringLiteral("globe"));
    QCOMPARE(mode(InputMode::DeepResearch).cardTitle, QStringLiteral("Глубокий анализ"));
    QCOMPARE(mode(InputMode::Study).cardSubtitle, QStringLiteral("Изучить новую концепцию"));
  }

  // Per section and state: what Return does, what Ctrl+Return does, and the
  // send control (variant and enabled).
  void submitting_data() {
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("attachments");
    QTest::addColumn<bool>("generating");
    QTest::addColumn<Submit>("onReturn");
    QTest::addColumn<Submit>("onShortcut");
    QTest::addColumn<SendVariant>("variant");
    QTest::addColumn<bool>("enabled");
    const auto N = Submit::Nothing, C = Submit::ChatSend, A = Submit::AgentSend;
    const auto S = SendVariant::Send, CS = SendVariant::ChatStop, AS = SendVariant::AgentStopAndSend;
    QTest::newRow("chat text") << false << "Привет" << false << false << C << C << S << true;
    QTest::newRow("chat empty") << false << "" << false << false << N << N << S << false;
    QTest::newRow("chat blanks and newlines") << false << "  \n\t " << false << false << N << N << S << false;
    QTest::newRow("chat blanks with a file") << false << "   " << true << false << C << C << S << true;
    QTest::newRow("chat file only") << false << "" << true << false << C << C << S << true;
    // The answer streams: the control stops; neither key sends a second request.
    QTest::newRow("chat streaming, text") << false << "Ещё" << false << true << N << N << CS << true;
    QTest::newRow("chat streaming, file") << false << "" << true << true << N << N << CS << true;
    QTest::newRow("agent text") << true << "Исправь тест" << false << false << A << A << S << true;
    QTest::newRow("agent empty with chat files") << true << "" << true << false << N << N << S << false;
    QTest::newRow("agent blanks") << true << " \n" << false << false << N << N << S << false;
    // The agent takes further messages while it works, but not by the shortcut.
    QTest::newRow("agent working, text") << true << "И ещё" << false << true << A << N << AS << true;
    QTest::newRow("agent working, empty") << true << "" << false << true << N << N << AS << false;
  }
  void submitting() {
    QFETCH(bool, agent);
    QFETCH(QString, text);
    QFETCH(bool, attachments);
    QFETCH(bool, generating);
    QFETCH(Submit, onReturn);
    QFETCH(Submit, onShortcut);
    QFETCH(SendVariant, variant);
    QFETCH(bool, enabled);
    QCOMPARE(submitOnReturn(agent, text, attachments, generating), onReturn);
    QCOMPARE(submitOnShortcut(agent, text, attachments, generating), onShortcut);
    QCOMPARE(sendVariant(agent, generating), variant);
    // The variant's send (or the chat stop, always enabled).
    QCOMPARE(sendVariant(agent, generating) == SendVariant::ChatStop || canSend(agent, text, attachments), enabled);
  }

  void multipliers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << 1.0 << "×1";
    QTest::newRow("19") << 19.0 << "×19";
    QTest::newRow("7.96 is nearly 8") << 7.96 << "×8";
    QTest::newRow("11.4") << 11.4 << "×11.4";
    QTest::newRow("21.6") << 21.6 << "×21.6";
    QTest::newRow("0.6") << 0.6 << "×0.6";
    QTest::newRow("2.5 is no whole number") << 2.5 << "×2.5";
    QTest::newRow("1.04") << 1.04 << "×1";
    QTest::newRow("1.1") << 1.1 << "×1.1";
  }
  void multipliers() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(multiplierText(value), expected);
  }

  void chatModelLabels() {
    const QList<ModelInfo> list = models::forSelector();
    QVERIFY(!list.isEmpty());
    QCOMPARE(chatModelName(list, list.last().id), list.last().name);
    QCOMPARE(chatModelName(list, QStringLiteral("no-such-model")), QStringLiteral("Модель"));
    QCOMPARE(chatModelName({}, list.first().id), QStringLiteral("Модель"));
    const QList<MenuItem> items = chatModelItems(list);
    QCOMPARE(items.size(), list.size());
    QCOMPARE(items.first(), (MenuItem{list.first().id, list.first().name}));
  }

  void agentMenus() {
    // Offered ids in any order: the items follow the table's order.
    const auto offered = agentmodels::availableOptions(
        {QStringLiteral("deepseek-v4-flash"), QStringLiteral("claude-opus-4-6"), QStringLiteral("auto"),
         QStringLiteral("claude-sonnet-4-6"), QStringLiteral("deepseek-v4-pro"), QStringLiteral("unknown")});
    const QList<MenuItem> expected{
        {QStringLiteral("auto"), QStringLiteral("Авто   ×1")},
        {QStringLiteral("claude-sonnet-4-6"), QStringLiteral("Claude Sonnet 4.6   ×11.4")},
        {QStringLiteral("claude-opus-4-6"), QStringLiteral("Claude Opus 4.7   ×19")},
        {QStringLiteral("deepseek-v4-flash"), QStringLiteral("DeepSeek V4   ×0.6")},
        {QStringLiteral("deepseek-v4-pro"), QStringLiteral("DeepSeek V4 Pro   ×7.8")},
    };
    QCOMPARE(agentModelItems(offered), expected);
    QVERIFY(agentModelItems({}).isEmpty());

    QCOMPARE(agentModelName(QStringLiteral("claude-opus-4-6"), offered), QStringLiteral("Claude Opus 4.7"));
    // Not offered now, but known.
    QCOMPARE(agentModelName(QStringLiteral("gpt-5.4-codex"), offered), QStringLiteral("GPT Codex"));
    QCOMPARE(agentModelName(QStringLiteral("mystery-1"), offered), QStringLiteral("mystery-1"));

    QCOMPARE(thinkingLevelItems().size(), 6);
    QCOMPARE(thinkingLevelItems().first(), (MenuItem{QStringLiteral("off"), QStringLiteral("Без размышлений")}));
    QCOMPARE(thinkingLevelName(QStringLiteral("xhigh")), QStringLiteral("Максимальное"));
    QCOMPARE(thinkingLevelName(QStringLiteral("turbo")), QStringLiteral("Думать"));
    QCOMPARE(thinkingLevelName(QString()), QStringLiteral("Думать"));
  }
};

QTEST_GUILESS_MAIN(ComposerRulesTest)
#include "tst_composer_rules.moc"
