#pragma once
class QTableView;

namespace chair::results {

// A value still being typed into a cell of `grid` goes into its model.
void commitOpenEdit(QTableView* grid);

}  // namespace chair::results
