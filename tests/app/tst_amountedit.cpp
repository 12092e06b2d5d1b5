// The amount edit: alignment that shows at once, and the "#,##0.00" form on leaving the field.

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "common/routines.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// Each case builds its own AmountEdit, so none depends on the text, focus or alignment another
// case left behind; the default locale set in initTestCase is the only state they share.
class TstAmountEdit : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void rightAlignedByDefault();
  void alignmentShowsAtOnce_data();
  void alignmentShowsAtOnce();
  void leavingFormats_data();
  void leavingFormats();
  void value_data();
  void value();
  void valueOfUnreadableText();
  void amountBeyondTheLimitIsSaid_data();
  void amountBeyondTheLimitIsSaid();
  void setValueFormats();
};

namespace {

// Horizontal centre of the dark (text) pixels inside the frame, as a fraction of the width.
double inkCentre(QWidget &widget) {
  // grab() paints the widget as it stands, so the measure follows what is drawn rather than what
  // the properties claim.
  const QImage image = widget.grab().toImage();
  // The 5-pixel side margin and the middle third of the height keep the frame's edges out of the
  // count; a grey level under 100 is taken as ink.
  const int margin = 5;
  long sum = 0;
  long count = 0;
  for (int x = margin; x < image.width() - margin; ++x)
    for (int y = image.height() / 3; y < image.height() * 2 / 3; ++y)
      if (qGray(image.pixel(x, y)) < 100) {
        sum += x;
        ++count;
      }
  // With width 240 and ink from x 200 to 220 the mean is 210, giving 0.875, inside the right band;
  // -1 when no ink is found fails every band.
  return count == 0 ? -1.0 : double(sum) / count / image.width();
}

}  // namespace

// pt_BR gives the decimal comma and thousands point that every row below is written in.
void TstAmountEdit::initTestCase() {
  // As the program does with its configured locale.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TstAmountEdit::rightAlignedByDefault() {
  AmountEdit edit;
  QCOMPARE(edit.textAlignment(), AmountEdit::Alignment::Right);
  QVERIFY(edit.alignment() & Qt::AlignRight);
}

// Bands for the ink centre as fractions of the width; the Qt flag is kept as an int to compare
// with the masked alignment.
void TstAmountEdit::alignmentShowsAtOnce_data() {
  QTest::addColumn<AmountEdit::Alignment>("alignment");
  QTest::addColumn<int>("qtAlignment");
  QTest::addColumn<double>("minCentre");
  QTest::addColumn<double>("maxCentre");
  QTest::newRow("left") << AmountEdit::Alignment::Left << int(Qt::AlignLeft) << 0.0 << 0.25;
  QTest::newRow("centre") << AmountEdit::Alignment::Centre << int(Qt::AlignHCenter) << 0.4 << 0.6;
  QTest::newRow("right") << AmountEdit::Alignment::Right << int(Qt::AlignRight) << 0.75 << 1.0;
}

void TstAmountEdit::alignmentShowsAtOnce() {
  QFETCH(AmountEdit::Alignment, alignment);
  QFETCH(int, qtAlignment);
  QFETCH(double, minCentre);
  QFETCH(double, maxCentre);

  AmountEdit edit;
  edit.resize(240, edit.sizeHint().height());
  edit.setText(QStringLiteral("88"));
  // Start from another alignment, already on screen, and switch through the property.
  edit.setTextAlignment(alignment == AmountEdit::Alignment::Left ? AmountEdit::Alignment::Right
                                                                 : AmountEdit::Alignment::Left);
  // Shown and exposed before the switch, so the change has to reach a widget already on screen.
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  const double before = inkCentre(edit);

  // setProperty returns true only for a declared property it could write, so this also proves
  // textAlignment is reachable through the meta-object system.
  QVERIFY(edit.setProperty("textAlignment", QVariant::fromValue(alignment)));
  QCOMPARE(edit.textAlignment(), alignment);
  // The mask drops any vertical flags set alongside the horizontal one.
  QCOMPARE(int(edit.alignment() & Qt::AlignHorizontal_Mask), qtAlignment);
  // Measured with no event processing in between, so the new alignment must be painted as soon as
  // the property is set.
  const double after = inkCentre(edit);
  QVERIFY2(after >= minCentre && after <= maxCentre,
           qPrintable(QStringLiteral("text centred at %1 of the width, was %2").arg(after).arg(before)));
}

// -2,675 rounds away from zero to -2,68; in "1,5,0" only the last comma is decimal, so it reads
// 15,0 and shows 15,00; unreadable and empty text stay exactly as they were.
void TstAmountEdit::leavingFormats_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("thousands and cents") << "1234,5"
                                       << "1.234,50";
  QTest::newRow("currency symbol") << "R$ 1.234,56"
                                   << "1.234,56";
  QTest::newRow("millions, rounded") << "1234567,891"
                                     << "1.234.567,89";
  QTest::newRow("half a centavo away from zero") << "-2,675"
                                                << "-2,68";
  QTest::newRow("negative") << "-5"
                            << "-5,00";
  QTest::newRow("below one") << "0,5"
                             << "0,50";
  QTest::newRow("last comma wins") << "1,5,0"
                                   << "15,00";
  QTest::newRow("unreadable kept as typed") << "abc"
                                            << "abc";
  QTest::newRow("empty stays empty") << ""
                                     << "";
}

void TstAmountEdit::leavingFormats() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);

  // A second field gives the focus somewhere to go, since formatting happens only when the edit
  // loses it.
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *edit = new AmountEdit(&window);
  auto *next = new QLineEdit(&window);
  layout->addWidget(edit);
  layout->addWidget(next);
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));

  edit->setFocus();
  // QTRY_VERIFY waits because the focus change may arrive through the event loop.
  QTRY_VERIFY(edit->hasFocus());
  edit->setText(typed);
  QCOMPARE(edit->text(), typed);  // nothing happens while the field has the focus
  next->setFocus();
  QTRY_VERIFY(next->hasFocus());
  QCOMPARE(edit->text(), shown);
}

void TstAmountEdit::value_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("centavos");
  QTest::newRow("empty counts as 0") << "" << qint64(0);
  QTest::newRow("formatted") << "1.234,56" << qint64(123456);
  QTest::newRow("as typed") << "R$ 12,5" << qint64(1250);
  // what the field shows once left, even when it is read before
  QTest::newRow("to the centavo") << "2,675" << qint64(268);
}

// Read right after setText with no focus change, so value() parses the raw text itself: "2,675"
// gives 268 centavos.
void TstAmountEdit::value() {
  QFETCH(QString, text);
  QFETCH(qint64, centavos);
  AmountEdit edit;
  edit.setText(text);
  QCOMPARE(edit.value().centavos(), centavos);
}

// Unlike empty text, which counts as 0, unreadable text throws instead of yielding a number.
void TstAmountEdit::valueOfUnreadableText() {
  AmountEdit edit;
  edit.setText(QStringLiteral("abc"));
  QVERIFY_THROWS_EXCEPTION(Routines::ConversionError, edit.value());
}

// The first row is one centavo past the limit; the last has thirty digits, more than any qint64
// can hold.
void TstAmountEdit::amountBeyondTheLimitIsSaid_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("one centavo beyond") << "10.000.000.000.000,00";
  QTest::newRow("negative") << "-10.000.000.000.000,00";
  QTest::newRow("many digits") << "123456789012345678901234567890";
}

// Typed beyond the money limit: a message, never the limit taken in its place.
void TstAmountEdit::amountBeyondTheLimitIsSaid() {
  QFETCH(QString, text);
  ScriptedMessages messages;
  AmountEdit edit;
  edit.setText(text);
  // Across value(), readValue(), formatText() and checkedValue(), exactly one message appears,
  // with the error icon.
  QVERIFY_THROWS_EXCEPTION(MoneyOverflow, edit.value());
  QVERIFY(!edit.readValue());
  edit.formatText();
  // formatText() leaves the typed text in place instead of putting the limit there.
  QCOMPARE(edit.text(), text);
  QVERIFY(!edit.checkedValue());
  QCOMPARE(messages.texts(),
           QStringList{QStringLiteral("O valor \"%1\" excede o limite de 9.999.999.999.999,99 para mais ou para menos.")
                           .arg(text)});
  QCOMPARE(messages.calls.at(0).icon, Messages::Icon::Error);
}

void TstAmountEdit::setValueFormats() {
  AmountEdit edit;
  edit.setValue(Money::fromStored(1234567.5));
  QCOMPARE(edit.text(), QStringLiteral("1.234.567,50"));
  // Negative zero shows with no sign.
  edit.setValue(Money::fromStored(-0.0));
  QCOMPARE(edit.text(), QStringLiteral("0,00"));
}

QTEST_MAIN(TstAmountEdit)
#include "tst_amountedit.moc"
