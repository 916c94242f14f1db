// How the agent's views present a tool call, a reply and a time: the four
// tool tables side by side (their differences are deliberate), the reply's
// marker cleaning and the short texts formatted in the C locale.
#include "agentviewmodel/AgentScreen.h"
#include "agentviewmodel/AgentTextFormat.h"
#include "agentviewmodel/AgentToolDisplay.h"
#include "agentviewmodel/KeyedRowsModel.h"
#include "content/MessageContentModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

using namespace zorva;
using namespace zorva::agentdisplay;

namespace {

// The reply is still streaming and has no text by default, since text alone already changes which
// status streamingStatus() gives.
AgentMessage replyWith(QList<AgentToolCall> calls, const QString& text = {}) {
  AgentMessage m = AgentMessage::streamingReply(QDateTime::currentDateTimeUtc());
  m.text = text;
  m.toolCalls = std::move(calls);
  return m;
}

// Calls are unfinished unless asked otherwise, because a running call is what the status and the
// media check look for.
AgentToolCall call(const QString& name, bool complete = false) {
  AgentToolCall c = AgentToolCall::started(name, {});
  c.isComplete = complete;
  return c;
}

}  // namespace

// The slots named with _data fill the table for the slot of the same name, which QTest then runs
// once per row. The tests build their own messages and models; what they share is the default
// locale set before the first one.
class AgentPresentationTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // QTest runs this once before the other slots. Under this locale a locale-aware format would
  // print 12.3 as "12,3", and the duration rows would fail.
  void initTestCase() {
    // A locale with a decimal comma must not reach the texts.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  }

  // One row per tool name: inline symbol | inline label | side panel symbol |
  // status symbol, phrase, colour (the name running alone) | chip symbol, phrase.
  void toolTables_data() {
    // "expected" holds eight strings in the order given above; toolTables() must build its list in
    // the same order.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    // The tool name serves as both the row's name and its first column, so a failure names the
    // tool.
    auto row = [](const char* name, QStringList e) { QTest::newRow(name) << QString(name) << e; };
    row("exec", {"terminal", "Ran command", "terminal", "terminal", "Выполнение команды", "green", "gearshape", "Агент работает"});
    // The tables know different names: "Bash" gets the terminal symbol, but its label is the raw
    // name and its status the general phrase with that name.
    row("Bash", {"terminal", "Bash", "terminal", "gearshape", "Выполняю Bash", "tertiary", "gearshape", "Агент работает"});
    row("Read", {"doc.text", "Read file", "doc.text", "doc.text", "Чтение файла", "tertiary", "gearshape", "Агент работает"});
    // "read_file" shares just the symbol with "Read" above, which has its own label and status
    // phrase.
    row("read_file", {"doc.text", "read_file", "doc.text", "gearshape", "Выполняю read_file", "tertiary", "gearshape", "Агент работает"});
    row("edit", {"doc.badge.plus", "Edited file", "doc.badge.plus", "doc.badge.gearshape", "Редактирование файла", "orange", "gearshape", "Агент работает"});
    // The side panel has no symbol of its own for this tool and falls back to the gear, while the
    // inline table has one.
    row("apply_patch", {"doc.badge.gearshape", "Applied patch", "gearshape", "doc.badge.gearshape", "Редактирование файла", "orange", "gearshape", "Агент работает"});
    row("web_search", {"magnifyingglass", "Searched web", "magnifyingglass", "magnifyingglass", "Поиск в интернете", "blue", "gearshape", "Агент работает"});
    row("search", {"magnifyingglass", "search", "magnifyingglass", "gearshape", "Выполняю search", "tertiary", "gearshape", "Агент работает"});
    row("web_fetch", {"arrow.down.doc", "Fetched page", "arrow.down.doc", "arrow.down.doc", "Загрузка страницы", "blue", "gearshape", "Агент работает"});
    row("browser", {"globe", "Browsed", "globe", "globe", "Просмотр веб-страницы", "blue", "gearshape", "Агент работает"});
    row("glob", {"folder.badge.magnifyingglass", "Found files", "folder.badge.magnifyingglass", "gearshape", "Выполняю glob", "tertiary", "gearshape", "Агент работает"});
    row("grep", {"text.magnifyingglass", "Searched code", "text.magnifyingglass", "gearshape", "Выполняю grep", "tertiary", "gearshape", "Агент работает"});
    row("image_generate", {"photo", "Generated image", "photo", "photo", "Генерация изображения", "accent", "photo", "Генерация изображения"});
    row("dedavur_video", {"video", "dedavur_video", "video", "video", "Генерация видео", "accent", "gearshape", "Агент работает"});
    // Upper case makes no difference in these tables, as this name gets the same treatment
    // throughout as a lower-case one would. The media check in diffToolsAndMediaTools() is
    // stricter.
    row("Video_Generate", {"video", "Generated video", "video", "video", "Генерация видео", "accent", "video", "Генерация видео"});
    row("music_generate", {"music.note", "Generated music", "music.note", "music.note", "Генерация музыки", "accent", "music.note", "Генерация музыки"});
    row("dedavur_tts", {"speaker.wave.2", "Text to speech", "speaker.wave.2", "speaker.wave.2", "Озвучка текста", "accent", "speaker.wave.2", "Озвучка"});
    row("tts", {"speaker.wave.2", "tts", "speaker.wave.2", "gearshape", "Выполняю tts", "tertiary", "gearshape", "Агент работает"});
    // Here the status has its own symbol and phrase and the chip its own phrase, while the inline
    // and side panel symbols and the chip's symbol stay general.
    row("dedavur_sound_effect", {"gearshape", "dedavur_sound_effect", "gearshape", "waveform", "Создание звукового эффекта", "accent", "gearshape", "Звуковой эффект"});
    row("sessions_spawn", {"person.2", "Ran agent", "person.2", "person.2", "Запуск суб-агента", "accent", "gearshape", "Агент работает"});
    row("subagents", {"person.2", "subagents", "person.2", "gearshape", "Выполняю subagents", "tertiary", "gearshape", "Агент работает"});
    // An unknown tool gets the gear everywhere, and its name is shown with its case kept.
    row("MyTool", {"gearshape", "MyTool", "gearshape", "gearshape", "Выполняю MyTool", "tertiary", "gearshape", "Агент работает"});
  }
  void toolTables() {
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    // One unfinished call and no text make the status depend on this tool alone. The check after
    // it protects the reads of the optional below.
    const auto status = streamingStatus(replyWith({call(name)}));
    QVERIFY(status);
    // The order must match the rows of toolTables_data(), since the lists are compared position by
    // position.
    const QStringList got{inlineIcon(name),     inlineLabel(name),  sidebarIcon(name),
                          status->icon,         status->text,       statusColorName(status->color),
                          chipIcon(name),       chipLabel(name)};
    QCOMPARE(got, expected);
  }

  void diffToolsAndMediaTools() {
    // Case is ignored, but the whole name must match: "WRITE" opens as a diff and "write_file"
    // does not. QVERIFY2 prints the name that failed.
    for (const char* name : {"edit", "Edit", "WRITE", "apply_patch"}) QVERIFY2(opensAsDiff(name), name);
    for (const char* name : {"write_file", "exec", "read"}) QVERIFY2(!opensAsDiff(name), name);
    // With no tool at all the chip shows the same gear and phrase as for an unknown one.
    QCOMPARE(chipIcon(std::nullopt), QString("gearshape"));
    QCOMPARE(chipLabel(std::nullopt), QString("Агент работает"));

    // Media tools are matched exactly, and only unfinished calls count.
    QVERIFY(hasMediaToolInProgress(replyWith({call("dedavur_tts")})));
    QVERIFY(!hasMediaToolInProgress(replyWith({call("Dedavur_tts")})));
    // The media call is complete and the running call is not a media tool, so neither counts.
    QVERIFY(!hasMediaToolInProgress(replyWith({call("image_generate", true), call("exec")})));
    // The check looks at the calls and not at isStreaming: an unfinished call still counts after
    // the reply has stopped streaming.
    AgentMessage finished = replyWith({call("video_generate")});
    finished.isStreaming = false;
    QVERIFY(hasMediaToolInProgress(finished));
  }

  void streamingStatusStates() {
    // Neither text nor calls: the agent is still thinking about the request.
    QCOMPARE(streamingStatus(replyWith({}))->text, QString("Анализирую запрос"));
    QCOMPARE(streamingStatus(replyWith({}))->icon, QString("brain"));
    // Once there is text and no call is running, the reply speaks for itself and the status is
    // empty.
    QVERIFY(!streamingStatus(replyWith({}, "Привет")));
    // Calls that are all complete, with no text yet, mean that the answer is being written.
    QCOMPARE(streamingStatus(replyWith({call("exec", true)}))->text, QString("Формирую ответ"));
    QCOMPARE(streamingStatus(replyWith({call("exec", true)}))->icon, QString("text.bubble"));
    // The most recent unfinished call, not the last call.
    QCOMPARE(streamingStatus(replyWith({call("web_search"), call("exec", true)}))->text, QString("Поиск в интернете"));
  }

  // "reply" is what replyText() gives and "event" what eventText() gives; they part ways in the
  // last row.
  void replyText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("event");
    QTest::newRow("plain") << "  Готово\n" << "Готово" << "Готово";
    QTest::newRow("marker only") << "\n NO_REPLY \n" << "" << "";
    QTest::newRow("marker after text") << "Готово\nNO_REPLY" << "Готово" << "Готово";
    QTest::newRow("marker before text") << "NO_REPLY\nГотово" << "Готово" << "Готово";
    // Just the marker is taken out of the line, so the blanks on both sides of it remain as two.
    QTest::newRow("marker inside a line") << "a NO_REPLY b" << "a  b" << "a  b";
    // Four line feeds surround the marker. eventText() leaves all four, while replyText() takes
    // one away with the marker and leaves three.
    QTest::newRow("two line feeds") << "a\n\nNO_REPLY\n\nb" << "a\n\n\nb" << "a\n\n\n\nb";
  }
  void replyText() {
    QFETCH(QString, text);
    QFETCH(QString, reply);
    QFETCH(QString, event);
    // The namespace is needed: inside this class the plain name means the test slot, which takes
    // no argument.
    QCOMPARE(agentdisplay::replyText(text), reply);
    QCOMPARE(eventText(text), event);
  }

  // The three texts treat fractions differently: the clock cuts to whole seconds, the brief text
  // rounds to a tenth, and the worked text rounds below a minute and cuts from there on.
  void clockAndDurations_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("brief");
    QTest::addColumn<QString>("worked");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero") << 0.0 << "0:00" << "0.0s" << "Работал 0.0с";
    QTest::newRow("under a twentieth") << 0.04 << "0:00" << "0.0s" << "Работал 0.0с";
    QTest::newRow("12.34") << 12.34 << "0:12" << "12.3s" << "Работал 12.3с";
    QTest::newRow("59.9") << 59.9 << "0:59" << "59.9s" << "Работал 59.9с";
    // The worked text picks its form before rounding: 59.96 is below 60, so it prints 60.0 seconds
    // and not one minute. The clock cuts the same value to 0:59.
    QTest::newRow("59.96") << 59.96 << "0:59" << "60.0s" << "Работал 60.0с";
    QTest::newRow("60") << 60.0 << "1:00" << "60.0s" << "Работал 1м 0с";
    // The fraction is cut, not rounded: 75.9 is 1 minute and 15 seconds, never 16.
    QTest::newRow("75.9") << 75.9 << "1:15" << "75.9s" << "Работал 1м 15с";
    QTest::newRow("125.7") << 125.7 << "2:05" << "125.7s" << "Работал 2м 5с";
    // Minutes run on past 60, as neither the clock nor the worked text has an hours part.
    QTest::newRow("3600") << 3600.0 << "60:00" << "3600.0s" << "Работал 60м 0с";
    QTest::newRow("3725") << 3725.0 << "62:05" << "3725.0s" << "Работал 62м 5с";
    QTest::newRow("4000") << 4000.0 << "66:40" << "4000.0s" << "Работал 66м 40с";
    // The clock and the worked text stop at zero, while the brief text keeps the sign.
    QTest::newRow("negative") << -5.0 << "0:00" << "-5.0s" << "Работал 0.0с";
    // Values that are not finite count as zero in all three texts, here and in the next row.
    QTest::newRow("not a number") << std::nan("") << "0:00" << "0.0s" << "Работал 0.0с";
    QTest::newRow("infinite") << inf << "0:00" << "0.0s" << "Работал 0.0с";
  }
  void clockAndDurations() {
    QFETCH(double, seconds);
    QFETCH(QString, clock);
    QFETCH(QString, brief);
    QFETCH(QString, worked);
    QCOMPARE(agentformat::clockText(seconds), clock);
    QCOMPARE(agentformat::secondsText(seconds), brief);
    QCOMPARE(agentformat::workedText(seconds), worked);
  }

  // Pictures in an agent's reply: remote ones only over https, local ones
  // only as file links to absolute paths; the chat's rule is unchanged.
  void replyImages_data() {
    // "agent" and "chat" hold ImageSource values as ints, one for each of the two rules applied to
    // the same address.
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("agent");
    QTest::addColumn<int>("chat");
    using S = content::ImageSource;
    QTest::newRow("https") << "https://cdn.example/a.png" << int(S::remote) << int(S::remote);
    QTest::newRow("HTTPS upper case") << "HTTPS://cdn.example/a.png" << int(S::remote) << int(S::remote);
    // This is where the rules differ for remote pictures: the chat loads plain http, the agent's
    // reply does not.
    QTest::newRow("http") << "http://cdn.example/a.png" << int(S::none) << int(S::remote);
    // A local file is the opposite case, shown in the agent's reply and refused in the chat. The
    // %20 must come out as a blank in the path checked below.
    QTest::newRow("local picture") << "file:///home/u/.zudovada/media/a%20b.png" << int(S::local) << int(S::none);
    // A file link that names a host points to another machine, so it does not count as local.
    QTest::newRow("file with a host") << "file://server/share/a.png" << int(S::none) << int(S::none);
    QTest::newRow("relative path") << "a.png" << int(S::none) << int(S::none);
    QTest::newRow("data") << "data:image/png;base64,AAAA" << int(S::none) << int(S::none);
    QTest::newRow("ftp") << "ftp://x.example/a.png" << int(S::none) << int(S::none);
    // An empty address gives a skeleton under both rules, not a refusal.
    QTest::newRow("still empty") << "" << int(S::skeleton) << int(S::skeleton);
  }
  void replyImages() {
    QFETCH(QString, url);
    QFETCH(int, agent);
    QFETCH(int, chat);
    QUrl link;
    QCOMPARE(int(content::agentImageSourceFor(url, &link)), agent);
    QCOMPARE(int(content::imageSourceFor(url)), chat);
    // The link is checked for local pictures alone; there it must be a usable path with its
    // escapes decoded.
    if (agent == int(content::ImageSource::local)) QCOMPARE(link.toLocalFile(), QString("/home/u/.zudovada/media/a b.png"));

    // The model shows the reply's picture by the agent's rule.
    content::MessageContentModel model;
    model.setAgentImages(true);
    model.setText("Готово\n\n![Изображение](" + url + ")\n");
    int images = 0;
    for (int row = 0; row < model.count(); ++row)
      if (model.data(model.index(row), content::MessageContentModel::KindRole).toString() == "image") {
        ++images;
        const QString source = model.data(model.index(row), content::MessageContentModel::ImageSourceRole).toString();
        // The source picks its expected name by its number, so this list must keep the order of
        // the ImageSource values: 0 is "skeleton", 3 is "local".
        QCOMPARE(source, QStringList({"skeleton", "remote", "none", "local"}).at(agent));
      }
    // A refused picture still has its row, with the source "none", so the count is one for every
    // address in the table.
    QCOMPARE(images, 1);
  }

  // A list given again keeps the rows it shares at its start and end: only
  // changed rows announce a change, new ones are inserted, gone ones removed.
  void keyedRowsKeepTheirItems_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("changed");
    // Rows as "key=value", space-separated.
    QTest::newRow("same") << "a=1 b=2" << "a=1 b=2" << 0 << 0 << 0;
    QTest::newRow("appended") << "a=1 b=2" << "a=1 b=2 c=3" << 1 << 0 << 0;
    // The key "b" is the same and its value grows from 2 to 22, so the row stays and announces one
    // change.
    QTest::newRow("last grows") << "a=1 b=2" << "a=1 b=22" << 0 << 0 << 1;
    // The lists share "r a" at the start and nothing at the end. So "b c" is removed and "c x b"
    // inserted, although b and c are in both.
    QTest::newRow("moved between groups") << "r a b c" << "r a c x b" << 3 << 2 << 0;
    // Even with nothing in common the rows are removed and inserted; the model must not reset.
    QTest::newRow("all new") << "a b" << "c d e" << 3 << 2 << 0;
    QTest::newRow("emptied") << "a b" << "" << 0 << 2 << 0;
  }
  void keyedRowsKeepTheirItems() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, changed);
    // "b=22" becomes key "b" with value "22". An item without "=", as in "r a b c", gets an empty
    // value, and an empty text gives no rows.
    auto rows = [](const QString& text) {
      QList<QVariantMap> out;
      for (const QString& item : text.split(' ', Qt::SkipEmptyParts))
        out.append({{"key", item.section('=', 0, 0)}, {"value", item.section('=', 1)}});
      return out;
    };
    KeyedRowsModel model({"value"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The first fill comes before the spies are made, so its insertions are not counted.
    model.setRows(rows(before));
    QSignalSpy ins(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy rem(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy chg(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRows(rows(after));
    // Both row signals carry the parent, first and last row, with the last one included. An
    // insertion at 2 to 4 therefore counts as 4 - 2 + 1 = 3 rows, however the model groups its
    // signals.
    auto total = [](const QSignalSpy& spy) {
      int n = 0;
      for (const auto& args : spy) n += args.at(2).toInt() - args.at(1).toInt() + 1;
      return n;
    };
    QCOMPARE(total(ins), inserted);
    QCOMPARE(total(rem), removed);
    // This counts signals and not rows, which is the same here, as no row of the table changes
    // more than one value.
    QCOMPARE(chg.size(), changed);
    // A reset would make a view build all its items anew, which is what keeping the shared rows
    // avoids.
    QCOMPARE(reset.size(), 0);
    QCOMPARE(model.rows(), rows(after));
  }

  // The installing state's figures, from the bytes on disk and expected.
  void downloadFigures_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<double>("fraction");
    // A megabyte is a million bytes here: 401'488'370 shows as 401. The fraction is 0.3736, shown
    // as 37%.
    QTest::newRow("a third") << qint64(150'000'000) << qint64(401'488'370) << "Скачивание... 150 / 401 МБ" << "37%"
                             << 150'000'000.0 / 401'488'370.0;
    // The fraction stops at 0.99 even when all bytes are there, so the figures never reach 100% by
    // themselves.
    QTest::newRow("all of it") << qint64(401'488'370) << qint64(401'488'370) << "Скачивание... 401 / 401 МБ"
                               << "99%" << 0.99;
    // The text shows the real size, even above the expected one, while the fraction keeps to the
    // same limit.
    QTest::newRow("more than expected") << qint64(500'000'000) << qint64(401'488'370) << "Скачивание... 500 / 401 МБ"
                                        << "99%" << 0.99;
    // Megabytes are rounded, so 0.5 shows as 1, while the share of about 0.12% still reads 0%.
    QTest::newRow("half a megabyte") << qint64(500'000) << qint64(401'488'370) << "Скачивание... 1 / 401 МБ" << "0%"
                                     << 500'000.0 / 401'488'370.0;
  }
  void downloadFigures() {
    QFETCH(qint64, size);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QFETCH(QString, percent);
    QFETCH(double, fraction);
    const auto figures = DownloadFigures::measure(size, total);
    // measure() can return nothing, so this must pass before the figures are read.
    QVERIFY(figures);
    QCOMPARE(figures->text(), text);
    QCOMPARE(figures->percentText(), percent);
    // The fraction is a floating-point quotient, so it is compared with a small tolerance instead
    // of for equality.
    QVERIFY(std::abs(figures->fraction - fraction) < 1e-9);
  }
  void downloadFiguresBeforeAnyByte() {
    // Nothing measurable changes nothing: a fresh screen prepares at 0%.
    QVERIFY(!DownloadFigures::measure(0, 401'488'370));
    // An expected size of zero gives no figures, as there is nothing to take a share of.
    QVERIFY(!DownloadFigures::measure(1000, 0));
    // Figures made without measuring say that the download is being prepared, not that 0 megabytes
    // have arrived.
    QCOMPARE(DownloadFigures().text(), QString("Подготовка..."));
    QCOMPARE(DownloadFigures().percentText(), QString("0%"));
  }

  void graphemeCuts() {
    // A family emoji is one character of several code points; never split.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    QCOMPARE(agentformat::firstCharacters(family.repeated(3), 2), family.repeated(2));
    // Line feeds become blanks and the cut comes at three characters: "a", the blank and "b".
    QCOMPARE(agentformat::oneLine("a\nb\nc", 3), QString("a b"));
    // Of the 70 letters the first 60 remain, which fixes the value of sidebarInputCut.
    QCOMPARE(agentformat::oneLine(QString(70, 'x') + "\n", agentformat::sidebarInputCut), QString(60, 'x'));
    QCOMPARE(agentformat::firstCharacters("short", agentformat::outputCut), QString("short"));
    // A long output is cut from its start alone, whole characters included.
    const QString output = QString("é").repeated(3000) + QString(1'000'000, 'x');
    // The cut counts 2000 characters, not bytes: the letters are two bytes or more in UTF-8. The
    // million letters behind them must not affect the result.
    QCOMPARE(agentformat::firstCharacters(output, agentformat::outputCut), QString("é").repeated(2000));
    // The "a" and its 40000 combining accents are one character of 40001 UTF-16 units. A cut that
    // looked at a limited stretch of text would split it; the "b" must be left out.
    const QString accents = QString("a") + QString(QChar(0x301)).repeated(40000) + "b";
    QCOMPARE(agentformat::firstCharacters(accents, 1), accents.left(40001));
  }
};

// The tests need an event loop but no GUI, so this main makes a QCoreApplication. The .moc include
// after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(AgentPresentationTest)
#include "tst_agent_presentation.moc"
