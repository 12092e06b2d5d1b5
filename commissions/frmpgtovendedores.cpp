/*
 * Pays producers for a period and prints what they are owed. The user picks a period, an insurer,
 * an administrator, a producer, a source document, an installment and an advance choice, and is
 * then asked for a payment date. "Tela" without Excel previews the detailed list on screen, while
 * "PDF" or Excel writes one detailed PDF per producer. With "Tela", the filtered entries are then
 * paid on the date given, followed by either the bank spreadsheet (Excel) or a preview of the
 * per-insurer payment report. Leaving the end date refills the source-document list, and the
 * report button runs those exit checks itself before it reads the filter.
 */
#include "commissions/frmpgtovendedores.h"

#include "app/messages.h"
#include "app/record/combos.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/screenbehaviour.h"
#include "commissions/paymentreports.h"
#include "common/report/render.h"
#include "data/connection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace {

// A function-local static, so a chooser set through setFolderChooser is shared by every instance
// of the dialog. While it is empty, the directory dialog is used.
TFrmPgtoVendedores::FolderChooser &folderChooser() {
  static TFrmPgtoVendedores::FolderChooser chooser;
  return chooser;
}

// An empty result, whether from the installed chooser or from a cancelled dialog, means no folder
// was chosen.
QString chooseFolder(QWidget *parent) {
  if (folderChooser()) return folderChooser()(parent);
  return QFileDialog::getExistingDirectory(parent, QStringLiteral("Pasta dos PDFs dos Repasses"), QDir::homePath());
}

// "<code>-<nickname>.pdf", the nickname kept to letters, digits and a few signs a file name takes anywhere.
QString pdfName(int producer, const QString &apelido) {
  // The "+" turns each run of other characters into one underscore. For example, producer 12 with
  // nickname " Ana Paula/SP " becomes "Ana_Paula_SP" and then "12-Ana_Paula_SP.pdf". A blank
  // nickname gives "12.pdf".
  static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9._-]+"));
  QString name = apelido.trimmed();
  name.replace(other, QStringLiteral("_"));
  return QStringLiteral("%1%2.pdf").arg(producer).arg(name.isEmpty() ? QString() : u'-' + name);
}

}  // namespace

// The chooser replaces the one shared by all instances, including dialogs that are already open.
void TFrmPgtoVendedores::setFolderChooser(FolderChooser chooser) { folderChooser() = std::move(chooser); }

// behaviour_ is created before buildControls because that method registers the end date's exit
// check with it. The lists are filled only once the combos exist.
TFrmPgtoVendedores::TFrmPgtoVendedores(QWidget *parent) : QDialog(parent), behaviour_(new ScreenBehaviour(this)) {
  setObjectName(QStringLiteral("TFrmPgtoVendedores"));
  setWindowTitle(PaymentReports::kCaption);
  buildControls();
  fillLists();
}

void TFrmPgtoVendedores::buildControls() {
  meinicial = Fields::date(this, QStringLiteral("meinicial"));
  mefinal = Fields::date(this, QStringLiteral("mefinal"));
  for (DateEdit *d : {meinicial, mefinal}) d->setMaximumWidth(90);
  cbseguradora = Fields::query(this, QStringLiteral("cbseguradora"), QStringLiteral("Seguradora não Cadastrada!"));
  cbadministradora =
      Fields::query(this, QStringLiteral("cbadministradora"), QStringLiteral("Administradora não Cadastrada!"));
  // a nickname that names no producer would otherwise pay every producer of the period
  cbvendedor = Fields::query(this, QStringLiteral("cbvendedor"), QStringLiteral("Vendedor(a) não Localizado(a)"));
  // Free text, so a document that is missing from the period's list can still be typed.
  cbdocorigem = Fields::combo(this, QStringLiteral("cbdocorigem"), {}, /*freeText=*/true, Fields::Case::AsTyped);
  for (QComboBox *c : std::initializer_list<QComboBox *>{cbseguradora, cbadministradora, cbvendedor, cbdocorigem})
    c->setMinimumWidth(220);
  edparcela = Fields::edit(this, QStringLiteral("edparcela"), Fields::Case::AsTyped, 3);
  // The validator's range matches the three-character limit: at most 999.
  edparcela->setValidator(new QIntValidator(0, 999, edparcela));
  edparcela->setMaximumWidth(50);
  chAntecipacao = new QCheckBox(QStringLiteral("Antecipação"), this);
  chAntecipacao->setObjectName(QStringLiteral("chAntecipacao"));
  chAntecipacaoN = new QCheckBox(QStringLiteral("Não Antecipação"), this);
  chAntecipacaoN->setObjectName(QStringLiteral("chAntecipacaoN"));
  // the two contradict each other: ticking one unticks the other
  connect(chAntecipacao, &QCheckBox::toggled, this, [this](bool on) {
    if (on) chAntecipacaoN->setChecked(false);
  });
  connect(chAntecipacaoN, &QCheckBox::toggled, this, [this](bool on) {
    if (on) chAntecipacao->setChecked(false);
  });
  auto *option = new QGroupBox(QStringLiteral("Opção"), this);
  rbtela = new QRadioButton(QStringLiteral("Tela"), option);
  rbtela->setObjectName(QStringLiteral("rbtela"));
  // "Tela" starts ticked, so without a change the run previews on screen and then pays.
  rbtela->setChecked(true);
  rbPDF = new QRadioButton(QStringLiteral("PDF"), option);
  rbPDF->setObjectName(QStringLiteral("rbPDF"));
  auto *optionLayout = new QHBoxLayout(option);
  optionLayout->addWidget(rbtela);
  optionLayout->addWidget(rbPDF);
  chExcel = new QCheckBox(QStringLiteral("Excel"), this);
  chExcel->setObjectName(QStringLiteral("chExcel"));
  btrelatorio = Fields::button(this, QStringLiteral("Visualizar"), QStringLiteral("btrelatorio"));
  btsair = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("btsair"));
  // Not auto-default, so Enter in a field does not press either button.
  for (QPushButton *b : {btrelatorio, btsair}) b->setAutoDefault(false);

  auto *fields = new QGridLayout;
  auto *period = new QHBoxLayout;
  period->addWidget(meinicial);
  period->addWidget(new QLabel(QStringLiteral("à"), this));
  period->addWidget(mefinal);
  period->addStretch();
  int row = 0;
  fields->addWidget(Fields::label(this, QStringLiteral("Período"), meinicial), row, 0);
  fields->addLayout(period, row++, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Seguradora"), cbseguradora), row, 0);
  fields->addWidget(cbseguradora, row++, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Adma."), cbadministradora), row, 0);
  fields->addWidget(cbadministradora, row++, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Repasse"), cbvendedor), row, 0);
  fields->addWidget(cbvendedor, row++, 1);
  fields->addWidget(Fields::label(this, QStringLiteral("Doc. Origem"), cbdocorigem), row, 0);
  fields->addWidget(cbdocorigem, row++, 1);
  auto *installment = new QHBoxLayout;
  installment->addWidget(edparcela);
  installment->addSpacing(16);
  installment->addWidget(chAntecipacao);
  installment->addWidget(chAntecipacaoN);
  installment->addStretch();
  fields->addWidget(Fields::label(this, QStringLiteral("Parcela"), edparcela), row, 0);
  fields->addLayout(installment, row++, 1);
  auto *output = new QHBoxLayout;
  output->addWidget(option);
  output->addWidget(chExcel);
  output->addStretch();
  fields->addLayout(output, row++, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btrelatorio);
  buttons->addWidget(btsair);
  auto *page = new QVBoxLayout(this);
  page->addLayout(fields);
  page->addStretch();
  page->addLayout(buttons);

  // Each widget tabs to the next in reading order, ending with Sair.
  QWidget *order[] = {meinicial,  mefinal,       cbseguradora,   cbadministradora, cbvendedor, cbdocorigem,
                      edparcela, chAntecipacao, chAntecipacaoN, rbtela,           rbPDF,      chExcel,
                      btrelatorio, btsair};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  // The end date's check runs whenever focus leaves it, and again from btrelatorioClick.
  behaviour_->onExit(mefinal, [this] { return mefinalExit(); });
  connect(btrelatorio, &QPushButton::clicked, this, &TFrmPgtoVendedores::btrelatorioClick);
  connect(btsair, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmPgtoVendedores::fillLists() {
  QString error;
  // The || short-circuits: the first load that fails stops the others, which stay empty, and its
  // message is shown.
  if (!cbseguradora->load(
          QStringLiteral("select codigo, fantasia from clientes where fantasia <> '' order by fantasia, codigo"), {},
          &error) ||
      !cbadministradora->load(
          QStringLiteral("select codigo, nome from adma where ativo = 'S' and nome <> '' order by nome, codigo"), {},
          &error) ||
      !cbvendedor->load(QStringLiteral("select codigo, apelido from fornecedores where tipo = 'J' and apelido <> '' "
                                       "order by apelido, codigo"),
                        {}, &error))
    Messages::error(error);
  // Cleared so that no insurer, administrator or producer looks chosen when the dialog opens.
  for (QueryCombo *c : {cbseguradora, cbadministradora, cbvendedor}) c->clearText();
}

void TFrmPgtoVendedores::fillDocuments() {
  cbdocorigem->clear();
  const Ledger::Statement s = ProducerPayments::documents(meinicial->date(), mefinal->date());
  QSqlQuery q(programDatabase());
  QString error;
  if (!execBound(q, s.sql, s.values, &error)) {
    Messages::error(error);
    return;
  }
  while (q.next()) cbdocorigem->addItem(q.value(0).toString());
  // No document is preselected, so the filter's document stays empty until the user picks or types
  // one.
  cbdocorigem->setCurrentIndex(-1);
}

// Leaving the end date: an end before the start clears both; a whole period lists its documents.
bool TFrmPgtoVendedores::mefinalExit() {
  const QDate start = meinicial->date(), end = mefinal->date();
  // Checked only when both dates are valid. A half-filled period passes and lists no documents.
  if (start.isValid() && end.isValid() && end < start) {
    Messages::warning(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    meinicial->clearDate();
    mefinal->clearDate();
    // Deferred to the event loop so the focus move lands after the focus change that triggered
    // this exit.
    QTimer::singleShot(0, this, [this] { behaviour_->focusWithoutExit(meinicial); });
    return false;
  }
  if (start.isValid() && end.isValid()) fillDocuments();
  return true;
}

void TFrmPgtoVendedores::readFilter(ProducerPayments::Filter *f) {
  f->start = meinicial->date();
  f->end = mefinal->date();
  f->insurer = cbseguradora->code();
  f->administrator = cbadministradora->code();
  f->producer = cbvendedor->code();
  // Because the two boxes untick each other, at most one is ticked. With neither ticked, every
  // entry is taken.
  f->advances = chAntecipacao->isChecked()    ? ProducerPayments::Advances::Only
                : chAntecipacaoN->isChecked() ? ProducerPayments::Advances::Excluded
                                              : ProducerPayments::Advances::All;
  f->document = cbdocorigem->currentText().trimmed();
  // the field takes digits only
  const QString installment = edparcela->text().trimmed();
  // A blank field gives a null QVariant, and "007" gives 7.
  f->installment = installment.isEmpty() ? QVariant() : QVariant(installment.toInt());
}

void TFrmPgtoVendedores::btrelatorioClick() {
  if (behaviour_->clickRefused(sender())) return;
  // A blank date gets the focus, the start date first, and nothing runs.
  if (meinicial->isBlank() || mefinal->isBlank()) {
    behaviour_->focusWithoutExit(meinicial->isBlank() ? meinicial : mefinal);
    return;
  }
  // pressed by its shortcut the button takes no focus, so the fields have not been left yet
  for (QWidget *field : std::initializer_list<QWidget *>{meinicial, mefinal, cbseguradora, cbadministradora, cbvendedor})
    if (!behaviour_->runExit(field)) {
      behaviour_->focusWithoutExit(field);
      return;
    }
  if (meinicial->isBlank() || mefinal->isBlank()) return;  // cleared by the end date's check
  ProducerPayments::Filter filter;
  readFilter(&filter);

  // The payment date: cancelled, the reports run and nothing is paid.
  QDate paymentDate;
  // The prompt is filled with today's date. Cancelling returns no value, which leaves paymentDate
  // invalid.
  if (const std::optional<QString> typed =
          Messages::prompt(QStringLiteral("Digite a Data do Pagamento"), QStringLiteral("Data do Pagamento"),
                           QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))) {
    // The text must match dd/MM/yyyy, with leading zeros on day and month. Any other form counts
    // as invalid and stops the run.
    paymentDate = QDate::fromString(typed->trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!paymentDate.isValid()) {
      Messages::information(QStringLiteral("Data Inválida!"));
      return;
    }
  }
  QString error;
  QSqlDatabase db = programDatabase();
  // ensureSaleZero runs on every click. Empty entries are removed only when a payment date was
  // given. Either failure stops the run before any report.
  if (!ProducerPayments::ensureSaleZero(db, &error) ||
      (paymentDate.isValid() && !ProducerPayments::removeEmptyEntries(db, paymentDate, &error))) {
    Messages::error(error);
    return;
  }

  const bool screen = rbtela->isChecked();
  // Only "Tela" without Excel previews on screen. "PDF", or "Tela" with Excel, goes to the
  // per-producer PDFs.
  if (screen && !chExcel->isChecked()) {
    Report::MapSource rows;
    const Ledger::Statement s = ProducerPayments::detailed(filter);
    if (!Report::queryRows(db, {s.sql, s.values}, &rows, &error)) {
      Messages::error(error);
      return;
    }
    Report::preview(PaymentReports::detailed(PaymentReports::detailedTitle(paymentDate)).layout(rows),
                    PaymentReports::kCaption, this);
  } else {
    printPerProducer(filter, paymentDate);
  }
  // With "PDF" ticked, only files are written. No entry is paid and no payment report is shown.
  if (!screen) return;  // "PDF" pays nothing

  // Entries are paid only when a payment date was given. After a cancelled prompt the reports
  // still run.
  if (paymentDate.isValid()) {
    ProducerPayments::Run run;
    if (!ProducerPayments::pay(db, filter, paymentDate, false, &run, &error)) {
      Messages::error(error);
      return;
    }
  }
  // With Excel ticked, the bank spreadsheet takes the place of the payment preview. This is
  // reached only on "Tela", after the PDFs and the payment.
  if (chExcel->isChecked()) {
    writeBankSheet(filter, paymentDate);
    return;
  }
  Report::MapSource rows;
  // The per-insurer report is filtered the same way. Its title carries the payment date and the
  // insurer's displayed text.
  const Ledger::Statement s = ProducerPayments::perInsurer(filter, paymentDate);
  if (!Report::queryRows(db, {s.sql, s.values}, &rows, &error)) {
    Messages::error(error);
    return;
  }
  Report::preview(
      PaymentReports::payment(PaymentReports::paymentTitle(paymentDate, cbseguradora->currentText())).layout(rows),
      PaymentReports::kCaption, this);
}

// The detailed list of each producer written as a PDF of its own into a folder the user chooses.
void TFrmPgtoVendedores::printPerProducer(const ProducerPayments::Filter &filter, const QDate &paymentDate) {
  QSqlDatabase db = programDatabase();
  QString error;
  QSqlQuery q(db);
  // Each row gives a producer's code and nickname. These name the PDF files and narrow each
  // detailed query.
  const Ledger::Statement producers = ProducerPayments::producers(filter);
  if (!execBound(q, producers.sql, producers.values, &error)) {
    Messages::error(error);
    return;
  }
  QList<std::pair<int, QString>> list;
  while (q.next()) list.append({q.value(0).toInt(), q.value(1).toString()});
  // The message comes before the folder prompt, so the user is not asked for a folder that would
  // get no files.
  if (list.isEmpty()) {
    Messages::information(QStringLiteral("Registros Inexistentes"));
    return;
  }
  // Choosing no folder writes nothing and ends quietly.
  const QString folder = chooseFolder(this);
  if (folder.isEmpty()) return;
  // The definition is built once and laid out again with each producer's rows.
  const Report::Definition report = PaymentReports::detailed(PaymentReports::detailedTitle(paymentDate));
  for (const auto &[producer, apelido] : list) {
    Report::MapSource rows;
    const Ledger::Statement s = ProducerPayments::detailed(filter, producer);
    // The first query or write that fails stops the loop and shows its error. PDFs already written
    // stay in the folder.
    if (!Report::queryRows(db, {s.sql, s.values}, &rows, &error) ||
        !Report::writePdf(report.layout(rows), QDir(folder).filePath(pdfName(producer, apelido)), &error)) {
      Messages::error(error);
      return;
    }
  }
}

void TFrmPgtoVendedores::writeBankSheet(const ProducerPayments::Filter &filter, const QDate &paymentDate) {
  try {
    // The sheet is filled from the "base.xlsx" template. The constructor, the filling and the
    // saving can throw Spreadsheet::Error, which is shown below as a plain message.
    Spreadsheet::TemplateExport sheet(QStringLiteral("base.xlsx"));
    QString error;
    if (!PaymentReports::fillBankSheet(programDatabase(), filter, paymentDate, &sheet, nullptr, &error)) {
      Messages::error(error);
      return;
    }
    // Saved and opened before the confirmation, so "Planilha Gerada!!!" appears only after both
    // have succeeded.
    sheet.saveAndOpen();
    Messages::information(QStringLiteral("Planilha Gerada!!!"));
  } catch (const Spreadsheet::Error &e) {
    Messages::information(e.message());
  }
}
