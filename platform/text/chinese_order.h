#pragma once
// Texts in the order of the Chinese locale (pinyin, case ignored): the order
// of the tables' sorts and of the reports' lists of names.
#include <QStringList>

#include <vector>

namespace text {

// Each text's place in that order, counted from 0; equal texts share a place
// and the next text takes the one after (0, 1, 1, 2).
std::vector<int> chineseRanks(const QStringList& texts);

}  // namespace text
