#pragma once
// What every program does first: Chinese fonts, Chinese standard buttons, the
// program's title, and the skin of its folder.
#include <QString>

class QApplication;

namespace ui {

// Sets the application's name and display name to `programTitle` (the title
// of every prompt without its own, and the settings store's name), the
// locale to zh_CN, the font families to Simplified Chinese ones (Noto Sans
// CJK SC when installed, then WenQuanYi Micro Hei, ...) and installs Qt's
// own zh_CN translation so standard buttons read 是/否/取消, and installs the
// rules every window keeps on screen (window_rules.h).
// Returns false when the translation could not be loaded (the program still
// runs, with English buttons).
// It starts with keepFreedMemory().
bool setupApplication(QApplication& app, const QString& programTitle);

// Memory a job frees stays with the program for the next job instead of
// going back to the system at once, on large pages where the program's
// allocator can have them.
void keepFreedMemory();

// The font families of setupApplication(), on their own (tests measure
// texts with the programs' fonts).
void setProgramFonts();

// Applies `sap.urf` of `folder` as the application's style sheet. A missing
// or unreadable file leaves the look as it is; the result says whether a
// skin was applied (callers may ignore it).
bool applySkin(const QString& folder);

// Takes the skin off again (the style sheet applySkin() set).
void removeSkin();

}  // namespace ui
