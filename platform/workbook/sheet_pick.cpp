#include "platform/workbook/sheet_pick.h"

#include <QVariant>
#include <cmath>
#include <optional>

#include "platform/ui/prompter.h"
#include "platform/workbook/workbook.h"

namespace workbook {

namespace {

// How many decimals a number format shows: at least `fixed` (its 0s after the
// point), at most `most` (with its # and ? there).
struct ShownDecimals {
  int fixed = 0;
  int most = 0;
};

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'?'; }

// A bracket that only colours the number or names a locale or currency
// ([Red], [Color10], [$-804], [$¥-804]); conditions, elapsed times and
// numeral systems change what is shown or which section applies.
bool harmlessBracket(const QString& inside) {
  if (inside.startsWith(u'$')) return true;
  static const char* const colours[] = {"Black", "Blue", "Cyan", "Green", "Magenta", "Red", "White", "Yellow"};
  for (const char* c : colours)
    if (inside.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
  if (inside.startsWith(QLatin1String("Color"), Qt::CaseInsensitive)) {
    bool ok = false;
    inside.mid(5).toInt(&ok);
    return ok;
  }
  return false;
}

bool isCondition(const QString& inside) {
  return inside.startsWith(u'<') || inside.startsWith(u'>') || inside.startsWith(u'=');
}

// Where the text that follows sign `i` of a format ends: a quoted text, an
// escaped character (\x, !x), a space the width of x (_x), a fill (*x) or a
// bracket is one piece; any other character stands alone.
qsizetype pieceEnd(const QString& format, qsizetype i) {
  const QChar c = format[i];
  qsizetype end = i;
  if (c == u'"')
    end = format.indexOf(u'"', i + 1);
  else if (c == u'[')
    end = format.indexOf(u']', i + 1);
  else if (c == u'\\' || c == u'!' || c == u'_' || c == u'*')
    end = i + 1;
  return end < 0 || end >= format.size() ? format.size() - 1 : end;
}

// A section's signs with its pieces of literal text each made one blank and
// its brackets taken out into `brackets`: what is left are the signs that
// place the number's digits, and the literal characters of no meaning.
QString bareSigns(const QString& section, QStringList* brackets) {
  QString bare;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const qsizetype end = pieceEnd(section, i);
    if (section[i] == u'[')
      *brackets << section.mid(i + 1, end - i - 1);
    else if (end > i)
      bare += u' ';
    else
      bare += section[i];
    i = end;
  }
  return bare;
}

// The format's sections split at the semicolons that are signs of the format,
// not quoted, escaped or bracketed.
QStringList formatSections(const QString& format) {
  QStringList sections{QString()};
  for (qsizetype i = 0; i < format.size(); ++i) {
    const qsizetype end = pieceEnd(format, i);
    if (end == i && format[i] == u';')
      sections << QString();
    else
      sections.last() += format.mid(i, end - i + 1);
    i = end;
  }
  return sections;
}

// The decimals one section shows, or nullopt when the section shows the
// number otherwise than as its digits with a point: a date or time, a
// percentage (scaled by 100), an exponent, a fraction, a scaling comma, text,
// "General", or digits of another numeral system.
std::optional<ShownDecimals> sectionDecimals(const QString& section) {
  QStringList brackets;
  const QString bare = bareSigns(section, &brackets);
  for (const QString& b : brackets)
    if (!harmlessBracket(b)) return std::nullopt;
  ShownDecimals shown;
  bool point = false, digits = false;
  for (qsizetype i = 0; i < bare.size(); ++i) {
    const QChar c = bare[i];
    if (isPlaceholder(c)) {
      digits = true;
      if (point) {
        ++shown.most;
        if (c == u'0') ++shown.fixed;
      }
    } else if (c == u'.') {
      if (point) return std::nullopt;
      point = true;
    } else if (c == u',') {
      // Between two digits of the whole part it only groups thousands;
      // anywhere else it divides by a thousand.
      if (point || i == 0 || i + 1 >= bare.size() || !isPlaceholder(bare[i - 1]) || !isPlaceholder(bare[i + 1]))
        return std::nullopt;
    } else if (c == u'%' || c == u'/' || c == u'@' || (c.unicode() < 128 && c.isLetter())) {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return shown;
}

// The decimals the format shows `value` with, its section picked as the
// spreadsheet picks it: positive; negative; zero; text. nullopt for a format
// that fixes no decimals or does not show the value's own digits.
std::optional<ShownDecimals> shownDecimals(const QString& format, double value) {
  // Most number cells of an import have no format of their own.
  if (format == QLatin1String("General")) return std::nullopt;
  QStringList sections = formatSections(format);
  // A condition ([>=100]) picks the section by its own rule.
  for (const QString& s : sections) {
    QStringList brackets;
    bareSigns(s, &brackets);
    for (const QString& b : brackets)
      if (isCondition(b)) return std::nullopt;
  }
  // The text section: the fourth, or a last one that holds an @.
  if (sections.size() > 3) {
    sections = sections.mid(0, 3);
  } else if (sections.size() > 1) {
    QStringList brackets;
    if (bareSigns(sections.last(), &brackets).contains(u'@')) sections.removeLast();
  }
  const qsizetype n = sections.size();
  const QString& section = n >= 3 && value == 0 ? sections[2] : n >= 2 && value < 0 ? sections[1] : sections[0];
  const std::optional<ShownDecimals> shown = sectionDecimals(section);
  if (!shown || shown->fixed == 0 || shown->most > 15) return std::nullopt;
  return shown;
}

}  // namespace

QString cellText(const WorkbookReader& reader, int sheet, int row, int col) {
  const QVariant v = reader.cell(sheet, row, col);
  if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble())) {
    // The digits the sheet shows with the decimals its format fixes ("12.20"
    // under 0.00, #,##0.00 or 0.00"s"), without the format's other signs;
    // the sign is the value's, whatever the negative section shows.
    const double d = v.toDouble();
    if (const std::optional<ShownDecimals> shown = shownDecimals(reader.numberFormat(sheet, row, col), d)) {
      QString text = QString::number(d, 'f', shown->most);
      for (int extra = shown->most - shown->fixed; extra > 0 && text.endsWith(u'0'); --extra) text.chop(1);
      return text;
    }
  }
  return cellText(v);
}

QString cellText(const QVariant& v) {
  if (v.isNull()) return QString();
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
      return QString::number(static_cast<qint64>(d));
    }
    return QString::number(d, 'g', 15);
  }
  return v.toString();
}

CellText sheetCells(const WorkbookReader& reader, int sheet) {
  return [&reader, sheet](int row, int col) { return cellText(reader, sheet, row, col); };
}

PickOutcome pickWorkbookSheet(const QString& dialogTitle, WorkbookReader& reader, int* sheet, QString* error,
                              const QString& sheetPrompt) {
  auto& p = ui::prompter();
  const std::optional<QString> path =
      p.openFile(dialogTitle, QStringLiteral("Excel 文件 (*.xlsx *.xls);;所有文件 (*)"));
  if (!path) return PickOutcome::Cancelled;
  if (!reader.open(*path, error)) return PickOutcome::Unreadable;
  *sheet = 0;
  if (reader.sheetCount() > 1) {
    const std::optional<int> chosen = p.choose(sheetPrompt, reader.sheetNames());
    if (!chosen || *chosen < 0 || *chosen >= reader.sheetCount()) return PickOutcome::Cancelled;
    *sheet = *chosen;
  }
  return PickOutcome::Picked;
}

}  // namespace workbook
