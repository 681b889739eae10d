#include "platform/ui/app_setup.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/ui/window_rules.h"

namespace ui {

void setProgramFonts() {
  // Simplified Chinese glyphs first: a Japanese-first fallback draws some
  // common characters in their Japanese forms.
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                    QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans"),
                    QStringLiteral("DejaVu Sans")});
  QApplication::setFont(font);
}

bool setupApplication(QApplication& app, const QString& programTitle) {
  // The display name follows the application name; set on its own it would be
  // appended to every window's caption.
  QApplication::setApplicationName(programTitle);
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

  setProgramFonts();
  installWindowRules();

  // Lives as long as the application.
  auto* qtbase = new QTranslator(&app);
  const bool loaded = qtbase->load(QStringLiteral("qtbase_zh_CN"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (loaded)
    QApplication::installTranslator(qtbase);
  else
    delete qtbase;
  return loaded;
}

bool applySkin(const QString& folder) {
  QFile f(folder + QStringLiteral("/sap.urf"));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QString sheet = QString::fromUtf8(f.readAll());
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    app->setStyleSheet(sheet);
    return true;
  }
  return false;
}

void removeSkin() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    app->setStyleSheet(QString());
}

}  // namespace ui
