#pragma once
// The results board: one heat of the statistics table in large type. It has
// no commands of its own; the heat picker fills it, and the board lays its
// labels out in proportion to its size and then brings the picker back on top.
#include <QWidget>

#include <array>

#include "chair/awards/board_logic.h"

class QFrame;
class QGroupBox;
class QLabel;

namespace chair {

class FrmggX : public QWidget {
  Q_OBJECT
 public:
  FrmggX();
  void Form_Load();
  // The board's size as it opens.
  static QSize designSize();

  // Writes one heat's texts and makes the board's controls visible.
  void showTexts(const awards::BoardTexts& t);
  const awards::BoardLayout& layout() const { return layout_; }
  // Screen height in twips, as the layout judges "big"; set by tests.
  int screenHeightTw() const;

  QLabel* Label1 = nullptr;
  std::array<QLabel*, 4> LblRem{};
  QFrame* Line1 = nullptr;
  QFrame* Line2 = nullptr;
  std::array<QLabel*, 7> Label2{};
  std::array<QLabel*, 8> LblMc{}, LblDc{}, LblHm{}, LblXm{}, LblDw{}, LblCj{};
  QGroupBox* Frame1 = nullptr;
  QGroupBox* Frame2 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Resize();
  void apply();
  QList<QWidget*> boardControls() const;

  awards::BoardLayout layout_ = awards::designBoardLayout();
};

}  // namespace chair
