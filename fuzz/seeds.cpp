// fuzz_seeds <folder>: writes seed corpora for the fuzz targets with the
// programs' own writers, one subfolder per target.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <zip.h>

#include "common/heat_list_message.h"
#include "common/network_entry_files.h"
#include "platform/text/basic.h"
#include "platform/text/gbk.h"
#include "platform/workbook/workbook.h"

namespace {

QString root;

void put(const QString& target, const QString& name, const QByteArray& bytes) {
  QDir().mkpath(root + u'/' + target);
  QFile f(root + u'/' + target + u'/' + name);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    std::exit(1);
  }
}

QByteArray gbkBytes(const QString& text) {
  QByteArray out;
  if (!gbk::encode(text, &out)) std::exit(1);
  return out;
}

void heatLists() {
  common::HeatListValues v{QStringLiteral("3"), QStringLiteral("100米"), QStringLiteral("男甲"), QStringLiteral("决赛"),
                           {QStringLiteral("101"), QStringLiteral("102"), QString(), QStringLiteral("104"),
                            QStringLiteral("105"), QString(), QStringLiteral("107"), QStringLiteral("108")}};
  put("heat_list", "chair", common::writeChairHeatList(v).text.toUtf8());
  put("heat_list", "desk", common::writeDeskHeatList(v).text.toUtf8());
  v.heatNumber = QStringLiteral(" 12 ");
  v.round = QStringLiteral("预赛");
  const QString text = common::writeChairHeatList(v).text;
  put("heat_list", "chair2", text.toUtf8());
  // A result sheet message carries a result after each lane's bib.
  put("heat_list", "results",
      QStringLiteral("Z,3,100米,男甲,决赛,101,12.5,102,12.61,,,104,13.0,105,,,,107,11.9,108,12.2,E").toUtf8());
}

void entryFiles() {
  common::EntryOptions o;
  o.school = QStringLiteral("实验中学");
  o.eventCodes = {QStringLiteral("100米"), QStringLiteral("跳远")};
  o.groupCodes = {QStringLiteral("男甲"), QStringLiteral("女甲")};
  o.unitNames = {QStringLiteral("一中"), QStringLiteral("二中")};
  o.upperLimit = 3;
  o.lowerLimit = 1;
  o.eventsPerAthlete = 2;
  o.unitTableHasRows = true;
  o.passwords = {{QStringLiteral("一中"), QStringLiteral("abc")}};
  o.namePoolHasRows = true;
  o.namePool = {{QStringLiteral("一中"), QStringLiteral("张三")}, {QStringLiteral("二中"), QStringLiteral("李四")}};
  const common::ComposedFile options = common::composeEntryOptions(o);
  if (!options.ok()) std::exit(1);
  put("entry_files", "options", gbkBytes(options.text));
  const common::ComposedFile unit = common::composeUnitEntryFile(
      QStringLiteral("一中"), {{QStringLiteral("100米"), QStringLiteral("张三"), QStringLiteral("男甲")},
                              {QStringLiteral("跳远"), QStringLiteral("王五"), QStringLiteral("女甲")}});
  if (!unit.ok()) std::exit(1);
  put("entry_files", "unit", gbkBytes(unit.text));
  put("entry_files", "collected", gbkBytes(unit.text + common::composeUnitEntryFile(QStringLiteral("二中"), {}).text));
}

void gbkTexts() {
  put("gbk", "text", gbkBytes(QStringLiteral("[校名]\r\n实验中学\r\n100米,张三,男甲;\r\n")));
  put("gbk", "mixed", gbkBytes(QStringLiteral("ABC 一二三 ～（）《》")));
}

void numbers() {
  int i = 0;
  for (double d : {22.0, -3.0, 12.5, 0.5, 1e15, 1e-5, -1.25e300})
    put("val", QString::number(i++), basic::Str(d).toUtf8());
  put("val", "time", QByteArrayLiteral("1:23.45"));
  put("val", "blanks", QByteArrayLiteral("- 1 2.5e 3"));
}

void workbooks() {
  QTemporaryDir dir;
  workbook::Workbook book;
  workbook::Sheet& s = book.addSheet(QStringLiteral("报名表"));
  s.setText(1, 1, QStringLiteral("序"));
  s.setText(1, 2, QStringLiteral("姓名"));
  s.setNumber(2, 1, 1);
  s.setText(2, 2, QStringLiteral("张三"));
  s.setNumber(3, 3, 12.5);
  book.addSheet(QStringLiteral("Sheet2")).setText(2, 2, QStringLiteral("001"));
  const QString path = dir.path() + QStringLiteral("/book.xlsx");
  QString error;
  if (!book.save(path, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::exit(1);
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::exit(1);
  const QByteArray archive = f.readAll();
  put("xlsx", "book", QByteArray(1, '\0') + archive);
  // The same workbook as its parts, for the target to pack.
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
  if (!z) std::exit(1);
  QByteArray parts(1, '\1');
  const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                         "xl/_rels/workbook.xml.rels"};
  for (const char* name : names) {
    zip_file_t* m = zip_fopen(z, name, 0);
    if (!m) std::exit(1);
    char chunk[4096];
    zip_int64_t n;
    if (name != names[0]) parts += '\0';
    while ((n = zip_fread(m, chunk, sizeof chunk)) > 0) parts.append(chunk, qsizetype(n));
    zip_fclose(m);
  }
  zip_discard(z);
  put("xlsx", "parts", parts);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  root = QString::fromLocal8Bit(argv[1]);
  heatLists();
  entryFiles();
  gbkTexts();
  numbers();
  workbooks();
  return 0;
}
