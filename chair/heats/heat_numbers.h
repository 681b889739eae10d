#pragma once
// When two heat numbers name the same heat. The stations key a heat by its
// number as typed, trimmed; the next-round builder counts on from the number
// a text begins with. So "5", " 5" and "005" are one heat, and so are "007"
// and the " 7" the builder writes after "6".
#include <QSet>
#include <QString>

namespace chair::heats {

// True when the two texts, blanks removed, are equal (ASCII case aside), or
// when both begin with digits and those name the same number.
bool sameHeatNumber(const QString& a, const QString& b);

// Heat numbers in use, asked whether a new number names one of them; by the
// rule of sameHeatNumber, without a walk through all of them per question.
class HeatNumbersInUse {
 public:
  void add(const QString& number);
  bool contains(const QString& number) const;

 private:
  QSet<QString> texts_;
  QSet<double> numbers_;
};

}  // namespace chair::heats
