#include "chair/heats/lane_draw.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMap>

#include <random>

#include "time_bounds.h"

using namespace chair::heats;

namespace {

// A lane heat from a compact text: lanes separated by "|", each "name/unit"
// ("" for an empty lane); the bib is "#" + name.
HeatRow heat(const QString& number, const QString& event, const QString& group, const QString& lanes) {
  HeatRow row;
  row.heatNumber() = number;
  row.event() = event;
  row.group() = group;
  row.round() = QStringLiteral("初赛");
  const QStringList parts = lanes.split(u'|');
  for (int lane = 1; lane <= 8; ++lane) {
    const QString cell = lane <= parts.size() ? parts[lane - 1] : QString();
    if (cell.isEmpty()) {
      row.unit(lane) = QStringLiteral("");
      row.bib(lane) = QStringLiteral("");
      continue;
    }
    const QStringList nu = cell.split(u'/');
    row.name(lane) = nu[0];
    row.unit(lane) = nu.value(1);
    row.bib(lane) = QStringLiteral("#") + nu[0];
  }
  return row;
}

// Units of a heat's lanes as one text, e.g. "A,A,B" (occupied lanes only).
QString units(const HeatRow& row) {
  QStringList out;
  for (int lane = 1; lane <= 8; ++lane) {
    if (!isBlank(row.name(lane))) out << trimmed(row.unit(lane));
  }
  return out.join(u',');
}

QString occupancy(const HeatRow& row) {
  QString s;
  for (int lane = 1; lane <= 8; ++lane) s += isBlank(row.name(lane)) ? u'.' : u'x';
  return s;
}

// Values from a script, then `rest` for ever.
RandomSource scripted(QVector<double> values, double rest = 0.0) {
  auto pos = std::make_shared<int>(0);
  return [values, rest, pos]() { return *pos < values.size() ? values[(*pos)++] : rest; };
}

// Picks heat position p (1-based) of n heats and lane k: the values that give them.
double at(int p, int n) { return (p - 0.5) / n; }
double lane(int k) { return (k - 0.5) / 8; }

}  // namespace

TEST(LaneDraw, KeepsEveryAthleteAndEveryHeatsOccupiedLanes) {
  QVector<HeatRow> rows;
  for (int h = 1; h <= 20; ++h) {  // more heats than the old grid held
    QStringList lanes;
    for (int lane = 1; lane <= 8; ++lane) {
      lanes << ((lane == 1 || (h % 3 == 0 && lane == 8)) ? QString()
                                                         : QStringLiteral("P%1_%2/U%3").arg(h).arg(lane).arg(lane % 4));
    }
    rows << heat(QString::number(h), "100米", "男", lanes.join('|'));
  }
  rows << heat("21", "200米", "男", "|a/U1|b/U2|c/U3");
  const QVector<HeatRow> before = rows;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  drawLanes(rows, [&] { return dist(gen); });

  QMap<QString, QPair<QString, QString>> athletes;  // name -> unit, bib
  for (const HeatRow& r : before) {
    for (int l = 1; l <= 8; ++l) {
      if (r.name(l)) athletes[*r.name(l)] = {*r.unit(l), *r.bib(l)};
    }
  }
  int moved = 0;
  QSet<QString> seen;
  for (int i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(occupancy(rows[i]), occupancy(before[i])) << i;
    for (int l = 1; l <= 8; ++l) {
      if (isBlank(rows[i].name(l))) continue;
      const QString name = *rows[i].name(l);
      EXPECT_FALSE(seen.contains(name));
      seen.insert(name);
      EXPECT_EQ(athletes[name], qMakePair(*rows[i].unit(l), *rows[i].bib(l)));
      EXPECT_EQ(i == 20, name.size() == 1) << "athletes stay in their event and group";
      moved += rows[i].name(l) != before[i].name(l) ? 1 : 0;
    }
  }
  EXPECT_EQ(seen.size(), athletes.size());
  EXPECT_GT(moved, 20);
}

TEST(LaneDraw, ExchangesThePickedLanesAndLosesAttemptsOnEmptyOnes) {
  QVector<HeatRow> rows{heat("001", "100米", "男", "|a/U1|b/U2|c/U3"),
                        heat("002", "100米", "男", "|d/U4|e/U5|f/U6")};
  // Attempt 1: lane 2 of heat 1 with lane 4 of heat 2. Attempt 2: first pick
  // on empty lane 1, lost. Attempt 3: second pick on an empty lane, lost.
  // Then every attempt picks lane 1 (empty).
  drawLanes(rows, scripted({at(1, 2), lane(2), at(2, 2), lane(4),  //
                            at(2, 2), lane(1),                      //
                            at(1, 2), lane(3), at(2, 2), lane(8)}));
  EXPECT_EQ(rows[0].name(2), Text("f"));
  EXPECT_EQ(rows[0].unit(2), Text("U6"));
  EXPECT_EQ(rows[0].bib(2), Text("#f"));
  EXPECT_EQ(rows[1].name(4), Text("a"));
  EXPECT_EQ(units(rows[0]), "U6,U2,U3");
  EXPECT_EQ(units(rows[1]), "U4,U5,U1");
}

TEST(LaneDraw, EveryHeatOfALargeEventTakesPart) {
  QVector<HeatRow> rows;
  for (int h = 1; h <= 17; ++h) rows << heat(QString::number(h), "100米", "男", QStringLiteral("p%1/U").arg(h));
  drawLanes(rows, scripted({at(17, 17), lane(1), at(16, 17), lane(1)}));
  EXPECT_EQ(rows[16].name(1), Text("p16"));
  EXPECT_EQ(rows[15].name(1), Text("p17"));
}

TEST(LaneDraw, PooledAndUnnumberedRowsAreLeftAloneOthersComeBackTrimmed) {
  HeatRow pooled;
  pooled.heatNumber() = "003SP";
  pooled.event() = "1500米";
  pooled.f[4] = " 0101 ";
  HeatRow unnumbered = heat("x", "100米", "男", " a /U1");
  unnumbered.heatNumber() = std::nullopt;
  HeatRow spaced = heat("001", "100米", "男", " a / U1 |   /U2");
  spaced.bib(1) = " #a ";
  spaced.name(3) = std::nullopt;
  spaced.unit(3) = std::nullopt;
  spaced.bib(3) = " 9 ";
  QVector<HeatRow> rows{pooled, unnumbered, spaced};
  drawLanes(rows, scripted({}, 0.0));
  EXPECT_EQ(rows[0], pooled);
  EXPECT_EQ(rows[1], unnumbered);
  EXPECT_EQ(rows[2].name(1), Text("a"));
  EXPECT_EQ(rows[2].unit(1), Text("U1"));
  EXPECT_EQ(rows[2].bib(1), Text("#a"));
  EXPECT_EQ(rows[2].name(2), Text(""));  // blanks only: an empty lane, written as ""
  EXPECT_EQ(rows[2].name(3), Text(""));  // Null comes back as ""
  EXPECT_EQ(rows[2].unit(3), Text(""));
  EXPECT_EQ(rows[2].bib(3), Text("9"));  // an unnamed lane never moves
}

TEST(SeparateUnits, WorkedExamples) {
  QVector<HeatRow> rows{heat("1", "E", "G", "a/A|b/A|c/B"), heat("2", "E", "G", "d/A|e/C"),
                        heat("3", "E", "G", "f/B|g/B")};
  separateUnits(rows);
  EXPECT_EQ(units(rows[0]), "A,C,B");
  EXPECT_EQ(units(rows[1]), "A,B");
  EXPECT_EQ(units(rows[2]), "A,B");
  EXPECT_EQ(rows[0].name(2), Text("e"));
  EXPECT_EQ(rows[2].name(1), Text("b"));

  QVector<HeatRow> second{heat("1", "E", "G", "a/A|b/B"), heat("2", "E", "G", "c/C|d/C")};
  separateUnits(second);
  EXPECT_EQ(units(second[0]), "C,B");
  EXPECT_EQ(units(second[1]), "A,C");
  EXPECT_EQ(second[1].name(1), Text("a"));
}

TEST(SeparateUnits, PartnerSearchOrderAndLimits) {
  struct Case {
    const char* what;
    QStringList heats;
    QStringList expected;
  };
  const Case cases[] = {
      {"later lane moves, to the first heat that offers a partner",
       {"a/A|b/B|c/A", "d/B|e/A", "f/C|g/D"},
       {"A,B,C", "B,A", "A,D"}},
      {"one heat: nothing moves", {"a/A|b/A"}, {"A,A"}},
      {"last heat: earlier lane moves, heats listing the unit are passed over",
       {"a/X|b/Y", "c/C|d/D", "e/C|f/C"},
       {"C,Y", "C,D", "X,C"}},
      {"three of one unit in the last heat: only one leaves",
       {"a/A|b/B", "c/C|d/C|e/C"},
       {"C,B", "A,C,C"}},
      {"units compared exactly: a name inside another is no repeat",
       {"a/X|b/Y", "c/一中|d/一中学"},
       {"X,Y", "一中,一中学"}},
      {"case and inner characters differ, outer blanks do not",
       {"a/abc|b/ABC|c/ abc ", "d/Q"},
       {"abc,ABC,Q", "abc"}},
      {"blank units never move and are never partners",
       {"a/|b/|c/A|d/A", "e/|f/B"},
       {",,A,B", ",A"}},
  };
  for (const Case& c : cases) {
    QVector<HeatRow> rows;
    for (int i = 0; i < c.heats.size(); ++i) rows << heat(QString::number(i + 1), "E", "G", c.heats[i]);
    separateUnits(rows);
    QStringList got;
    for (const HeatRow& r : rows) got << units(r);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(SeparateUnits, WorksWithinEachEventAndGroupAndOverManyHeats) {
  QVector<HeatRow> rows;
  // Twenty heats of A, A; then one heat of another group offering B.
  for (int h = 1; h <= 20; ++h) rows << heat(QString::number(h), "E", "G", QStringLiteral("p%1/A|q%1/A").arg(h));
  rows << heat("21", "E", "H", "x/B|y/C");
  QVector<HeatRow> pooledToo = rows;
  separateUnits(rows);
  for (int h = 0; h < 20; ++h) EXPECT_EQ(units(rows[h]), "A,A") << h;
  EXPECT_EQ(units(rows[20]), "B,C");

  // A partner in heat 18 is found for heat 1.
  rows = pooledToo;
  rows[17] = heat("18", "E", "G", "z/Z|p18/A");
  separateUnits(rows);
  EXPECT_EQ(units(rows[0]), "A,Z");
}

TEST(SeparateUnits, AGroupOfThousandsOfHeatsAndFewUnitsIsSeparatedInMoments) {
  // Four units over eight lanes: every heat holds a unit twice whatever the
  // pass does, so a partner is looked for again and again, and the later
  // heats offer one less and less often.
  std::mt19937 gen(7);
  QVector<HeatRow> rows;
  QMap<QString, int> before;
  for (int h = 1; h <= 4000; ++h) {
    QStringList lanes;
    for (int k = 0; k < 8; ++k) lanes << QStringLiteral("n%1_%2/U%3").arg(h).arg(k).arg(gen() % 4);
    rows << heat(QString::number(h), "E", "G", lanes.join(u'|'));
    for (const QString& u : units(rows.back()).split(u',')) ++before[u];
  }
  QElapsedTimer t;
  t.start();
  separateUnits(rows);
  // Walking the later heats for each partner took a quarter of a minute.
  if (testenv::kTimeBoundsHold) EXPECT_LT(t.elapsed(), 4000);
  QMap<QString, int> after;
  for (const HeatRow& r : rows)
    for (const QString& u : units(r).split(u',')) ++after[u];
  EXPECT_EQ(after, before);
}

TEST(SameUnitRows, FlagsEachRowWithARepeatedUnitOnce) {
  HeatRow nullLane = heat("4", "E", "G", "a/A|b/B|c/A");
  nullLane.unit(8) = std::nullopt;
  HeatRow pooled;
  pooled.heatNumber() = "5SP";
  pooled.f[12] = "0101";
  pooled.f[13] = " 0101";
  QVector<HeatRow> rows{
      heat("1", "E", "G", "a/A|b/B|c/C"),        // clean
      heat("2", "E", "G", "a/A|b/B|c/A|d/B|e/A"),  // several repeats: once
      heat("3", "E", "G", "a/一中|b/一中学|c/ABC|d/abc"),
      nullLane,                                   // a Null lane drops out only
      pooled,                                     // pooled rows are read too
      heat("6", "E", "G", "a/|b/|c/ A |d/A"),     // blanks never pair; trimmed
  };
  EXPECT_EQ(sameUnitRows(rows), (QVector<int>{1, 3, 4, 5}));
}
