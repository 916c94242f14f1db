#pragma once

// What the chat benchmarks share: a clock that moves only when told, and a
// chat backend that sends nowhere (the socket is not what is measured).

#include "BenchRun.h"
#include "chatviewmodel/ChatBackend.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace zorva::bench {

// The main of the view benchmarks: private user folders, an offscreen window
// system drawn on this thread by the software renderer, the app's font.
// `beforeApp` runs before the application object exists, `beforeQuit` before
// it goes (what was built on it is dropped there).
inline int runViewBenchmarks(int argc, char** argv, const std::function<void()>& beforeApp,
                             const std::function<void()>& beforeQuit) {
  test::isolateUserFolders();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  if (beforeApp) beforeApp();
  QGuiApplication app(argc, argv);
  QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
  const int code = runBenchmarks(&argc, argv);
  if (beforeQuit) beforeQuit();
  return code;
}

// Delivers what is queued, as one turn of the app's event loop does.
// Outside a running loop processEvents() leaves deleteLater() alone, so
// every delegate a view dropped would live on in the window's object tree
// and the script collector would walk it in one long pause the app never
// pays.
inline void deliverEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
  QCoreApplication::processEvents(flags);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// CPU time of the calling thread (the window's, in the view benchmarks).
inline double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class ManualClock : public Clock {
 public:
  double nowValue = 1'800'000'000.0;
  double now() const override { return nowValue; }
  TimerId schedule(std::chrono::milliseconds delay, QObject*, std::function<void()> fn) override {
    timers_.append({++next_, nowValue + static_cast<double>(delay.count()) / 1000.0, std::move(fn)});
    return next_;
  }
  void cancel(TimerId id) override {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }), timers_.end());
  }
  double randomUnit() override { return 0.5; }
  void advance(double seconds) {
    nowValue += seconds;
    for (;;) {
      auto due = std::find_if(timers_.begin(), timers_.end(), [this](const Timer& t) { return t.due <= nowValue; });
      if (due == timers_.end()) return;
      const std::function<void()> fn = std::move(due->fn);
      timers_.erase(due);
      fn();
    }
  }

 private:
  struct Timer {
    TimerId id;
    double due;
    std::function<void()> fn;
  };
  TimerId next_ = 0;
  QList<Timer> timers_;
};

class SilentBackend : public ChatBackend {
 public:
  void setEventReceiver(QObject*, ChatService::EventHandler, ChatService::StatusHandler) override {}
  QCoro::Task<void> connect() override { co_return; }
  void disconnect() override {}
  void createChat(const QString&, const QString&, const QStringList&, const QList<FileReference>&,
                  std::optional<qint64>) override {}
  void sendMessage(qint64, const QString&, const QStringList&, const QList<FileReference>&) override {}
  void stopGeneration(qint64) override {}
  QCoro::Task<QList<Chat>> getChats() override { co_return QList<Chat>{}; }
  QCoro::Task<QList<ChatMessage>> getMessages(qint64) override { co_return QList<ChatMessage>{}; }
  QCoro::Task<void> deleteChat(qint64) override { co_return; }
  QCoro::Task<Chat> renameChat(qint64, QString) override { co_return Chat{}; }
  QCoro::Task<Chat> setFavorite(qint64, bool) override { co_return Chat{}; }
};

// Markdown-ish text in chunks of about 24 characters, like a model's tokens.
inline QStringList chunksOf(int kilobytes) {
  static const QStringList words{QStringLiteral("Streaming "), QStringLiteral("text "),   QStringLiteral("**bold** "),
                                 QStringLiteral("`code` "),    QStringLiteral("line\n"), QStringLiteral("| a | b |\n"),
                                 QStringLiteral("ответ "),     QStringLiteral("слово ")};
  QStringList chunks;
  qsizetype bytes = 0;
  QString chunk;
  for (int i = 0; bytes < kilobytes * 1024; ++i) {
    chunk += words.at((i * 7 + i / 3) % words.size());
    if (chunk.size() >= 24) {
      bytes += chunk.toUtf8().size();
      chunks << chunk;
      chunk.clear();
    }
  }
  return chunks;
}

// An answer shaped as models write them: paragraphs of a few hundred
// characters with bold and code spans, bulleted and numbered lists, a header
// now and then and a fenced code block every few sections, all separated by
// blank lines; cut into chunks of 24 characters.
inline QStringList paragraphChunksOf(int kilobytes) {
  static const QStringList sentences{
      QStringLiteral("Потоковый ответ приходит частями, и каждая часть добавляется в конец текста. "),
      QStringLiteral("The renderer keeps **settled blocks** as they are and styles only the growing one. "),
      QStringLiteral("Вызов `update()` разбирает заново лишь незаконченный хвост, а не весь ответ. "),
      QStringLiteral("A paragraph usually holds a few sentences with *some emphasis* and a `code span`. "),
      QStringLiteral("Список ниже показывает шаги, а блок кода — пример, который можно скопировать. "),
      QStringLiteral("Tables and formulas are rarer, but **bold text** shows up in almost every answer. ")};
  QString text;
  qsizetype bytes = 0;
  const auto add = [&](const QString& piece) {
    text += piece;
    bytes += piece.toUtf8().size();
  };
  for (int section = 0; bytes < kilobytes * 1024; ++section) {
    if (section % 7 == 3) add(QStringLiteral("## Раздел %1\n\n").arg(section));
    for (int s = 0; s < 3 + section % 3; ++s) add(sentences.at((section * 5 + s) % sentences.size()));
    add(QStringLiteral("\n\n"));
    if (section % 4 == 1) {
      for (int item = 0; item < 3; ++item)
        add(QStringLiteral("- пункт %1 с **важной** частью и `значением`\n").arg(item + 1));
      add(QStringLiteral("\n"));
    }
    if (section % 5 == 2) {
      for (int item = 0; item < 3; ++item) add(QStringLiteral("%1. Numbered step with a `flag`\n").arg(item + 1));
      add(QStringLiteral("\n"));
    }
    if (section % 6 == 4)
      add(QStringLiteral("```python\nfor i in range(10):\n    print(i * %1)\n```\n\n").arg(section));
  }
  QStringList chunks;
  for (qsizetype at = 0; at < text.size(); at += 24) chunks << text.mid(at, 24);
  return chunks;
}

// An answer that is one long table after a line of text: rows of about 200
// bytes (cells with bold and code spans, a long description), so 200 KB is
// about a thousand rows; cut into chunks of 24 characters.
inline QStringList tableChunksOf(int kilobytes) {
  QString text = QStringLiteral("Сводная таблица:\n\n| № | Название | Код | Описание |\n|--:|:--|:-:|:--|\n");
  qsizetype bytes = text.toUtf8().size();
  for (int row = 1; bytes < kilobytes * 1024; ++row) {
    const QString line = QStringLiteral("| %1 | **Позиция %1** | `id-%2` | Описание строки %1: значение, единицы и короткая "
                                        "заметка о том, откуда оно взято |\n")
                             .arg(row)
                             .arg(row * 37 % 1000);
    text += line;
    bytes += line.toUtf8().size();
  }
  QStringList chunks;
  for (qsizetype at = 0; at < text.size(); at += 24) chunks << text.mid(at, 24);
  return chunks;
}

// One fenced code block that grows for the whole answer, as a model writes
// a long program: lines of Python with strings, numbers, comments and
// keywords; cut into chunks of 24 characters.
inline QStringList codeChunksOf(int kilobytes) {
  QString text = QStringLiteral("Пример программы:\n\n```python\n");
  for (int line = 0; text.size() < kilobytes * 1024; ++line) {
    switch (line % 6) {
      case 0: text += QStringLiteral("def step_%1(value, scale=%1.5):\n").arg(line); break;
      case 1: text += QStringLiteral("    \"\"\"Шаг %1 считает значение.\"\"\"\n").arg(line); break;
      case 2: text += QStringLiteral("    result = value * scale + %1  # поправка\n").arg(line); break;
      case 3: text += QStringLiteral("    if result > 100 and not 'skip' in str(result):\n"); break;
      case 4: text += QStringLiteral("        print(\"большое\", result)\n"); break;
      default: text += QStringLiteral("    return result\n\n"); break;
    }
  }
  QStringList chunks;
  for (qsizetype at = 0; at < text.size(); at += 24) chunks << text.mid(at, 24);
  return chunks;
}

}  // namespace zorva::bench
