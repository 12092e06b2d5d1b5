#include <QtTest>

#include "common/scramble.h"

class TestScramble : public QObject {
  Q_OBJECT
 private slots:
  void shiftsEachPosition_data();
  void shiftsEachPosition();
  void scramblingAgainMovesFurther();
  void matchesTheWholeStoredText_data();
  void matchesTheWholeStoredText();
};

// Expected texts are built from byte codes, independently of the routine's own arithmetic.
static QString fromCodes(std::initializer_list<int> codes) {
  QString s;
  for (int c : codes) s += Scramble::fromCp1252(static_cast<unsigned char>(c));
  return s;
}

void TestScramble::shiftsEachPosition_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  QTest::newRow("empty") << QString() << QString();
  QTest::newRow("first user") << "ADMIN"
                              << "9;C>B";
  // positions 1..15 move down by 8..22, positions 16..20 by 8..12 again
  QTest::newRow("twenty characters") << QString(20, u'Z') << fromCodes({82, 81, 80, 79, 78, 77, 76, 75, 74, 73,
                                                                        72, 71, 70, 69, 68, 82, 81, 80, 79, 78});
  // codes below the shift wrap around the byte
  QTest::newRow("wrap below zero") << fromCodes({5, 0x20, 7}) << fromCodes({253, 0x20 - 9, 253});
  QTest::newRow("accented letter") << QString(u'É') << fromCodes({0xC9 - 8});
}

void TestScramble::shiftsEachPosition() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QCOMPARE(Scramble::scramble(text), expected);
}

void TestScramble::scramblingAgainMovesFurther() {
  // "SENHA1" moves down by 8..13 once and by 16..26 twice: the routine never restores clear text.
  const QString once = Scramble::scramble(QStringLiteral("SENHA1"));
  QCOMPARE(once, fromCodes({'S' - 8, 'E' - 9, 'N' - 10, 'H' - 11, 'A' - 12, '1' - 13}));
  QCOMPARE(Scramble::scramble(once), fromCodes({'S' - 16, 'E' - 18, 'N' - 20, 'H' - 22, 'A' - 24, '1' - 26}));
}

void TestScramble::matchesTheWholeStoredText_data() {
  QTest::addColumn<QString>("stored");  // as the column holds it
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("matches");
  const QString admin = fromCodes({'A' - 8, 'D' - 9, 'M' - 10, 'I' - 11, 'N' - 12});
  QTest::newRow("same password") << admin << "ADMIN" << true;
  QTest::newRow("another password") << admin << "ADMIM" << false;
  QTest::newRow("nothing typed") << QString() << QString() << false;
  // '-' in the sixth place scrambles to a blank, ',' to a control code, '.' in the seventh to a blank
  QTest::newRow("a blank more") << admin << "ADMIN-" << false;
  QTest::newRow("a control code more") << admin << "ADMIN," << false;
  QTest::newRow("seven characters for six") << Scramble::scramble("ABCDEF") << "ABCDEF." << false;
  QTest::newRow("stored with its blank") << admin + u' ' << "ADMIN-" << true;
  QTest::newRow("stored with its blank, typed without") << admin + u' ' << "ADMIN" << false;
  QTest::newRow("control code for blank") << admin + u' ' << "ADMIN," << false;
}

void TestScramble::matchesTheWholeStoredText() {
  QFETCH(QString, stored);
  QFETCH(QString, typed);
  QFETCH(bool, matches);
  QCOMPARE(Scramble::matches(typed, stored), matches);
}

QTEST_APPLESS_MAIN(TestScramble)
#include "tst_scramble.moc"
