#include "chair/results/grid_edit.h"

#include <QApplication>
#include <QTableView>

namespace chair::results {

void commitOpenEdit(QTableView* grid) {
  QWidget* editor = QApplication::focusWidget();
  if (!grid || !editor || editor == grid || !grid->isAncestorOf(editor)) return;
  // The view ignores a widget that is not one of its open editors.
  QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget*, editor));
}

}  // namespace chair::results
