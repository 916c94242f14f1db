#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace zorva {

namespace {

// The labels of the file dialog Qt draws itself where the desktop offers
// none; Qt's shipped translations do not carry its context.
class FallbackDialogTexts final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (!context || !source) return {};
    if (std::strcmp(context, "FileDialog") != 0 && std::strcmp(context, "FolderDialog") != 0) return {};
    if (std::strcmp(source, "File name") == 0) return QStringLiteral("Имя файла");
    if (std::strcmp(source, "Filter") == 0) return QStringLiteral("Тип файла");
    return {};
  }
};

}  // namespace

void installQtTranslations(QCoreApplication& app) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  // Qt formats numbers and dates in the default locale (its own open
  // dialog's "18 дек. 2026"), which would otherwise follow the system's,
  // English included, around the Russian texts.
  QLocale::setDefault(russian);
  auto* qtBase = new QTranslator(&app);
  if (qtBase->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
    QCoreApplication::installTranslator(qtBase);
  else
    delete qtBase;
  QCoreApplication::installTranslator(new FallbackDialogTexts(&app));
}

}  // namespace zorva
