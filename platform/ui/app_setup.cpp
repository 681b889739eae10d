#include "platform/ui/app_setup.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

void keepFreedMemory() {
#if defined(__GLIBC__)
  // Past a size (32 MB at most) the allocator maps each block from the
  // system and gives it back when freed, so that every press of a button
  // over a city's entries faults a hundred megabytes in again, page by page,
  // which costs as much as the work itself. Taken from the heap and kept
  // there, a block freed by one job serves the next; the program holds on to
  // what its biggest job needed (a few hundred megabytes at that scale).
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);  // the heap is never given back
#endif
}

bool setupApplication(QApplication& app, const QString& programTitle) {
  keepFreedMemory();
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
