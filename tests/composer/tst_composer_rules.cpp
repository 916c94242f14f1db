// The composer's rules as tables: placeholders, what Return and Ctrl+Return
// do, the send button's variant and state.
#include "composer/ComposerRules.h"

#include <QTest>

using namespace zorva;
using namespace zorva::composer;

// Checks the composer's rule functions against tables of inputs and expected answers, without
// creating a window or a controller. Qt Test runs each slot ending in _data first to fill a table,
// then calls the slot of the matching name once per row, where QFETCH reads the columns by name.
// The names and types must therefore agree in both slots, and the values of a row must follow the
// order of the addColumn calls. Submit is declared to the metatype system because it serves as a
// column type.
Q_DECLARE_METATYPE(zorva::composer::Submit)

class ComposerRulesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The rows fix a precedence: agent first, then editImage, then mode. With WebSearch, turning
  // editImage on replaces the search prompt, and turning agent on overrides both.
  void placeholders_data() {
    QTest::addColumn<bool>("agent");
    QTest::addColumn<bool>("editImage");
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QString>("expected");
    // A plain literal fits the QString column because Qt Test converts it from UTF-8, so this
    // source must stay in that encoding.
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
    // The placeholder table uses six InputMode values, None included; a mode added to modes()
    // breaks this count.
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
    // The constants keep their enum types, which must match the column types exactly, since Qt
    // Test does not convert row values.
    const auto N = Submit::Nothing, C = Submit::ChatSend, A = Submit::AgentSend;
    const auto S = SendVariant::Send, CS = SendVariant::ChatStop, AS = SendVariant::AgentStopAndSend;
    QTest::newRow("chat text") << false << "Привет" << false << false << C << C << S << true;
    QTest::newRow("chat empty") << false << "" << false << false << N << N << S << false;
    QTest::newRow("chat blanks and newlines") << false << "  \n\t " << false << false << N << N << S << false;
    // In chat an attachment makes up for blank text, so both keys send.
    QTest::newRow("chat blanks with a file") << false << "   " << true << false << C << C << S << true;
    QTest::newRow("chat file only") << false << "" << true << false << C << C << S << true;
    // The answer streams: the control stops; neither key sends a second request.
    QTest::newRow("chat streaming, text") << false << "Ещё" << false << true << N << N << CS << true;
    QTest::newRow("chat streaming, file") << false << "" << true << true << N << N << CS << true;
    QTest::newRow("agent text") << true << "Исправь тест" << false << false << A << A << S << true;
    // The same attachment flag does not count for the agent: without text there is nothing to
    // submit.
    QTest::newRow("agent empty with chat files") << true << "" << true << false << N << N << S << false;
    QTest::newRow("agent blanks") << true << " \n" << false << false << N << N << S << false;
    // The agent takes further messages while it works, but not by the shortcut.
    QTest::newRow("agent working, text") << true << "И ещё" << false << true << A << N << AS << true;
    // Unlike the chat's stop, this control is disabled when the text is empty, because it also has
    // to send.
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
    // The variant depends on section and generation alone, never on the text. The next check
    // derives the enabled state from it: "chat streaming, text" gives ChatStop and passes without
    // canSend, while "agent working, empty" gives AgentStopAndSend, so canSend must return false.
    QCOMPARE(sendVariant(agent, generating), variant);
    // The variant's send (or the chat stop, always enabled).
    QCOMPARE(sendVariant(agent, generating) == SendVariant::ChatStop || canSend(agent, text, attachments), enabled);
  }
};

// The guiless main creates only a QCoreApplication, so the functions tested here must work without
// a display.
QTEST_GUILESS_MAIN(ComposerRulesTest)
#include "tst_composer_rules.moc"
