/*
 * Builds the ABC-curve filter dialog for the Individual, PME or Auto curve, fills its name lists
 * from the database and, on Visualizar, either previews the curve's declared report or writes its
 * ranking to a spreadsheet. The curve given to the constructor decides which controls exist: Auto
 * has branch, sales channel and origin lists, while the other two have administrator, producer,
 * seller, supervisor and status lists, a Tipo group and an Excel box. buildControls must run
 * before fillLists and values, which read those controls. values gathers the fields into the named
 * report values that both the preview and the export read.
 */
#include "reports/frmcurvaabc.h"

#include "app/messages.h"
#include "app/record/combos.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "app/record/periodcheck.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "common/report/render.h"
#include "common/spreadsheet/templateexport.h"
#include "data/connection.h"
#include "reports/abccurvereports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

using AbcCurve::Curve;

namespace {

// Any curve other than Individual or PME gets the Auto caption.
QString captionOf(Curve curve) {
  return curve == Curve::Individual ? AbcCurveReports::kCaptionInd
         : curve == Curve::Pme      ? AbcCurveReports::kCaptionPme
                                    : AbcCurveReports::kCaptionAuto;
}

// These are the same names registerAbcCurveScreens registers, so the object name matches the
// registered screen.
QString classOf(Curve curve) {
  return curve == Curve::Individual ? QStringLiteral("TFrmCurvaABCInd")
         : curve == Curve::Pme      ? QStringLiteral("TFrmCurvaABCPME")
                                    : QStringLiteral("TFrmCurvaABCAuto");
}

QueryCombo *nameList(QWidget *parent, const QString &name, const QString &unknown = {}) {
  QueryCombo *c = Fields::query(parent, name, unknown);
  // The typed text is upper-cased.
  Fields::applyRule(c->lineEdit(), Fields::Case::Upper);
  c->setMinimumWidth(260);
  return c;
}

QRadioButton *radio(QWidget *parent, const QString &caption, const QString &name) {
  auto *r = new QRadioButton(caption, parent);
  r->setObjectName(name);
  return r;
}

// 33.3333 becomes 3333.33, rounds to 3333 and gives 33.33; std::round takes halves away from zero.
double twoPlaces(double percent) { return std::round(percent * 100.0) / 100.0; }

}  // namespace

AbcCurveScreen::AbcCurveScreen(Curve curve, QWidget *parent)
    : QDialog(parent), curve_(curve), behaviour_(new ScreenBehaviour(this)) {
  // The object name and title come from the curve before any control is built.
  setObjectName(classOf(curve));
  setWindowTitle(captionOf(curve));
  buildControls();
  fillLists();
}

void AbcCurveScreen::buildControls() {
  auto *fields = new QGridLayout;
  int row = 0;
  auto addRow = [&](const QString &label, QWidget *field) {
    fields->addWidget(Fields::label(this, label, field), row, 0);
    fields->addWidget(field, row++, 1);
  };
  // Collects the controls in tab order; each branch below adds its own, and the switch after the
  // layout adds the rest.
  QList<QWidget *> order;
  if (curve_ == Curve::Individual) {
    cbRelatorio = Fields::combo(this, QStringLiteral("cbRelatorio"), AbcCurve::reportChoices());
    cbRelatorio->setCurrentText(QStringLiteral("GERAL"));
    addRow(QStringLiteral("Relatório"), cbRelatorio);
    order << cbRelatorio;
  }
  if (curve_ == Curve::Auto) {
    cbramo = Fields::combo(this, QStringLiteral("cbramo"), AbcCurve::autoLines(), /*freeText=*/true);
    cbramo->setMinimumWidth(260);
    // Starts with no branch, so btrelatorioClick refuses with "Escolha um Ramo!!!" until a branch
    // is picked or typed.
    cbramo->setCurrentIndex(-1);
    cbseguradora = nameList(this, QStringLiteral("cbseguradora"), QStringLiteral("Seguradora não Cadastrada!"));
    cbcanalvenda = nameList(this, QStringLiteral("cbcanalvenda"), QStringLiteral("Canal da Venda não Cadastrado!"));
    cborigemvenda = nameList(this, QStringLiteral("cborigemvenda"), QStringLiteral("Origem da Venda não Cadastrado!"));
    addRow(QStringLiteral("Ramo"), cbramo);
    addRow(QStringLiteral("Seguradora"), cbseguradora);
    addRow(QStringLiteral("Canal da Venda"), cbcanalvenda);
    addRow(QStringLiteral("Origem da Venda"), cborigemvenda);
    order << cbramo << cbseguradora << cbcanalvenda << cborigemvenda;
  } else {
    cbseguradora = nameList(this, QStringLiteral("cbseguradora"));
    cbadministradora = nameList(this, QStringLiteral("cbadministradora"));
    cbprodutor = nameList(this, QStringLiteral("cbprodutor"), QStringLiteral("Repasse não Cadastrado!"));
    // only the Individual/Adesão screen checks the seller on leaving
    cbvendedor = nameList(this, QStringLiteral("cbvendedor"),
                          curve_ == Curve::Individual ? QStringLiteral("Vendedor não Cadastrada!") : QString());
    cbsupervisor = nameList(this, QStringLiteral("cbsupervisor"));
    cbstatus = nameList(this, QStringLiteral("cbstatus"));
    addRow(QStringLiteral("Seguradora"), cbseguradora);
    addRow(curve_ == Curve::Pme ? QStringLiteral("Administr.") : QStringLiteral("Administradora"), cbadministradora);
    addRow(QStringLiteral("Repasse"), cbprodutor);
    addRow(QStringLiteral("Produtor"), cbvendedor);
    addRow(QStringLiteral("Supervisor"), cbsupervisor);
    addRow(QStringLiteral("Status"), cbstatus);
    order << cbseguradora << cbadministradora << cbprodutor << cbvendedor << cbsupervisor << cbstatus;
  }

  auto *choices = new QHBoxLayout;
  QGroupBox *tipo = nullptr;
  if (curve_ != Curve::Auto) {
    tipo = new QGroupBox(QStringLiteral("Tipo"), this);
    rbRepasse = radio(tipo, QStringLiteral("Repasse"), QStringLiteral("rbRepasse"));
    rbProdutor = radio(tipo, QStringLiteral("Produtor"), QStringLiteral("rbProdutor"));
    // With Repasse and Produção checked, values gives "repasse" and "producao" when the user
    // changes nothing.
    rbRepasse->setChecked(true);
    auto *l = new QHBoxLayout(tipo);
    l->addWidget(rbRepasse);
    l->addWidget(rbProdutor);
  }
  auto *opcao = new QGroupBox(QStringLiteral("Opção"), this);
  rb1 = radio(opcao, QStringLiteral("Produção"), QStringLiteral("rb1"));
  rb2 = radio(opcao, QStringLiteral("Efetivação"), QStringLiteral("rb2"));
  rb1->setChecked(true);
  auto *opcaoLayout = new QHBoxLayout(opcao);
  opcaoLayout->addWidget(rb1);
  opcaoLayout->addWidget(rb2);
  if (tipo) choices->addWidget(tipo);
  choices->addWidget(opcao);
  choices->addStretch();

  meproducaoini = Fields::date(this, QStringLiteral("meproducaoini"));
  meproducaofin = Fields::date(this, QStringLiteral("meproducaofin"));
  for (DateEdit *d : {meproducaoini, meproducaofin}) d->setMaximumWidth(90);
  auto *period = new QHBoxLayout;
  period->addWidget(new QLabel(QStringLiteral("Período"), this));
  period->addWidget(meproducaoini);
  period->addWidget(new QLabel(QStringLiteral("à"), this));
  period->addWidget(meproducaofin);
  period->addStretch();

  btrelatorio = Fields::button(this, QStringLiteral("Visualizar"), QStringLiteral("btrelatorio"));
  btrelatorio->setToolTip(QStringLiteral("Relatório"));
  BitBtn1 = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("BitBtn1"));
  BitBtn1->setToolTip(QStringLiteral("Cancelar"));
  auto *buttons = new QHBoxLayout;
  // Only non-Auto curves get the Excel box; btrelatorioClick tests chExcel before reading it.
  if (curve_ != Curve::Auto) {
    chExcel = new QCheckBox(QStringLiteral("Excel"), this);
    chExcel->setObjectName(QStringLiteral("chExcel"));
    buttons->addWidget(chExcel);
  }
  buttons->addStretch();
  buttons->addWidget(btrelatorio);
  buttons->addWidget(BitBtn1);

  auto *page = new QVBoxLayout(this);
  page->addLayout(fields);
  page->addLayout(choices);
  page->addLayout(period);
  page->addStretch();
  page->addLayout(buttons);

  // PME's tab order runs from the dates to the buttons and only then to the radios.
  switch (curve_) {
    case Curve::Individual:
      order << rbRepasse << rbProdutor << rb1 << rb2 << meproducaoini << meproducaofin << btrelatorio << BitBtn1
            << chExcel;
      break;
    case Curve::Pme:
      order << meproducaoini << meproducaofin << btrelatorio << BitBtn1 << rb1 << rb2 << chExcel << rbRepasse
            << rbProdutor;
      break;
    case Curve::Auto:
      order << rb1 << rb2 << meproducaoini << meproducaofin << btrelatorio << BitBtn1;
      break;
  }
  // Chains each control to the next, so n controls take n - 1 calls.
  for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order.at(i), order.at(i + 1));

  // Leaving the end date runs meproducaofinExit; the click path below runs the same exit for dates
  // not yet left.
  behaviour_->onExit(meproducaofin, [this] { return meproducaofinExit(); });
  connect(btrelatorio, &QPushButton::clicked, this, &AbcCurveScreen::btrelatorioClick);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

// The names to choose from, as the screens list them; any text may still be typed.
void AbcCurveScreen::fillLists() {
  // The && chain stops at the first failing load, so error holds that load's message and a single
  // error box is shown.
  QString error;
  bool ok = cbseguradora->load(QStringLiteral("select codigo, fantasia from clientes"), {}, &error);
  if (curve_ == Curve::Auto) {
    ok = ok && cbcanalvenda->load(QStringLiteral("select codigo, descricao from canalvendas"), {}, &error) &&
         cborigemvenda->load(QStringLiteral("select codigo, descricao from origemvendas"), {}, &error);
  } else {
    ok = ok &&
         cbadministradora->load(QStringLiteral("select codigo, nome from adma where ativo = 'S'"), {}, &error) &&
         cbprodutor->load(QStringLiteral("select codigo, fantasia from fornecedores where tipo = 'J'"), {}, &error) &&
         cbvendedor->load(QStringLiteral("select codigo, apelido from fornecedores where funcao = 'VENDEDOR'"), {},
                          &error) &&
         cbsupervisor->load(QStringLiteral("select codigo, apelido from fornecedores "
                                           "where funcao = 'SUPERVISOR' or funcao = 'ADM'"),
                            {}, &error) &&
         cbstatus->load(QStringLiteral("select codigo, nome from statusprop where ativo = 'S'"), {}, &error);
  }
  if (!ok) Messages::error(error);
}

bool AbcCurveScreen::meproducaofinExit() { return periodEndAccepted(behaviour_, meproducaoini, meproducaofin); }

Report::Values AbcCurveScreen::values() const {
  // de, ate and opcao are always set; opcao is "efetivacao" only when rb2 is checked.
  Report::Values v{{QStringLiteral("de"), meproducaoini->date()},
                   {QStringLiteral("ate"), meproducaofin->date()},
                   {QStringLiteral("opcao"), rb2->isChecked() ? QStringLiteral("efetivacao") : QStringLiteral("producao")}};
  auto text = [&v](const char *name, const QComboBox *field) {
    // Skips a combo that is null and stores the trimmed text, even when it is empty.
    if (field) v.set(QString::fromLatin1(name), field->currentText().trimmed());
  };
  text("seguradora", cbseguradora);
  if (curve_ == Curve::Auto) {
    text("ramo", cbramo);
    text("canal", cbcanalvenda);
    text("origem", cborigemvenda);
    // Returns before tipo, because rbProdutor is not built for the Auto curve.
    return v;
  }
  if (cbRelatorio) {
    const QString report = cbRelatorio->currentText();
    // "INDIVIDUAL" gives individual and "ADESÃO" gives adesao; GERAL or any other text gives
    // geral.
    v.set(QStringLiteral("linha"), report == QLatin1String("INDIVIDUAL") ? QStringLiteral("individual")
                                   : report == QStringLiteral("ADESÃO")  ? QStringLiteral("adesao")
                                                                         : QStringLiteral("geral"));
  }
  v.set(QStringLiteral("tipo"), rbProdutor->isChecked() ? QStringLiteral("produtor") : QStringLiteral("repasse"));
  text("administradora", cbadministradora);
  text("repasse", cbprodutor);
  text("produtor", cbvendedor);
  text("supervisor", cbsupervisor);
  text("status", cbstatus);
  return v;
}

void AbcCurveScreen::btrelatorioClick() {
  if (behaviour_->clickRefused(sender())) return;
  // For Auto the branch is required before the dates are even tested.
  if (curve_ == Curve::Auto && cbramo->currentText().trimmed().isEmpty()) {
    Messages::information(QStringLiteral("Escolha um Ramo!!!"));
    behaviour_->focusWithoutExit(cbramo);
    return;
  }
  // pressed by its shortcut the button takes no focus, so the dates have not been left yet
  for (DateEdit *d : {meproducaoini, meproducaofin})
    if (!d->isBlank() && !behaviour_->runExit(d)) {
      behaviour_->focusWithoutExit(d);
      return;
    }
  // Both ends must be filled, and focus goes to the start date.
  if (meproducaoini->isBlank() || meproducaofin->isBlank()) {
    Messages::information(QStringLiteral("Preencha o Período!"));
    behaviour_->focusWithoutExit(meproducaoini);
    return;
  }

  const Report::Values v = values();
  // The Excel path writes the spreadsheet instead of the preview.
  if (chExcel && chExcel->isChecked()) {
    exportSpreadsheet(v);
    return;
  }
  const Report::Declaration &declared = AbcCurveReports::declaration(curve_);
  Report::Definition report;
  Report::MapSource rows;
  QString error;
  // The prepare error is shown and nothing is previewed.
  if (!Report::prepare(declared, programDatabase(), v, &report, &rows, &error)) {
    Messages::information(error);
    return;
  }
  Report::preview(report.layout(rows), declared.caption, this);
}

// The ranking into sheet 1 of a copy of "base.xlsx": the headings in row 1, a line per producer or
// seller from row 2, with the share, cumulative share and class after the curve's three columns.
void AbcCurveScreen::exportSpreadsheet(const Report::Values &v) {
  AbcCurve::Ranking ranking;
  QString error;
  // The filter is made from the same values the preview would use, so both reflect the screen's
  // fields.
  const AbcCurve::Filter filter = AbcCurveReports::filterOf(curve_, v);
  if (!AbcCurve::rank(programDatabase(), curve_, filter, &ranking, &error)) {
    Messages::information(error);
    return;
  }
  try {
    Spreadsheet::TemplateExport sheet(QStringLiteral("base.xlsx"));
    // The first heading follows the filter, showing Vendedor when it ranks by seller and Produtor
    // otherwise.
    const QStringList headings{filter.bySeller ? QStringLiteral("Vendedor") : QStringLiteral("Produtor"),
                               QStringLiteral("Valor"),
                               QStringLiteral("Vidas"),
                               AbcCurveReports::kShare,
                               AbcCurveReports::kCumulative,
                               AbcCurveReports::kGrade};
    for (int c = 0; c < headings.size(); ++c) sheet.setText(1, c + 1, headings.at(c));
    int row = 2;
    for (const AbcCurve::Entry &e : ranking.entries) {
      sheet.setText(row, 1, e.name);
      sheet.setAmount(row, 2, e.amount);
      sheet.setText(row, 3, QString::number(e.lives));
      // An entry with an empty grade gets only its name, amount and lives; share, cumulative share
      // and class stay blank.
      if (!e.grade.isEmpty()) {
        sheet.setNumber(row, 4, twoPlaces(e.share));
        sheet.setNumber(row, 5, twoPlaces(e.cumulative));
        sheet.setText(row, 6, e.grade);
      }
      ++row;
    }
    // The message from saving and opening the file is shown either way; a Spreadsheet::Error
    // anywhere in the export is shown instead.
    Messages::information(sheet.saveAndOpen().message());
  } catch (const Spreadsheet::Error &e) {
    Messages::information(e.message());
  }
}

// Each name matches the object name set by classOf for its curve.
void registerAbcCurveScreens() {
  Screens::add(QStringLiteral("TFrmCurvaABCInd"), [](QWidget *p) { return new TFrmCurvaABCInd(p); });
  Screens::add(QStringLiteral("TFrmCurvaABCPME"), [](QWidget *p) { return new TFrmCurvaABCPME(p); });
  Screens::add(QStringLiteral("TFrmCurvaABCAuto"), [](QWidget *p) { return new TFrmCurvaABCAuto(p); });
}
