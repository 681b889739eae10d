#include <gtest/gtest.h>

#include <QStringList>

#include <iostream>

#include "recordset_reference.h"

// Seeded random operations of every kind on tables large enough for the
// recordset's fast paths, in both write modes: after every step the view,
// bookmarks, position and pending changes agree with a plain model of the
// header, a grid that follows the signals shows the view, and the table
// read through another connection agrees with the model's stored rows.
TEST(RecordsetReference, EveryStepAgreesWithTheModelAndTheTable) {
  QStringList failing;
  std::optional<dbcheck::Divergence> first;
  const std::vector<quint64> seeds = dbcheck::seedsToCheck();
  // On every run, passing too: how many seeds it took.
  std::cout << "recordset check: " << seeds.size() << " seeds\n";
  RecordProperty("seeds", int(seeds.size()));
  for (const quint64 seed : seeds) {
    const auto d = dbcheck::checkSeed(seed);
    if (!d) continue;
    failing << QString::number(seed);
    if (!first) first = d;
  }
  EXPECT_TRUE(failing.isEmpty()) << "seeds " << failing.join(", ").toStdString() << " diverge; the first:\n"
                                 << dbcheck::describe(*first).toStdString();
}
