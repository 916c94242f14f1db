// Memory of typeset formulas: one window renders N display formulas through
// the answer renderer (MarkdownView → LaTeXView, pictures typeset on the
// window's one typesetting page), and the proportional memory (PSS) of the
// app process and of the web engine's processes is read once every formula
// is typeset. The reference in the same run is the same window with
// one formula; the result is the ratio of the two.
//   build/bench/bench_formula_memory [formulas (100)]
// Each measurement runs in a fresh child process of this program (the web
// engine starts once per process), offscreen unless QT_QPA_PLATFORM says
// otherwise. Without QTWEBENGINE_CHROMIUM_FLAGS the app's own setting applies
// (--renderer-process-limit=1); set the variable to compare others.

#include "BenchViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)

namespace {

struct ProcessInfo {
  qint64 ppid = 0;
  QString name;
};

QHash<qint64, ProcessInfo> processTable() {
  QHash<qint64, ProcessInfo> table;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const qint64 pid = entry.toLongLong(&ok);
    if (!ok) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromLatin1(stat.readAll());
    const qsizetype open = line.indexOf(u'('), close = line.lastIndexOf(u')');
    if (open < 0 || close < open) continue;
    const QStringList rest = line.mid(close + 2).split(u' ');
    if (rest.size() < 2) continue;
    table.insert(pid, {rest.at(1).toLongLong(), line.mid(open + 1, close - open - 1)});
  }
  return table;
}

// Proportional set size of one process, in kB (0 if it is gone).
qint64 pssKb(qint64 pid) {
  QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  if (!rollup.open(QIODevice::ReadOnly)) return 0;
  // /proc files tell no size: read them whole rather than up to atEnd().
  for (const QByteArray& line : rollup.readAll().split('\n'))
    if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toLongLong();
  return 0;
}

struct Measurement {
  qint64 appKb = 0;
  qint64 webKb = 0;
  int webProcesses = 0;
};

// This process and every descendant (the web engine's zygote, renderer, GPU
// and utility processes).
Measurement measure() {
  const QHash<qint64, ProcessInfo> table = processTable();
  const qint64 self = QCoreApplication::applicationPid();
  Measurement m;
  m.appKb = pssKb(self);
  QList<qint64> frontier{self};
  while (!frontier.isEmpty()) {
    const qint64 parent = frontier.takeFirst();
    for (auto it = table.begin(); it != table.end(); ++it) {
      if (it.value().ppid != parent) continue;
      frontier.append(it.key());
      m.webKb += pssKb(it.key());
      ++m.webProcesses;
    }
  }
  return m;
}

int runChild(int argc, char** argv, int formulas) {
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QtWebEngineQuick::initialize();
  QGuiApplication app(argc, argv);

  QString answer = QStringLiteral("Формулы:\n\n");
  for (int i = 0; i < formulas; ++i)
    answer += QStringLiteral("$$\\sum_{k=1}^{%1} \\frac{k^2}{%2 + \\sqrt{k}} = x_{%1}$$\n\n").arg(i + 1).arg(i + 2);

  QQmlEngine engine;
  zorva::bench::prepareEngine(engine);
  std::unique_ptr<QQuickWindow> root = zorva::bench::makeWindow(
      engine,
      "import QtQuick\nimport Zorva.Ui\nimport Zorva.Content\n"
      "Window { width: 900; height: 1000; visible: true; color: ZorvaColor.background\n"
      "  property alias view: view\n"
      "  Flickable { anchors.fill: parent; contentHeight: view.height + 32\n"
      "    MarkdownView { id: view; x: 16; y: 16; width: parent.width - 32 } } }\n",
      QUrl(QStringLiteral("qrc:/bench/Formulas.qml")));
  QElapsedTimer clock;
  clock.start();
  root->property("view").value<QObject*>()->setProperty("text", answer);

  // Every formula has reported its height (no view is left at its first 40).
  const auto ready = [&] {
    int typeset = 0;
    QList<QQuickItem*> items{root->contentItem()};
    while (!items.isEmpty()) {
      QQuickItem* item = items.takeLast();
      if (item->objectName() == QLatin1String("latexView") && item->property("reportedHeight").toReal() != 40.0)
        ++typeset;
      items.append(item->childItems());
    }
    return typeset == formulas;
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &app, [&] {
    if (ready() || clock.elapsed() > 180000) app.quit();
  });
  poll.start(100);
  app.exec();
  const qint64 readyMs = clock.elapsed();
  const bool allReady = ready();
  // Let the renderer settle (garbage collection, tiles) before reading.
  QTimer::singleShot(zorva::bench::sized(3000, 0), &app, &QCoreApplication::quit);
  app.exec();
  const Measurement m = measure();
  std::fflush(stdout);
  std::printf("formulas=%d ready=%d ready_ms=%lld app_pss_kb=%lld web_pss_kb=%lld web_processes=%d\n", formulas,
              allReady ? 1 : 0, static_cast<long long>(readyMs), static_cast<long long>(m.appKb),
              static_cast<long long>(m.webKb), m.webProcesses);
  std::fflush(stdout);
  return allReady && zorva::bench::otherErrors() == 0 ? 0 : 2;
}

QHash<QString, qint64> runMeasurement(const QString& self, int formulas) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(self, {QStringLiteral("--child"), QString::number(formulas)});
  child.waitForFinished(240000);
  QHash<QString, qint64> values;
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  for (const QString& line : out.split(u'\n'))
    if (line.startsWith(QLatin1String("formulas=")))
      for (const QString& pair : line.split(u' ')) values.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1).toLongLong());
  // A crash, a QML error or a formula left untypeset fails the run.
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !values.contains(QStringLiteral("ready")))
    values.insert(QStringLiteral("failed"), qMax(1, child.exitCode()));
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && qstrcmp(argv[1], "--child") == 0) return runChild(argc, argv, QByteArray(argv[2]).toInt());

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  const int formulas = argc > 1 ? QByteArray(argv[1]).toInt() : zorva::bench::sized(100, 3);
  const QString self = QCoreApplication::applicationFilePath();
  QTextStream out(stdout);
  const auto show = [&](const char* label, const QHash<QString, qint64>& v) {
    out << label << ": " << v.value(QStringLiteral("formulas")) << " formula(s), typeset in "
        << v.value(QStringLiteral("ready_ms")) << " ms; web engine " << v.value(QStringLiteral("web_pss_kb")) / 1024
        << " MB PSS in " << v.value(QStringLiteral("web_processes")) << " process(es); app process "
        << v.value(QStringLiteral("app_pss_kb")) / 1024 << " MB" << (v.contains(QStringLiteral("failed")) ? " (FAILED)" : "")
        << Qt::endl;
  };
  const auto reference = runMeasurement(self, 1);
  show("reference", reference);
  const auto many = runMeasurement(self, formulas);
  show("measured ", many);
  const double webRatio = double(many.value(QStringLiteral("web_pss_kb"))) /
                          double(qMax<qint64>(1, reference.value(QStringLiteral("web_pss_kb"))));
  const double totalRatio =
      double(many.value(QStringLiteral("web_pss_kb")) + many.value(QStringLiteral("app_pss_kb"))) /
      double(qMax<qint64>(1, reference.value(QStringLiteral("web_pss_kb")) + reference.value(QStringLiteral("app_pss_kb"))));
  const double perFormulaMb =
      double(many.value(QStringLiteral("web_pss_kb")) + many.value(QStringLiteral("app_pss_kb")) -
             reference.value(QStringLiteral("web_pss_kb")) - reference.value(QStringLiteral("app_pss_kb"))) /
      1024.0 / qMax(1, formulas - 1);
  out << "web engine PSS ratio " << formulas << ":1 = " << QString::number(webRatio, 'f', 2) << "x; app + web engine "
      << QString::number(totalRatio, 'f', 2) << "x; " << QString::number(perFormulaMb, 'f', 2)
      << " MB per formula above one" << Qt::endl;
  return many.contains(QStringLiteral("failed")) || reference.contains(QStringLiteral("failed")) ? 1 : 0;
}
