// The report engine: display masks, pagination with groups and totals, bands kept whole, page
// sizes, and the PDF that the same pages produce.

#include "common/report/chart.h"
#include "common/report/layout.h"
#include "common/report/render.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;

namespace {

// Tests the report engine with Qt Test: value masks through format and isBlankDate, the layout of
// a Definition over rows into a Document of pages, and the output of those pages as PDF, to a
// printer and in a preview. Most tests build auditReport and lay out auditRows, then inspect the
// Document's per-page texts and item rectangles, measured in millimetres. The PDF tests run
// pdftotext or pdfinfo when found on the path and skip otherwise. The preview tests either swap in
// a hook through setPreviewHook and restore the previous one, or let the real dialog open and
// close it from a zero-delay timer.
const QString kTitle = QStringLiteral("Rastro no Período de 01/03/2024 à 31/03/2024");
const QString kLegend = QStringLiteral("Lengeda: A - Alteração | B - Baixa | R - Relatório");
const char *const kOperators[] = {"ANA", "BRUNO", "CARLA"};
// 2 days of 18 rows give 36 rows per operator and 108 in all. groupTotalsAndSummary and the
// chart's drawing rebuild the row order from these same constants, so changing them moves the
// expectations along with the data.
constexpr int kDays = 2, kRowsPerDay = 18;
// This is 279 mm, where the 8 mm footer band starts; its legend sits 2 mm lower, at 281.
constexpr double kFooterTop = 297 - 10 - 8;  // A4 height - bottom margin - page footer

// Every seventh index starting at 3 (3, 10, 17, …) gives -50.5, so totals mix signs. Any other
// index gives 1000 + i × 12.34; for example, i = 1 gives 1012.34, printed "1.012,34". Rows and
// expected totals both call this with the same running index.
double valueOf(int i) {
  return i % 7 == 3 ? -50.5 : 1000 + i * 12.34;  // amounts in cents, as stored
}

// The audit trail's report: rows grouped by operator, then by date, with day and operator totals.
QList<QVariantMap> auditRows() {
  // The rows come in operator, day, minute order, which is the order the two groups break on. The
  // index i runs on across all three loops, so each row's value is unique to its position.
  QList<QVariantMap> rows;
  int i = 0;
  for (const char *op : kOperators) {
    for (int day = 0; day < kDays; ++day) {
      for (int k = 0; k < kRowsPerDay; ++k, ++i) {
        rows << QVariantMap{{"operador", QString::fromLatin1(op)},
                            {"data", QDate(2024, 3, 4 + day)},
                            {"hora", QTime(8, 0).addSecs(60 * k)},
                            {"rotina", "CLIENTE"},
                            {"operacao", "A"},
                            {"historico", QStringLiteral("Alteração %1").arg(i)},
                            {"valor", valueOf(i)}};
      }
    }
  }
  return rows;
}

// The fixed clock makes the header's date and time print as "05/04/2024" and "14:30:15" on every
// run.
Definition auditReport() {
  Definition r;
  r.now = QDateTime(QDate(2024, 4, 5), QTime(14, 30, 15));
  // Band items take {x, y, width, height} relative to the band; the first item of a page lands at
  // the 10 mm top margin. The rule draws no text, so the title, date, time and page count are the
  // page's first four texts.
  r.pageHeader(20)
      .text({0, 0, 130, 7}, kTitle, {.size = 12, .bold = true})
      .date({150, 0, 40, 5}, {.align = Align::Right})
      .time({150, 5, 40, 5}, {.align = Align::Right})
      .pageOfPages({140, 10, 50, 5}, {.align = Align::Right}, "Página %1 de %2")
      .rule(19);
  // Under the page header, this band's first text "Hora" is the fifth text of each page.
  r.columnHeader(6)
      .text({0, 0, 20, 5}, "Hora", {.bold = true})
      .text({22, 0, 25, 5}, "Rotina", {.bold = true})
      .text({49, 0, 8, 5}, "Op", {.bold = true})
      .text({60, 0, 80, 5}, "Histórico", {.bold = true})
      .text({150, 0, 40, 5}, "Valor", {.bold = true, .align = Align::Right});
  // The first group declared is the outer one: operator breaks enclose date breaks. Inside a group
  // footer, sum and count cover that group's rows, 36 per operator here.
  Group &op = r.group({"operador"});
  op.header.setHeight(7).expr({0, 1, 120, 5}, [](const Context &c) { return "Operador(a): " + c.text("operador"); },
                              {.bold = true});
  op.footer.setHeight(7).expr({0, 1, 190, 5}, [](const Context &c) {
    return QStringLiteral("Total de %1: %2 em %3 registros")
        .arg(c.text("operador"), format(c.sum("valor"), "#,##0.00"))
        .arg(c.count());
  });
  // The date group breaks again under each operator, even though the same two dates recur across
  // operators.
  Group &day = r.group({"data"});
  day.header.setHeight(6).expr({5, 0, 60, 5}, [](const Context &c) { return "Data: " + c.text("data", "dd/MM/yyyy"); });
  day.footer.setHeight(6)
      .text({100, 0, 48, 5}, "Total do dia:", {.align = Align::Right})
      .expr({150, 0, 40, 5}, [](const Context &c) { return format(c.sum("valor"), "#,##0.00"); },
            {.align = Align::Right});
  r.detail(5)
      .field({0, 0, 20, 5}, "hora", "hh:mm:ss")
      .field({22, 0, 25, 5}, "rotina")
      .field({49, 0, 8, 5}, "operacao")
      .field({60, 0, 80, 5}, "historico")
      .field({150, 0, 40, 5}, "valor", "#,##0.00", {.align = Align::Right});
  // The summary's items are declared label, total, count, and the tests read them in that order by
  // position after "Total Geral".
  r.summary(10)
      .text({100, 2, 48, 5}, "Total Geral", {.bold = true, .align = Align::Right})
      .expr({150, 2, 40, 5}, [](const Context &c) { return format(c.sum("valor"), "#,##0.00"); },
            {.bold = true, .align = Align::Right})
      .expr({0, 2, 60, 5}, [](const Context &c) { return QStringLiteral("Registros: %1").arg(c.count()); });
  // The footer is 8 mm, matching kFooterTop: a rule at its top and the legend 2 mm below it.
  r.pageFooter(8).rule(0).text({0, 2, 190, 5}, kLegend, {.size = 7});
  return r;
}

// Concatenates the texts of all pages in page order, so labels and the values that follow them
// stay adjacent across the whole report.
QStringList allTexts(const Document &doc) {
  QStringList texts;
  for (int p = 0; p < doc.pageCount(); ++p) texts += doc.pageTexts(p);
  return texts;
}

// Keeps only texts starting with prefix, preserving document order, so group sequences can be
// compared as lists.
QStringList matching(const QStringList &texts, const QString &prefix) {
  QStringList out;
  for (const QString &t : texts)
    if (t.startsWith(prefix)) out << t;
  return out;
}

// Words of a text with runs of blanks made one, as pdftotext spaces them.
QString squeezed(const QString &s) { return s.simplified(); }

}  // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name without the suffix.
class TestReport : public QObject {
  Q_OBJECT

 private slots:
  void masks_data();
  void masks();
  void blankDates_data();
  void blankDates();

  void groupedReportPaginates();
  void groupTotalsAndSummary();
  void bandTooTallMovesWhole();
  void groupHeaderStaysWithItsFirstLine();
  void bandTallerThanAPageDoesNotLoop();
  void scopesOfSumsAndCounts();
  void groupKeys_data();
  void groupKeys();
  void printWhenHidesBands();
  void emptySourcePrintsHeadersAndSummary();
  void landscapeDiffersFromPortrait();
  void modelSourceReadsColumnsByName();
  void modelSourceOfAQueryModelWithoutQueryIsEmpty();

  void pdfHoldsTheLaidOutTexts_data();
  void pdfHoldsTheLaidOutTexts();
  void pdfToUnwritablePathFails();
  void closingPageHoldsAChart();
  void previewGoesToTheHook();
  void previewWindowShowsThePages();
};

// Masks seen here: '#' and '0' digit places, with ',' grouping printed as '.' and '.' decimals
// printed as ','. Rounding is half away from zero, and literal prefixes are kept. Date and time
// patterns use Qt's codes, and '9' places take the value's digits in order.
void TestReport::masks_data() {
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("mask");
  QTest::addColumn<QString>("expected");

  QTest::newRow("thousands") << QVariant(1234.56) << "#,##0.00"
                             << "1.234,56";
  QTest::newRow("millions, rounded") << QVariant(1234567.891) << "#,##0.00"
                                     << "1.234.567,89";
  QTest::newRow("negative") << QVariant(-1234.5) << "#,##0.00"
                            << "-1.234,50";
  QTest::newRow("zero") << QVariant(0.0) << "#,##0.00"
                        << "0,00";
  // -0.004 rounds to zero and prints without a minus sign.
  QTest::newRow("negative that rounds to zero") << QVariant(-0.004) << "#,##0.00"
                                                << "0,00";
  // The double nearest 1.005 lies just below it, so getting 1,01 requires rounding the decimal as
  // written, not the binary value.
  QTest::newRow("half a cent as typed rounds up") << QVariant(1.005) << "#,##0.00"
                                                  << "1,01";
  QTest::newRow("rounding carries into thousands") << QVariant(999.999) << "#,##0.00"
                                                   << "1.000,00";
  QTest::newRow("half a cent as stored in binary rounds up") << QVariant(2.675) << "#,##0.00"
                                                            << "2,68";
  // Half a cent below zero rounds away from zero to -0,01, mirroring the positive case.
  QTest::newRow("minus half a cent") << QVariant(-0.005) << "#,##0.00"
                                     << "-0,01";
  // The minus sign goes in front of the literal prefix, not between the prefix and the digits.
  QTest::newRow("negative with a prefix") << QVariant(-10.0) << "R$ #,##0.00"
                                          << "-R$ 10,00";
  // A Money built from -123456 centavos prints as -1.234,56, two decimal places from the centavos.
  QTest::newRow("a money value") << QVariant::fromValue(Money::fromCentavos(-123456)) << "#,##0.00"
                                 << "-1.234,56";
  QTest::newRow("a money value without mask") << QVariant::fromValue(Money::fromCentavos(123456)) << ""
                                              << "1.234,56";
  QTest::newRow("integer column") << QVariant(1500) << "#,##0.00"
                                  << "1.500,00";
  QTest::newRow("decimal text from the database") << QVariant(QString("1234.5")) << "#,##0.00"
                                                  << "1.234,50";
  QTest::newRow("no grouping") << QVariant(1234.5) << "0.00"
                               << "1234,50";
  QTest::newRow("no grouping rounds as amounts do") << QVariant(2.675) << "0.00"
                                                   << "2,68";
  // 1e20 is above the largest 64-bit integer (about 9.22e18), so the digits must not pass through
  // a qint64.
  QTest::newRow("beyond 64 bits") << QVariant(1e20) << "0.00"
                                  << "100000000000000000000,00";
  QTest::newRow("percent") << QVariant(12.5) << "0.00"
                           << "12,50";
  QTest::newRow("zero padded") << QVariant(42) << "000000"
                               << "000042";
  // A value with more digits than the zero mask is printed whole, not cut to six places.
  QTest::newRow("zero padded wider than mask") << QVariant(1234567) << "000000"
                                               << "1234567";
  QTest::newRow("zero padded from text") << QVariant(QString("17")) << "00000"
                                         << "00017";
  QTest::newRow("zero padded rounds") << QVariant(42.7) << "000000"
                                      << "000043";
  QTest::newRow("literal prefix") << QVariant(10.0) << "R$ #,##0.00"
                                  << "R$ 10,00";
  QTest::newRow("optional decimals used") << QVariant(1.5) << "0.##"
                                          << "1,5";
  QTest::newRow("optional decimals rounded half away from zero") << QVariant(-1.2345) << "0.###"
                                                                << "-1,235";
  // The zero padding goes after the minus sign: -42.5 rounds to -43, then pads to -000043.
  QTest::newRow("zero padded rounds half away from zero") << QVariant(-42.5) << "000000"
                                                          << "-000043";
  QTest::newRow("optional decimals dropped") << QVariant(2.0) << "0.##"
                                             << "2";
  QTest::newRow("null amount") << QVariant() << "#,##0.00"
                               << "";
  QTest::newRow("empty text amount") << QVariant(QString()) << "#,##0.00"
                                     << "";
  QTest::newRow("text that is no number stays") << QVariant(QString("abc")) << "#,##0.00"
                                                << "abc";
  QTest::newRow("double without mask") << QVariant(1234.5) << ""
                                       << "1234,5";

  QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "dd/MM/yyyy"
                        << "29/02/2024";
  QTest::newRow("date without mask") << QVariant(QDate(2024, 1, 31)) << ""
                                     << "31/01/2024";
  QTest::newRow("date text") << QVariant(QString("2024-03-05")) << "dd/MM/yyyy"
                             << "05/03/2024";
  QTest::newRow("date-time text") << QVariant(QString("2024-03-05 10:11:12")) << "dd/MM/yyyy hh:mm"
                                  << "05/03/2024 10:11";
  QTest::newRow("time") << QVariant(QTime(8, 5, 9)) << "hh:mm:ss"
                        << "08:05:09";
  // The date part is the blank date tested below, yet the time part still prints through an hh:mm
  // mask.
  QTest::newRow("time of the empty date") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(9, 30))) << "hh:mm"
                                          << "09:30";

  QTest::newRow("postal code") << QVariant(QString("01234567")) << "99.999-999"
                               << "01.234-567";
  // The integer 1234567 has 7 digits for the mask's 8 '9' places, so a leading zero fills the
  // first place.
  QTest::newRow("postal code stored as number") << QVariant(1234567) << "99.999-999"
                                                << "01.234-567";
  // Only the part before the first ';' is drawn as the mask.
  QTest::newRow("cpf with edit-mask tail") << QVariant(QString("12345678901")) << "999.999.999-99;0;_"
                                           << "123.456.789-01";
  QTest::newRow("cnpj") << QVariant(QString("12345678000195")) << "99.999.999/9999-99"
                        << "12.345.678/0001-95";
  // The 11 digits are taken out of the punctuated text and masked again, giving the same text.
  QTest::newRow("already punctuated") << QVariant(QString("123.456.789-01")) << "999.999.999-99"
                                      << "123.456.789-01";
  QTest::newRow("telephone") << QVariant(QString("1133334444")) << "(99)9999-9999"
                             << "(11)3333-4444";
  // The text holds 11 digits against the mask's 10 places, so it prints exactly as stored.
  QTest::newRow("digit count differs: as stored") << QVariant(QString("1199998888x7")) << "(99)9999-9999"
                                                  << "1199998888x7";
  // 8 digits fill places of 1, 1, 1, 2 and 3, giving 1.1.1.01.001.
  QTest::newRow("chart account") << QVariant(QString("11101001")) << "9.9.9.99.999"
                                 << "1.1.1.01.001";
}

void TestReport::masks() {
  QFETCH(QVariant, value);
  QFETCH(QString, mask);
  QFETCH(QString, expected);
  QCOMPARE(format(value, mask), expected);
}

// Every row must print as empty text and also count as a blank date. This covers null, invalid,
// 30/12/1899 as date and as date-time, and zeroed database texts.
void TestReport::blankDates_data() {
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("mask");

  // Each row is added once with the date mask and once with an empty mask. The tag prefix keeps
  // the two sets of row names distinct.
  for (const QString &mask : {QStringLiteral("dd/MM/yyyy"), QString()}) {
    const QByteArray m = mask.isEmpty() ? "no mask" : "dd/MM/yyyy";
    QTest::newRow(m + ", null") << QVariant() << mask;
    QTest::newRow(m + ", invalid date") << QVariant(QDate()) << mask;
    QTest::newRow(m + ", 30/12/1899") << QVariant(QDate(1899, 12, 30)) << mask;
    QTest::newRow(m + ", 30/12/1899 as date-time") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))) << mask;
  }
  // The text forms are checked only under the date mask.
  QTest::newRow("zero date text") << QVariant(QString("0000-00-00")) << "dd/MM/yyyy";
  QTest::newRow("zero date-time text") << QVariant(QString("0000-00-00 00:00:00")) << "dd/MM/yyyy";
  QTest::newRow("empty date text") << QVariant(QString("1899-12-30")) << "dd/MM/yyyy";
}

void TestReport::blankDates() {
  QFETCH(QVariant, value);
  QFETCH(QString, mask);
  QCOMPARE(format(value, mask), QString());
  QVERIFY(isBlankDate(value));
}

// The bands come to 664 mm: each operator takes 7 + 2 × (6 + 18 × 5 + 6) + 7 = 218 mm, three
// times, plus the 10 mm summary. A page body runs from 36 mm (10 margin + 20 header + 6 column
// header) to 279 mm, which is 243 mm, so three pages are needed.
void TestReport::groupedReportPaginates() {
  const Document doc = auditReport().layout(auditRows());
  QCOMPARE(doc.pageCount(), 3);

  for (int p = 0; p < doc.pageCount(); ++p) {
    const QStringList texts = doc.pageTexts(p);
    // Page header first, column header under it, page footer last, on every page.
    QCOMPARE(texts.value(0), kTitle);
    QVERIFY(texts.contains("05/04/2024"));
    QVERIFY(texts.contains("14:30:15"));
    // Each page must know the final total of 3. On failure, the message prints the page's texts
    // joined by '|'.
    QVERIFY2(texts.contains(QStringLiteral("Página %1 de 3").arg(p + 1)), qPrintable(texts.join('|')));
    QCOMPARE(texts.value(4), QStringLiteral("Hora"));
    QCOMPARE(texts.last(), kLegend);

    const QList<Item> &items = doc.pages[p].items;
    // The first item of every page is the title at the top margin. The last item is the legend at
    // 279 + 2 = 281 mm.
    QCOMPARE(items.first().rect.top(), 10.0);
    QCOMPARE(items.last().rect.top(), kFooterTop + 2);
    // Nothing but the footer reaches into the footer's place: no band was cut.
    for (const Item &item : items)
      QVERIFY2(item.rect.top() >= kFooterTop - 1e-9 || item.rect.bottom() <= kFooterTop + 1e-9, qPrintable(item.text));
  }

  const QStringList texts = allTexts(doc);
  QCOMPARE(matching(texts, "Operador(a): "),
           QStringList({"Operador(a): ANA", "Operador(a): BRUNO", "Operador(a): CARLA"}));
  // The date group breaks inside every operator, also where the date repeats across operators.
  QStringList days;
  // There are six date headers, two under each operator.
  for (int o = 0; o < 3; ++o)
    days << "Data: 04/03/2024"
         << "Data: 05/03/2024";
  QCOMPARE(matching(texts, "Data: "), days);

  // Masks applied to the detail lines.
  QVERIFY(texts.contains("08:17:00"));
  // "08:17:00" is the row with k = 17, 8:00 plus 17 minutes. valueOf(1) = 1012.34, and -50,50
  // comes from index 3, so a negative amount prints too.
  QVERIFY(texts.contains(format(valueOf(1), "#,##0.00")));
  QCOMPARE(format(valueOf(1), "#,##0.00"), QStringLiteral("1.012,34"));
  QVERIFY(texts.contains("-50,50"));
}

void TestReport::groupTotalsAndSummary() {
  const QList<QVariantMap> rows = auditRows();
  const Document doc = auditReport().layout(rows);
  const QStringList texts = allTexts(doc);

  // Day totals follow "Total do dia:" in the order of the groups.
  QStringList dayTotals, expectedDayTotals, expectedOperatorTotals;
  // A day total is the text right after each "Total do dia:" label, because the day footer
  // declares the label before its value. Labels on different pages still pair up, since allTexts
  // joins pages in order.
  for (int i = 0; i + 1 < texts.size(); ++i)
    if (texts[i] == "Total do dia:") dayTotals << texts[i + 1];
  int i = 0;
  for (const char *op : kOperators) {
    double operatorTotal = 0;
    for (int day = 0; day < kDays; ++day) {
      double dayTotal = 0;
      // The index i continues across operators exactly as in auditRows, so each expected day total
      // sums the same 18 values as the report's group.
      for (int k = 0; k < kRowsPerDay; ++k, ++i) dayTotal += valueOf(i);
      expectedDayTotals << format(dayTotal, "#,##0.00");
      operatorTotal += dayTotal;
    }
    // Each operator footer must count 2 × 18 = 36 records.
    expectedOperatorTotals << QStringLiteral("Total de %1: %2 em %3 registros")
                                  .arg(QString::fromLatin1(op), format(operatorTotal, "#,##0.00"))
                                  .arg(kDays * kRowsPerDay);
  }
  QCOMPARE(dayTotals, expectedDayTotals);
  QCOMPARE(matching(texts, "Total de "), expectedOperatorTotals);

  // The summary once, on the last page, after the last group's footer.
  double total = 0;
  // The grand total is summed straight from the rows, independently of the per-group totals.
  for (const QVariantMap &row : rows) total += row.value("valor").toDouble();
  QCOMPARE(texts.count("Total Geral"), 1);
  const QStringList last = doc.pageTexts(doc.pageCount() - 1);
  // The summary must come after the last operator's footer on the last page, with its value and
  // record count in the next two texts.
  const qsizetype at = last.indexOf("Total Geral");
  QVERIFY(at > last.indexOf(expectedOperatorTotals.last()));
  QCOMPARE(last.value(at + 1), format(total, "#,##0.00"));
  QCOMPARE(last.value(at + 2), QStringLiteral("Registros: %1").arg(rows.size()));
}

// With no page header or footer, the body spans 297 − 10 − 10 = 277 mm.
void TestReport::bandTooTallMovesWhole() {
  // 25 lines of 10 mm fill 250 of the page's 277 mm; the 40 mm summary does not fit after them.
  Definition r;
  r.detail(10).field({0, 0, 50, 5}, "n");
  r.summary(40)
      .text({0, 0, 50, 5}, "Resumo")
      .text({0, 15, 50, 5}, "Meio do resumo")
      .text({0, 35, 50, 5}, "Fim do resumo")
      .box({0, 0, 190, 40});
  QList<QVariantMap> rows;
  for (int n = 1; n <= 25; ++n) rows << QVariantMap{{"n", n}};
  const Document doc = r.layout(rows);

  QCOMPARE(doc.pageCount(), 2);
  QCOMPARE(doc.pageTexts(0).size(), 25);
  QCOMPARE(doc.pageTexts(1), QStringList({"Resumo", "Meio do resumo", "Fim do resumo"}));
  // The moved summary starts at the top margin of the new page. Its box is the last item, and
  // pageTexts lists only its three texts.
  QCOMPARE(doc.pages[1].items.first().rect.top(), 10.0);
  QCOMPARE(doc.pages[1].items.last().kind, Item::Kind::Box);

  // With room for it, the same band stays on the page.
  rows.resize(23);
  const Document fits = r.layout(rows);
  QCOMPARE(fits.pageCount(), 1);
  QCOMPARE(fits.pageTexts(0).last(), QStringLiteral("Fim do resumo"));
}

void TestReport::groupHeaderStaysWithItsFirstLine() {
  // Group 1's header and 25 lines of 10 mm take 260 of the page's 277 mm: group 2's header would
  // still fit at 260-270, its first line at 270-280 would not, so both go to the next page.
  Definition r;
  r.group({"g"}).header.setHeight(10).expr({0, 0, 50, 5}, [](const Context &c) { return "Grupo " + c.text("g"); });
  r.detail(10).field({0, 0, 50, 5}, "n");
  QList<QVariantMap> rows;
  // Rows 1 to 25 belong to group 1; row 26 alone opens group 2.
  for (int n = 1; n <= 26; ++n) rows << QVariantMap{{"g", n < 26 ? 1 : 2}, {"n", n}};
  const Document doc = r.layout(rows);
  QCOMPARE(doc.pageCount(), 2);
  QCOMPARE(doc.pageTexts(0).last(), QStringLiteral("25"));
  QCOMPARE(doc.pageTexts(1), QStringList({"Grupo 2", "26"}));
}

// A 300 mm detail band cannot fit on any page. Each such band gets one page of its own, with the
// page header, rather than being pushed forward without end.
void TestReport::bandTallerThanAPageDoesNotLoop() {
  Definition r;
  r.pageHeader(10).text({0, 0, 50, 5}, "Cabeçalho");
  r.detail(300).field({0, 0, 50, 5}, "n");
  const Document doc = r.layout(QList<QVariantMap>{{{"n", 1}}, {{"n", 2}}});
  QCOMPARE(doc.pageCount(), 2);
  QCOMPARE(doc.pageTexts(0), QStringList({"Cabeçalho", "1"}));
  QCOMPARE(doc.pageTexts(1), QStringList({"Cabeçalho", "2"}));
}

void TestReport::scopesOfSumsAndCounts() {
  Definition r;
  Group &g = r.group({"g"});
  // The group header already sees its whole group: for group a, 1 + 2 = 3 over 2 rows.
  g.header.setHeight(5).expr({0, 0, 90, 5}, [](const Context &c) {
    return QStringLiteral("H %1: %2 / %3").arg(c.text("g")).arg(format(c.sum("v"), "0")).arg(c.count());
  });
  // The inner group keeps its key across the outer break and still starts again there.
  r.group({"h"}).header.setHeight(5).expr({0, 0, 90, 5}, [](const Context &c) {
    return QStringLiteral("h %1: %2 / %3").arg(c.text("h")).arg(format(c.sum("v"), "0")).arg(c.count());
  });
  // In a detail, count and sum run within the innermost group, while reportSum and reportCount run
  // over all rows so far. Under b, count restarts at 1 with sum 4, while the report figures reach
  // 7 and 3.
  r.detail(5).expr({0, 0, 90, 5}, [](const Context &c) {
    return QStringLiteral("D %1: %2 / %3 / %4")
        .arg(c.count())
        .arg(format(c.sum("v"), "0"))
        .arg(format(c.reportSum("v"), "0"))
        .arg(c.reportCount());
  });
  // The footer sums a computed row value, 2 × v, over its group: for a, 2 × (1 + 2) = 6. reportSum
  // still gives the running report total, 3 after group a and 7 after b.
  g.footer.setHeight(5).expr({0, 0, 90, 5}, [](const Context &c) {
    return QStringLiteral("F %1: %2 / %3")
        .arg(c.text("g"))
        .arg(format(c.sum([](const Row &row) { return row.amount("v") + row.amount("v"); }), "0"))
        .arg(format(c.reportSum("v"), "0"));
  });
  // The title and summary both see every row: 1 + 2 + 4 = 7 over 3 rows.
  r.title(5).expr({0, 0, 90, 5}, [](const Context &c) {
    return QStringLiteral("T %1 / %2").arg(format(c.sum("v"), "0")).arg(c.count());
  });
  r.summary(5).expr({0, 0, 90, 5}, [](const Context &c) {
    return QStringLiteral("S %1 / %2").arg(format(c.sum("v"), "0")).arg(c.count());
  });

  // The inner key h is "x" in every row, yet "h x" prints twice because the outer break on g
  // restarts it.
  const QList<QVariantMap> rows{
      {{"g", "a"}, {"h", "x"}, {"v", 1}}, {{"g", "a"}, {"h", "x"}, {"v", 2}}, {{"g", "b"}, {"h", "x"}, {"v", 4}}};
  QCOMPARE(r.layout(rows).pageTexts(0),
           QStringList({"T 7 / 3", "H a: 3 / 2", "h x: 3 / 2", "D 1: 1 / 1 / 1", "D 2: 3 / 3 / 2", "F a: 6 / 3",
                        "H b: 4 / 1", "h x: 4 / 1", "D 1: 4 / 7 / 3", "F b: 8 / 7", "S 7 / 3"}));
}

// Each case gives the keys in row order and the number of group headers expected. Null and empty
// text count as one key, and 1, 1.0 and 1LL are one numeric key. A key that returns after another
// opens a new group, and case differs.
void TestReport::groupKeys_data() {
  QTest::addColumn<QVariantList>("keys");
  QTest::addColumn<int>("groups");

  QTest::newRow("null and empty text print alike") << QVariantList{QVariant(), QString(""), QString()} << 1;
  QTest::newRow("blank and text") << QVariantList{QVariant(), QString("A"), QString("")} << 3;
  QTest::newRow("integer and double of one code") << QVariantList{1, 1.0, qlonglong(1), 2} << 2;
  QTest::newRow("a key that comes back") << QVariantList{"A", "B", "A"} << 3;
  QTest::newRow("text differs in case") << QVariantList{"ana", "ANA"} << 2;
}

void TestReport::groupKeys() {
  QFETCH(QVariantList, keys);
  QFETCH(int, groups);
  Definition r;
  r.group({"k"}).header.setHeight(5).text({0, 0, 20, 5}, "grupo");
  QList<QVariantMap> rows;
  for (const QVariant &k : keys) rows << QVariantMap{{"k", k}};
  // Every group header prints one text, so the page's text count equals the number of groups.
  QCOMPARE(r.layout(rows).pageTexts(0).size(), groups);
}

void TestReport::printWhenHidesBands() {
  Definition r;
  // Only odd n prints. The summary asks for more than 10 rows and, with 3 rows, stays hidden.
  r.detail(5).field({0, 0, 50, 5}, "n").printWhen([](const Context &c) { return c.value("n").toInt() % 2 == 1; });
  r.summary(5).text({0, 0, 50, 5}, "Resumo").printWhen([](const Context &c) { return c.count() > 10; });
  const Document doc = r.layout(QList<QVariantMap>{{{"n", 1}}, {{"n", 2}}, {{"n", 3}}});
  QCOMPARE(doc.pageTexts(0), QStringList({"1", "3"}));
  // Hidden bands take no room: "3" sits right under "1".
  QCOMPARE(doc.pages[0].items[1].rect.top(), 15.0);
}

void TestReport::emptySourcePrintsHeadersAndSummary() {
  // A screen that previews before any filter hands over a closed query: one page, no lines.
  QSqlQuery closed;
  // A default-constructed QSqlQuery is not active, and the source built from it holds no rows.
  const MapSource rows = rowsOf(closed);
  QCOMPARE(rows.rowCount(), 0);

  Definition r = auditReport();
  const Document doc = r.layout(rows);
  // Even with no rows, one page prints with its headers and the summary, showing a total of 0,00
  // and "Registros: 0".
  QCOMPARE(doc.pageCount(), 1);
  const QStringList texts = doc.pageTexts(0);
  QVERIFY(texts.contains("Página 1 de 1"));
  QVERIFY(matching(texts, "Operador(a):").isEmpty());
  QCOMPARE(texts.mid(texts.indexOf("Total Geral"), 3), QStringList({"Total Geral", "0,00", "Registros: 0"}));
}

void TestReport::landscapeDiffersFromPortrait() {
  Definition r;
  r.detail(5).text({0, 0, 40, 5}, "linha").rule(5);
  // Portrait A4 is 210 × 297 mm, and the usable width is 210 − 2 × 10 = 190. In landscape, the
  // usable width is 297 − 20 = 277.
  QCOMPARE(r.pageSize(), QSizeF(210, 297));
  QCOMPARE(r.width(), 190.0);
  r.setLandscape();
  QCOMPARE(r.pageSize(), QSizeF(297, 210));
  QCOMPARE(r.width(), 277.0);

  // Sixty empty rows suffice, since the detail prints only fixed text and a rule.
  QList<QVariantMap> rows(60);
  const Document doc = r.layout(rows);
  QCOMPARE(doc.pageSize(), QSizeF(297, 210));
  QCOMPARE(doc.pageLayout.orientation(), QPageLayout::Landscape);
  // The landscape body is 210 − 20 = 190 mm high, so 5 mm lines give 38 on the first page and 22
  // on the second.
  QCOMPARE(doc.pageCount(), 2);  // 190 mm a page: 38 lines, then 22
  QCOMPARE(doc.pageTexts(0).size(), 38);
  // The rule runs across the landscape width.
  QCOMPARE(doc.pages[0].items[1].rect.right(), 287.0);

  QTemporaryDir dir;
  const QString pdf = dir.filePath("paisagem.pdf");
  QVERIFY(writePdf(doc, pdf));
  const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
  if (pdfinfo.isEmpty()) QSKIP("pdfinfo (poppler-utils) is not installed");
  QProcess p;
  p.start(pdfinfo, {pdf});
  QVERIFY(p.waitForFinished(30000));
  const QString info = QString::fromUtf8(p.readAllStandardOutput());
  const auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(info);
  QVERIFY2(m.hasMatch(), qPrintable(info));
  // At 72 points per inch, 297 mm is 297 / 25.4 × 72 ≈ 841.89 pt, and 210 mm is ≈ 595.28 pt. Both
  // are allowed a 1 pt tolerance.
  QVERIFY(qAbs(m.captured(1).toDouble() - 841.89) < 1);  // 297 mm
  QVERIFY(qAbs(m.captured(2).toDouble() - 595.28) < 1);  // 210 mm
  QVERIFY(info.contains(QRegularExpression(R"(Pages:\s+2\b)")));
}

void TestReport::modelSourceReadsColumnsByName() {
  QStandardItemModel model(0, 2);
  model.setHorizontalHeaderLabels({"Nome", "Valor"});
  model.appendRow({new QStandardItem("ANA"), new QStandardItem()});
  // The value is set in the edit role, the one the source is expected to read.
  model.item(0, 1)->setData(1234.5, Qt::EditRole);

  const ModelSource byHeader(model);
  QCOMPARE(byHeader.rowCount(), 1);
  // The header "Valor" is found by the lower-case name, and an unknown column gives a null
  // variant.
  QCOMPARE(byHeader.value(0, "valor").toDouble(), 1234.5);  // without regard to case
  QVERIFY(byHeader.value(0, "inexistente").isNull());

  // The given names replace the headers by position: "nome" for column 0 and "liquido" for column
  // 1. Lookups on these names also ignore case.
  const ModelSource byName(model, {"nome", "liquido"});
  QCOMPARE(byName.value(0, "LIQUIDO").toDouble(), 1234.5);

  Definition r;
  r.detail(5).field({0, 0, 40, 5}, "nome").field({50, 0, 40, 5}, "liquido", "#,##0.00");
  QCOMPARE(r.layout(byName).pageTexts(0), QStringList({"ANA", "1.234,50"}));
}

void TestReport::modelSourceOfAQueryModelWithoutQueryIsEmpty() {
  // Such a model claims it can always fetch more; the source must still end.
  QSqlQueryModel model;
  const ModelSource source(model);
  QCOMPARE(source.rowCount(), 0);
  Definition r;
  r.summary(5).text({0, 0, 40, 5}, "FIM");
  // With no rows, only the summary prints.
  QCOMPARE(r.layout(source).pageTexts(0), QStringList({"FIM"}));
}

void TestReport::pdfHoldsTheLaidOutTexts_data() {
  QTest::addColumn<bool>("throughPrinter");
  QTest::newRow("PDF file") << false;
  // Both rows must produce the same pages, one through writePdf and one through print on a PDF
  // QPrinter.
  QTest::newRow("printer") << true;  // the path of the preview's print button
}

void TestReport::pdfHoldsTheLaidOutTexts() {
  QFETCH(bool, throughPrinter);
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");

  const Document doc = auditReport().layout(auditRows());
  QTemporaryDir dir;
  const QString pdf = dir.filePath("rastro.pdf");
  if (throughPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(print(doc, printer));
  } else {
    QString error;
    QVERIFY2(writePdf(doc, pdf, &error), qPrintable(error));
  }

  QProcess p;
  // -layout keeps the text's positions, -enc UTF-8 keeps the accented characters, and "-" sends
  // the text to standard output.
  p.start(pdftotext, {"-layout", "-enc", "UTF-8", pdf, "-"});
  QVERIFY(p.waitForFinished(60000));
  QCOMPARE(p.exitCode(), 0);
  // pdftotext ends each page with a form feed, so splitting on it leaves an empty last chunk,
  // which is dropped before pages are counted.
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  QCOMPARE(pages.size(), doc.pageCount());

  for (int i = 0; i < doc.pageCount(); ++i) {
    // Both sides are squeezed, since the extracted text's spacing need not match the laid-out one.
    const QString page = squeezed(pages[i]);
    for (const QString &text : doc.pageTexts(i))
      QVERIFY2(page.contains(squeezed(text)), qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(text)));
  }
  // The grand total appears on page three only.
  QVERIFY(pages[2].contains("Total Geral"));
  QVERIFY(!pages[0].contains("Total Geral"));
}

void TestReport::pdfToUnwritablePathFails() {
  QTemporaryDir dir;
  // The directory "nao-existe" is never created, so the file cannot be opened for writing.
  const QString path = dir.filePath("nao-existe/relatorio.pdf");
  QString error;
  QVERIFY(!writePdf(auditReport().layout(auditRows()), path, &error));
  // The error must start with the fixed Portuguese message and name the path, and no file may be
  // left behind.
  QVERIFY2(error.startsWith("Não foi possível gravar o arquivo ") && error.contains(path), qPrintable(error));
  QVERIFY(!QFile::exists(path));
}

namespace {

// The operators' totals as bars, with the axis titled.
QChart *operatorsChart(const QList<QPair<QString, double>> &totals) {
  // The returned chart holds the series and both axes, which QChart takes over when they are
  // added. The set gets one bar per operator, in the order of totals.
  auto *chart = new QChart;
  auto *set = new QBarSet(QStringLiteral("Total"));
  QStringList names;
  for (const auto &[name, total] : totals) {
    names << name;
    *set << total;
  }
  auto *series = new QBarSeries;
  series->append(set);
  chart->addSeries(series);
  auto *x = new QBarCategoryAxis;
  x->append(names);
  auto *y = new QValueAxis;
  y->setTitleText(QStringLiteral("Valor em Reais"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  chart->setTitle(QStringLiteral("Totais por Operador"));
  return chart;
}

}  // namespace

// A chart on a page of its own after the summary: under the page header but not the column header,
// its labels in the laid-out texts and, drawn as text, in the PDF.
void TestReport::closingPageHoldsAChart() {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
  Definition r = auditReport();
  // The closing page is 150 mm tall, and the drawing spans the report's full width and 140 mm of
  // it.
  r.closingPage(150).drawing({0, 0, r.width(), 140}, [](const Context &c) {
    QList<QPair<QString, double>> totals;
    for (const char *op : kOperators) totals.append({QString::fromLatin1(op), 0});
    // Here c.count() covers all 108 rows. Because rows come in operator order, i / 36 gives the
    // operator's position: rows 36 to 71 go to BRUNO. Each amount is divided by 100 to turn cents
    // into reais.
    for (int i = 0; i < c.count(); ++i) {
      // the report's rows, in operator order: the totals follow them
      const int k = i / (kDays * kRowsPerDay);
      totals[k].second += valueOf(i) / 100;
    }
    // The listed strings are the chart's labels. The test expects them among the chart page's
    // texts and in its PDF text.
    return chartDrawing([totals] { return operatorsChart(totals); },
                        {"Totais por Operador", "ANA", "BRUNO", "CARLA", "Valor em Reais"});
  });
  const Document doc = r.layout(auditRows());
  // The chart needs a fourth page after the three pages of rows. That page repeats the page header
  // but not the column header.
  QCOMPARE(doc.pageCount(), 4);  // the three pages of rows, then the chart's
  const QStringList last = doc.pageTexts(3);
  QVERIFY(last.contains(kTitle));
  QVERIFY(!last.contains("Histórico"));
  QVERIFY(last.contains("BRUNO") && last.contains("Valor em Reais"));
  QVERIFY(!doc.pageTexts(2).contains("BRUNO"));

  QTemporaryDir dir;
  const QString pdf = dir.filePath("grafico.pdf");
  QString error;
  QVERIFY2(writePdf(doc, pdf, &error), qPrintable(error));
  QProcess p;
  // -f 4 -l 4 extracts only the chart's page.
  p.start(pdftotext, {"-f", "4", "-l", "4", "-enc", "UTF-8", pdf, "-"});
  QVERIFY(p.waitForFinished(60000));
  const QString page = squeezed(QString::fromUtf8(p.readAllStandardOutput()));
  for (const char *text : {"Totais por Operador", "ANA", "BRUNO", "CARLA", "Valor em Reais"})
    QVERIFY2(page.contains(text), qPrintable(QStringLiteral("%1 in: %2").arg(text, page)));
}

void TestReport::previewGoesToTheHook() {
  QString caption;
  int pages = 0;
  // The hook captures locals by reference and records what preview handed it, instead of a window
  // opening.
  const PreviewHook previous = setPreviewHook([&](const Document &doc, const QString &c) {
    caption = c;
    pages = doc.pageCount();
  });
  preview(auditReport().layout(auditRows()), "Auditoria");
  // The previous hook is restored before any comparison, because a failing QCOMPARE returns from
  // the test and would leave this hook installed.
  setPreviewHook(previous);
  QCOMPARE(caption, QStringLiteral("Auditoria"));
  QCOMPARE(pages, 3);
}

void TestReport::previewWindowShowsThePages() {
  // Without a hook the preview window opens; it is closed as soon as it has drawn its pages.
  // It opens maximised, or at least over nine tenths of the screen where nothing maximises it.
  QString title;
  // pages starts at -1 and the others start empty, so the checks fail if the timer never finds the
  // dialog.
  int pages = -1;
  QSize size;
  QRect room;
  // A zero-delay timer fires only once an event loop runs, and here that is the modal dialog's
  // while preview waits on it. If no modal preview dialog is active by then, the callback returns
  // and does nothing.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
    if (!dialog) return;
    title = dialog->windowTitle();
    size = dialog->frameGeometry().size();
    room = dialog->screen()->availableGeometry();
    if (auto *view = dialog->findChild<QPrintPreviewWidget *>()) {
      // updatePreview makes the widget generate its pages before pageCount is read. Then reject
      // closes the dialog, letting preview return.
      view->updatePreview();
      pages = view->pageCount();
    }
    dialog->reject();
  });
  preview(auditReport().layout(auditRows()), "Rastro");
  QCOMPARE(title, QStringLiteral("Rastro"));
  QCOMPARE(pages, 3);
  // Comparing 10 × size against 9 × room checks "at least nine tenths" in integers, with no
  // rounding.
  QVERIFY2(size.width() * 10 >= room.width() * 9 && size.height() * 10 >= room.height() * 9,
           qPrintable(QStringLiteral("%1×%2 of %3×%4").arg(size.width()).arg(size.height()).arg(room.width()).arg(room.height())));
}

// QTEST_MAIN supplies main and creates the application object that the preview dialog and charts
// need.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
