#include "platform/ui/app_setup.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#if defined(MEET_MIMALLOC)
#include <mimalloc.h>

#include <cstddef>
#include <mutex>
#elif defined(__GLIBC__)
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
#if defined(MEET_MIMALLOC)
  // A city's tables are read into millions of small blocks, a row's values
  // and texts among those of every other row a window holds. On 4 KiB pages
  // the processor walks the page tables again for nearly every row it
  // touches, and a read of 200,000 entries took half as long again per row
  // as one of 20,000; on 2 MiB pages it does not. The allocator takes such
  // pages where the system has large ones, small ones elsewhere.
  //
  // A job's biggest blocks (a list of every entry, a sheet's rows) are each
  // mapped from the system on their own and given back when freed, so the
  // next job faulted them in again; carved from one region set aside up
  // front (address space only: its pages are taken as they are first
  // touched), they stay with the program for the next job, their pages kept
  // rather than handed back to the system between jobs (which had the next
  // job's list of edits zeroed anew, page by page). Set aside once; where
  // the system refuses it, the blocks come from the system as before.
  static std::once_flag once;
  std::call_once(once, [] {
    mi_option_enable(mi_option_large_os_pages);
    mi_option_disable(mi_option_allow_decommit);
    // A thread started for a job (a sheet laid out beside another, the
    // workbook writer's first save) took its first blocks from memory
    // faulted in anew, page by page, as if it would live too short to
    // deserve the region's.
    mi_option_set(mi_option_eager_commit_delay, 0);
    mi_reserve_os_memory(std::size_t(1) << 30, true, true);
  });
#elif defined(__GLIBC__)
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
