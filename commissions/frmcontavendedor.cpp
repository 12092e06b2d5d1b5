/*
 * Handles a producer's commission ledger. The top filter fields build Report::Values,
 * LedgerReports turns them into a Ledger filter, and btfiltrarClick lists the matching entries in
 * grid_ through dataset_. Each time dataset_ moves, showRow copies the current entry into the
 * entry panel, except while a new entry is being typed. "Novo" and "Gravar" bracket that typing
 * through setInserting, which also switches which buttons are enabled. The grid's menu commands
 * act on the current row or on the whole listed set, and most of them refresh the list through
 * refilterAfter. F10 on the grid swaps in a second grid (rawDataset_) with every column of the
 * producer's entries, where a double-click deletes an entry. Reports, the spreadsheet and the
 * e-mail all read the filter or the rows currently listed.
 */
#include "commissions/frmcontavendedor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/display.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/config.h"
#include "commissions/core/ledger.h"
#include "commissions/core/ledgercorrections.h"
#include "commissions/ledgerreports.h"
#include "commissions/statementmailer.h"
#include "common/report/render.h"
#include "common/routines.h"
#include "common/spreadsheet/templateexport.h"
#include "data/connection.h"

namespace {

// These payment texts fill cbpagamento and are also given to Ledger::paymentOf on save and
// receipt. showRow maps the result of paymentOf back onto the same three texts.
const QString kCash = QStringLiteral("DINHEIRO");
const QString kTransfer = QStringLiteral("TRANSFERÊNCIA");
const QString kCheque = QStringLiteral("CHEQUE");
const QString kNone = QStringLiteral("Registros Inexistentes");
const QString kChooseProducer = QStringLiteral("Escolha um Produtor!");
const QString kAsk = QStringLiteral("Deseja excluir o registro?");
const QString kAskMany = QStringLiteral("Deseja excluir o(s) registro(s)?");

// No is the default button, so pressing Enter does not confirm a deletion.
bool confirmed(const QString &question) {
  return Messages::ask(question, QStringLiteral("Atenção"), Messages::Buttons(QMessageBox::Yes | QMessageBox::No),
                       QMessageBox::No) == QMessageBox::Yes;
}

// A whole number field.
QLineEdit *count(QWidget *parent, const QString &name, int digits) {
  // The validator accepts only non-negative integers of at most nine digits, which matches the
  // widest count field (9 digits).
  QLineEdit *e = Fields::upper(parent, name, digits);
  e->setValidator(new QIntValidator(0, 999999999, e));
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return e;
}

// A percentage, shown "0.00" (blank when not above 0).
QString rate(const QVariant &v) {
  // Zero, negative or unreadable values give an empty cell. 12.5 shows with two decimals and the
  // locale's decimal point.
  const double d = v.toDouble();
  return d > 0 ? QLocale().toString(d, 'f', 2) : QString();
}

// A number typed in a field, or null when the field is empty; nothing when it cannot be read (the reader's
// message shown).
std::optional<QVariant> typedNumber(const QLineEdit *field) {
  // There are three outcomes. Empty text returns an engaged null QVariant, so callers store "no
  // value". A readable number returns that number. A conversion error shows its message and
  // returns nullopt, so the caller stops.
  const QString text = field->text().trimmed();
  if (text.isEmpty()) return QVariant();
  try {
    // Reads the number with the locale's decimal separator.
    return QVariant(Routines::readNumber(text, QLocale().decimalPoint().at(0)));
  } catch (const Routines::ConversionError &e) {
    Messages::error(QString::fromStdString(e.what()));
    return std::nullopt;
  }
}

// A blank date gives an empty string rather than the mask's placeholder. The report headers get
// the date as typed.
QString typed(const DateEdit *field) { return field->isBlank() ? QString() : field->text(); }

// A value typed in a prompt and read by `read`: nothing when the prompt is cancelled, nor when what was
// typed cannot be read (`invalid` said then).
template <class Read>
auto promptedValue(const QString &caption, const QString &prompt, const QString &shown, Read read,
                   const QString &invalid) -> decltype(read(QString())) {
  // The return type is whatever the reader returns (an optional), so a cancelled prompt and a
  // value that cannot be read both come back empty. Only the second shows `invalid`.
  const std::optional<QString> typed = Messages::prompt(caption, prompt, shown);
  if (!typed) return std::nullopt;
  const auto value = read(*typed);
  if (!value) Messages::information(invalid);
  return value;
}

}  // namespace

// The panel widgets have to exist before declareChecks attaches exit checks to them.
// setInserting(false) then starts the screen in browse mode with the panel disabled.
TFrmContaVendedor::TFrmContaVendedor(QWidget *parent)
    : QDialog(parent),
      behaviour_(new ScreenBehaviour(this)),
      dataset_(new Dataset(this)),
      rawDataset_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmContaVendedor"));
  setWindowTitle(QStringLiteral("Conta Produtor"));
  build();
  declareChecks();
  setInserting(false);
  resize(1240, 660);
}

void TFrmContaVendedor::build() {
  auto *layout = new QVBoxLayout(this);

  // ---- filter ----
  auto *filter = new QWidget(this);
  FormGrid top(filter, 4);
  medatainicial_ = Fields::date(filter, QStringLiteral("medatainicial"));
  medatafinal_ = Fields::date(filter, QStringLiteral("medatafinal"));
  auto *period = new QWidget(filter);
  auto *periodRow = new QHBoxLayout(period);
  periodRow->setContentsMargins(0, 0, 0, 0);
  periodRow->addWidget(medatainicial_);
  periodRow->addWidget(new QLabel(QStringLiteral("à"), period));
  periodRow->addWidget(medatafinal_);
  top.add(QStringLiteral("Período"), period);
  // producer() reads this combo's code. It is both the filter's "repasse" and the producer every
  // new entry is saved for.
  cbvendedor_ = Fields::query(filter, QStringLiteral("cbvendedor"), QStringLiteral("Vendedor(a) não Localizado(a)"));
  top.add(QStringLiteral("Repasse"), cbvendedor_);
  edsegurado_ = Fields::upper(filter, QStringLiteral("edsegurado"), 70);
  top.add(QStringLiteral("Segurado"), edsegurado_);
  edhistoricoI_ = Fields::upper(filter, QStringLiteral("edhistoricoI"), 50);
  top.add(QStringLiteral("Histórico"), edhistoricoI_);
  cbseguradora2_ = Fields::query(filter, QStringLiteral("cbseguradora2"), QStringLiteral("Seguradora não Localizada"));
  top.add(QStringLiteral("Seguradora"), cbseguradora2_);
  edapoliceI_ = Fields::upper(filter, QStringLiteral("edapoliceI"), 15);
  top.add(QStringLiteral("Apólice"), edapoliceI_);
  edpropostaI_ = Fields::upper(filter, QStringLiteral("edpropostaI"), 15);
  top.add(QStringLiteral("Proposta"), edpropostaI_);
  btfiltrar_ = Fields::button(filter, QStringLiteral("&Filtrar"), QStringLiteral("btfiltrar"));
  top.addWide(btfiltrar_);
  layout->addWidget(filter);

  // ---- grid ----
  grid_ = new RecordGrid(this);
  grid_->setDataset(dataset_);
  // Rates show "0.00", blank when not above 0.
  auto rateColumn = [](const char *column, const QString &title) {
    GridColumn c(QString(), title);
    const QString name = QLatin1String(column);
    c.compute = [name](const QSqlRecord &r) { return QVariant(rate(r.value(name))); };
    return c;
  };
  grid_->setColumns({{QStringLiteral("data"), QStringLiteral("Data"), GridColumn::Format::Date},
                     {QStringLiteral("nome"), QStringLiteral("Segurado"), GridColumn::Format::Text, 200},
                     {QStringLiteral("historico"), QStringLiteral("Histórico"), GridColumn::Format::Text, 160},
                     {QStringLiteral("fantasia"), QStringLiteral("CIA")},
                     rateColumn("comissao", QStringLiteral("Com.%")),
                     rateColumn("desconto", QStringLiteral("Desc.")),
                     {QStringLiteral("premio"), QStringLiteral("Prêmio"), GridColumn::Format::Amount},
                     rateColumn("taxa", QStringLiteral("Taxa")),
                     {QStringLiteral("parcelas"), QStringLiteral("Parc.")},
                     {QStringLiteral("credito"), QStringLiteral("Crédito"), GridColumn::Format::Amount},
                     {QStringLiteral("debito"), QStringLiteral("Débito"), GridColumn::Format::Amount}});
  grid_->setMinimumHeight(150);
  layout->addWidget(grid_, 1);
  // The raw list: every column of the producer's entries, in the grid's place while it is shown.
  rawGrid_ = new RecordGrid(this, QStringLiteral("DBGrid2"));
  rawGrid_->setDataset(rawDataset_);
  QList<GridColumn> raw;
  // Column titles are the raw field names. The four money fields use Amount format, "data" uses
  // Date, and every other field is shown as text.
  for (const char *column :
       {"codigo", "producao", "data",    "segurado", "seguradora", "corretora", "vendedor",  "repasse", "comissao",
        "premio", "desconto", "taxa",    "parcelas", "apolice",    "proposta",  "historico", "credito", "debito",
        "saldo",  "pgtoem",   "ncheque", "conta",    "docorigem",  "cancelado", "pago"}) {
    const QString name = QLatin1String(column);
    const bool amount = name == QLatin1String("premio") || name == QLatin1String("credito") ||
                        name == QLatin1String("debito") || name == QLatin1String("saldo");
    raw << GridColumn(name, name,
                      amount                          ? GridColumn::Format::Amount
                      : name == QLatin1String("data") ? GridColumn::Format::Date
                                                      : GridColumn::Format::Text);
  }
  rawGrid_->setColumns(raw);
  rawGrid_->setMinimumHeight(150);
  // Stays hidden until F10 on the main grid (DBGrid1F10) shows it in grid_'s place.
  rawGrid_->hide();
  layout->addWidget(rawGrid_, 1);
  connect(rawGrid_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid2DblClick(); });
  // F10 on the raw grid goes back to the main grid and closes rawDataset_.
  rawGrid_->addCommand(QKeyCombination(Qt::Key_F10), {}, [this] { showRawList(false); });

  // ---- entry panel ----
  auto *panel = new QGroupBox(this);
  p_dados_ = panel;
  p_dados_->setObjectName(QStringLiteral("p_dados"));
  FormGrid form(panel, 5);
  medata_ = Fields::date(panel, QStringLiteral("medata"));
  form.add(QStringLiteral("Data"), medata_);
  edcliente_ = count(panel, QStringLiteral("edcliente"), 9);
  edcliente_->setToolTip(QStringLiteral("F10 consultar"));
  form.add(QStringLiteral("Segurado (F10 consultar)"), edcliente_);
  lbcliente_ = new QLabel(panel);
  lbcliente_->setObjectName(QStringLiteral("lbcliente"));
  form.addWide(lbcliente_, 2);
  cbseguradora_ = Fields::query(panel, QStringLiteral("cbseguradora"), QStringLiteral("Seguradora não Localizada"));
  form.add(QStringLiteral("Seguradora"), cbseguradora_);
  edparc_ = count(panel, QStringLiteral("edparc"), 3);
  form.add(QStringLiteral("Parcelas"), edparc_);
  // Commission is a plain text field rather than an amount. It is read with typedNumber, both when
  // premium is left and when saving.
  edcomissao_ = Fields::upper(panel, QStringLiteral("edcomissao"), 12);
  edcomissao_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form.add(QStringLiteral("Com %"), edcomissao_);
  eddesc_ = Fields::amount(panel, QStringLiteral("eddesc"));
  form.add(QStringLiteral("Desconto"), eddesc_);
  edtaxa_ = Fields::amount(panel, QStringLiteral("edtaxa"));
  form.add(QStringLiteral("Taxa"), edtaxa_);
  edpremio_ = Fields::amount(panel, QStringLiteral("edpremio"));
  form.add(QStringLiteral("P. Liq."), edpremio_);
  edapolice_ = Fields::upper(panel, QStringLiteral("edapolice"), 15);
  form.add(QStringLiteral("Apólice"), edapolice_);
  edproposta_ = Fields::upper(panel, QStringLiteral("edproposta"), 15);
  form.add(QStringLiteral("Proposta"), edproposta_);
  edobs_ = Fields::upper(panel, QStringLiteral("edobs"), 100);
  form.add(QStringLiteral("Histórico"), edobs_, 2);
  auto *kind = new QWidget(panel);
  auto *kindRow = new QHBoxLayout(kind);
  kindRow->setContentsMargins(0, 0, 0, 0);
  rbcredito_ = new QRadioButton(QStringLiteral("Crédito"), kind);
  rbcredito_->setObjectName(QStringLiteral("rbcredito"));
  rbdebito_ = new QRadioButton(QStringLiteral("Débito"), kind);
  rbdebito_->setObjectName(QStringLiteral("rbdebito"));
  // Debit is the default kind, and clearPanel resets to it as well.
  rbdebito_->setChecked(true);
  kindRow->addWidget(rbcredito_);
  kindRow->addWidget(rbdebito_);
  form.addWide(kind);
  edvalor_ = Fields::amount(panel, QStringLiteral("edvalor"));
  form.add(QStringLiteral("Valor"), edvalor_);
  cbcorretora_ = Fields::query(panel, QStringLiteral("cbcorretora"), QStringLiteral("Corretora não Localizada"));
  form.add(QStringLiteral("Corretora"), cbcorretora_);
  cbpagamento_ = Fields::combo(panel, QStringLiteral("cbpagamento"), {kCash, kTransfer, kCheque});
  // Starts with no payment chosen. The cheque and account checks treat that as "nothing required",
  // and the receipt does nothing.
  cbpagamento_->setCurrentIndex(-1);
  form.add(QStringLiteral("Pagamento"), cbpagamento_);
  edncheque_ = count(panel, QStringLiteral("edncheque"), 9);
  form.add(QStringLiteral("Nº Cheque"), edncheque_);
  cbconta_ = Fields::query(panel, QStringLiteral("cbconta"));
  form.add(QStringLiteral("Conta Corrente"), cbconta_);
  lbproducao_ = new QLabel(panel);
  lbproducao_->setObjectName(QStringLiteral("lbproducao"));
  form.add(QStringLiteral("Produção"), lbproducao_);
  lbProdutor_ = new QLabel(panel);
  lbProdutor_->setObjectName(QStringLiteral("lbProdutor"));
  form.add(QStringLiteral("Produtor"), lbProdutor_);
  lbRepasse_ = new QLabel(panel);
  lbRepasse_->setObjectName(QStringLiteral("lbRepasse"));
  form.add(QStringLiteral("Repasse"), lbRepasse_);
  layout->addWidget(panel);
  // The entry typed by hand; the filter above loses nothing.
  behaviour_->watchChanges(p_dados_);

  // ---- buttons ----
  auto *bar = new QHBoxLayout;
  btemail_ = Fields::button(this, QStringLiteral("E-mail"), QStringLiteral("btemail"));
  btpagamento_ = Fields::button(this, QStringLiteral("Pagamento"), QStringLiteral("btpagamento"));
  btrecibo_ = Fields::button(this, QStringLiteral("Recibo"), QStringLiteral("btrecibo"));
  btnovo_ = Fields::button(this, QStringLiteral("&Novo"), QStringLiteral("btnovo"));
  btgravar_ = Fields::button(this, QStringLiteral("&Gravar"), QStringLiteral("btgravar"));
  btexcluir_ = Fields::button(this, QStringLiteral("Excluir"), QStringLiteral("btexcluir"));
  btextrato_ = Fields::button(this, QStringLiteral("Extrato de Conta"), QStringLiteral("btextrato"));
  btcancelar_ = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("btcancelar"));
  lbprogresso_ = new QLabel(this);
  lbprogresso_->setObjectName(QStringLiteral("lbprogresso"));
  bar->addWidget(lbprogresso_);
  bar->addStretch(1);
  // Every button, "Filtrar" included, runs its slot only if clickRefused lets the click through.
  const QList<QPair<QPushButton *, void (TFrmContaVendedor::*)()>> commands{
      {btemail_, &TFrmContaVendedor::btemailClick},     {btpagamento_, &TFrmContaVendedor::btpagamentoClick},
      {btrecibo_, &TFrmContaVendedor::btreciboClick},   {btnovo_, &TFrmContaVendedor::btnovoClick},
      {btgravar_, &TFrmContaVendedor::btgravarClick},   {btexcluir_, &TFrmContaVendedor::btexcluirClick},
      {btextrato_, &TFrmContaVendedor::btextratoClick}, {btcancelar_, &TFrmContaVendedor::btcancelarClick},
      {btfiltrar_, &TFrmContaVendedor::btfiltrarClick}};
  for (const auto &[button, slot] : commands) {
    if (button != btfiltrar_) bar->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, button, slot] {
      if (!behaviour_->clickRefused(button)) (this->*slot)();
    });
  }
  layout->addLayout(bar);

  const QList<QPair<QString, void (TFrmContaVendedor::*)()>> menu{
      {QStringLiteral("Alterar Data do Lançamento"), &TFrmContaVendedor::AlterarDataClick},
      {QStringLiteral("Alterar Débito"), &TFrmContaVendedor::AlterarDebitoClick},
      {QStringLiteral("Atualizar Comissão de 2% para Produção menor que 01/01/2026"),
       &TFrmContaVendedor::AtualizarComissaoClick},
      {QStringLiteral("Excuir baixa: data e seguradora"), &TFrmContaVendedor::ExcluirBaixaClick},
      {QStringLiteral("Excluir a consulta filtrada"), &TFrmContaVendedor::ExcluirConsultaClick},
      {QStringLiteral("Localizar Produção"), &TFrmContaVendedor::LocalizarProducaoClick},
      {QStringLiteral("Supervisor Premium para Torvalia SP 1%"), &TFrmContaVendedor::SupervisorPremiumClick},
      {QStringLiteral("Gerar Excel"), &TFrmContaVendedor::GerarExcelClick}};
  // Menu commands call their slot directly, without the clickRefused gate used by the buttons.
  for (const auto &[caption, slot] : menu) grid_->addMenuCommand(caption, [this, slot] { (this->*slot)(); });
  // F10 on the main grid opens the raw list for the chosen producer.
  grid_->addCommand(QKeyCombination(Qt::Key_F10), {}, [this] { DBGrid1F10(); });

  // Nothing typed is cut at the screen's smallest: dates whole, amounts and names readable.
  const QFontMetrics metrics(font());
  for (DateEdit *d : {medatainicial_, medatafinal_, medata_})
    d->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
  for (QLineEdit *e : std::initializer_list<QLineEdit *>{edcliente_, edparc_, edcomissao_, eddesc_, edtaxa_, edpremio_,
                                                         edvalor_, edncheque_, edapolice_, edproposta_})
    e->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("000.000.000,00")) + 12);
  for (QComboBox *c : std::initializer_list<QComboBox *>{cbvendedor_, cbseguradora2_, cbseguradora_, cbcorretora_,
                                                         cbpagamento_, cbconta_})
    c->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("TRANSFERÊNCIA")) + 40);

  // Each move of the dataset, whether from filtering, navigating or reopening, refills the panel
  // through showRow.
  connect(dataset_, &Dataset::moved, this, [this] { showRow(); });
  // Leaving the proposal of the filter goes to "Filtrar".
  setTabOrder(edpropostaI_, btfiltrar_);
}

void TFrmContaVendedor::declareChecks() {
  // These checks run when the fields are left. btgravarClick also calls the cheque and account
  // checks directly, because those fields may never have been entered.
  behaviour_->onExit(medatafinal_, [this] { return medatafinalExit(); });
  behaviour_->onExit(edcliente_, [this] { return edclienteExit(); });
  behaviour_->onExit(edpremio_, [this] { return edpremioExit(); });
  behaviour_->onExit(edncheque_, [this] { return edncheque1Exit(); });
  behaviour_->onExit(cbconta_, [this] { return cbcontaExit(); });
  // Ties edcliente_ to the insured lookup screen, which supplies its codigo. The tooltip and label
  // advertise it as F10.
  behaviour_->addLookup(edcliente_, QStringLiteral("TFrmConsSegurado"), QStringLiteral("codigo"));
}

void TFrmContaVendedor::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // FormShow runs only on the first show, so showing the dialog again keeps its filters and list.
  if (opened_) return;
  opened_ = true;
  FormShow();
}

void TFrmContaVendedor::FormShow() {
  // The default period is the current month: day 1 to the month's last day, for example 1 to 30 in
  // a 30-day month. It is set while the behaviour is held quiet.
  ScreenBehaviour::Quiet quiet(*behaviour_);
  const QDate today = QDate::currentDate();
  medatainicial_->setDate(QDate(today.year(), today.month(), 1));
  medatafinal_->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
  QString error;
  // A clean-up failure is reported, but the screen still opens.
  if (!Ledger::openingCleanUp(programDatabase(), today, &error)) Messages::error(error);
  // The && chain stops at the first failing load, so `error` holds that load's message and the
  // later combos stay unloaded.
  const bool loaded =
      cbseguradora_->load(
          QStringLiteral("select codigo, fantasia from clientes where fantasia <> '' order by fantasia"), {}, &error) &&
      cbseguradora2_->load(
          QStringLiteral("select codigo, fantasia from clientes where fantasia <> '' order by fantasia"), {}, &error) &&
      cbconta_->load(QStringLiteral("select conta, descricao from contascorrente order by descricao"), {}, &error) &&
      cbvendedor_->load(QStringLiteral("select codigo, apelido from fornecedores where tipo = 'J' and apelido <> '' "
                                       "order by apelido"),
                        {}, &error) &&
      cbcorretora_->load(QStringLiteral("select codigo, fantasia from empresas where fantasia <> '' order by fantasia"),
                         {}, &error);
  if (!loaded) Messages::error(error);
  // No combo starts with a choice, so producer() is 0 until a producer is picked.
  for (QueryCombo *c : {cbseguradora_, cbseguradora2_, cbconta_, cbvendedor_, cbcorretora_}) c->clearText();
  behaviour_->focusWithoutExit(medatainicial_);
}

// No producer chosen gives a null code, and toInt turns that into 0. That is why callers test
// producer() <= 0.
int TFrmContaVendedor::producer() const { return cbvendedor_->code().toInt(); }

bool TFrmContaVendedor::medatafinalExit() {
  // The check applies only when both dates are valid. An equal end date is accepted.
  if (medatafinal_->date().isValid() && medatainicial_->date().isValid() &&
      medatafinal_->date() < medatainicial_->date()) {
    Messages::warning(QStringLiteral("Data inferior à data inicial de pesquisa!!"));
    return false;
  }
  return true;
}

bool TFrmContaVendedor::edclienteExit() {
  // A blank insured code becomes "0" and is then looked up like any other. If no client has code
  // 0, the field is refused with "Segurado não Localizado".
  if (edcliente_->text().trimmed().isEmpty()) {
    edcliente_->setText(QStringLiteral("0"));
  }
  QSqlQuery q;
  QString error;
  if (!execBound(q, QStringLiteral("select nome from seguros_clientes where codigo = ?"), {edcliente_->text().toInt()},
                 &error)) {
    Messages::error(error);
    return false;
  }
  // Only the first matching name is shown. Having no row clears the label and keeps the field from
  // being left.
  if (q.next()) {
    lbcliente_->setText(q.value(0).toString());
    return true;
  }
  lbcliente_->clear();
  Messages::information(QStringLiteral("Segurado não Localizado"));
  return false;
}

bool TFrmContaVendedor::edpremioExit() {
  // The value is proposed from premium and commission when the premium field is left.
  edpremio_->formatText();
  const std::optional<QVariant> commission = typedNumber(edcomissao_);
  // A commission that cannot be read refuses the exit, and typedNumber has already shown why.
  if (!commission) return false;
  // Without a commission or a premium, the exit is accepted and edvalor_ keeps whatever it holds.
  if (commission->isNull() || edpremio_->text().trimmed().isEmpty()) return true;
  const std::optional<Money> premium = edpremio_->checkedValue();
  if (!premium) return false;
  try {
    edvalor_->setValue(Money::percentOf(*premium, commission->toDouble()));
  } catch (const MoneyOverflow &e) {
    // a percentage that takes the credit beyond the money limit: said, never shown at the limit
    Messages::error(e.message());
    return false;
  }
  return true;
}

bool TFrmContaVendedor::edncheque1Exit() {
  // Only a cheque payment requires a number. Cash, transfer or no payment accept an empty field.
  if (cbpagamento_->currentText() == kCheque && edncheque_->text().trimmed().isEmpty()) {
    Messages::information(QStringLiteral("Digite o Nº do Cheque"));
    return false;
  }
  return true;
}

bool TFrmContaVendedor::cbcontaExit() {
  // An empty account is accepted when there is no payment or when payment is cash. Transfer and
  // cheque require one.
  if (cbconta_->isEmptyText()) {
    if (!cbpagamento_->currentText().isEmpty() && cbpagamento_->currentText() != kCash) {
      Messages::information(QStringLiteral("Escolha a Conta Corrente"));
      return false;
    }
    return true;
  }
  // Text that does not match a listed account is cleared and refused.
  if (!cbconta_->isKnown()) {
    Messages::information(QStringLiteral("Conta não Cadastrada"));
    cbconta_->clearText();
    return false;
  }
  return true;
}

void TFrmContaVendedor::reject() {
  // Esc and closing the window go through mayDiscardChanges, so typed changes can be kept.
  if (behaviour_->mayDiscardChanges()) QDialog::reject();
}

void TFrmContaVendedor::setInserting(bool on) {
  // An entry starts unchanged when its typing starts, and again once saved or cancelled.
  behaviour_->markUnchanged();
  inserting_ = on;
  // Browse and entry modes are exclusive. The panel and "Gravar" are enabled only while inserting,
  // and "Novo", "Excluir" and "Extrato" only while not. The exit button then reads "Cancelar"
  // instead of "Sair".
  p_dados_->setEnabled(on);
  btgravar_->setEnabled(on);
  btnovo_->setEnabled(!on);
  btexcluir_->setEnabled(!on);
  btextrato_->setEnabled(!on);
  btcancelar_->setText(on ? QStringLiteral("Cancelar") : QStringLiteral("Sair"));
}

void TFrmContaVendedor::clearPanel() {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  // Clears every line edit inside the panel. The three panel combos lose their text, the payment
  // is unset, the labels are emptied, and the kind goes back to debit.
  for (QLineEdit *e : p_dados_->findChildren<QLineEdit *>()) e->clear();
  for (QueryCombo *c : {cbseguradora_, cbcorretora_, cbconta_}) c->clearText();
  cbpagamento_->setCurrentIndex(-1);
  for (QLabel *l : {lbcliente_, lbproducao_, lbProdutor_, lbRepasse_}) l->clear();
  rbdebito_->setChecked(true);
}

void TFrmContaVendedor::showRow() {
  // Returns while inserting, so a dataset move cannot overwrite what is being typed. An empty
  // record, such as an empty list, leaves the panel as it is.
  if (inserting_) return;
  const QSqlRecord r = dataset_->record();
  if (r.isEmpty()) return;
  ScreenBehaviour::Quiet quiet(*behaviour_);
  auto value = [&r](const char *c) { return r.value(QLatin1String(c)); };
  // The producer filter is filled from the row only when none is chosen. A chosen producer is
  // never replaced by a row's.
  if (cbvendedor_->isEmptyText()) cbvendedor_->setCode(value("vendedor"));
  medata_->setStored(value("data"));
  const int insured = value("segurado").toInt();
  // Codes below 1 are shown as blank fields, both here and for installments, cheque and sale.
  edcliente_->setText(insured < 1 ? QString() : QString::number(insured));
  lbcliente_->setText(insured < 1 ? QString() : value("nome").toString());
  cbcorretora_->setCode(value("corretora"));
  cbseguradora_->setCode(value("seguradora"));
  edcomissao_->setText(rate(value("comissao")));
  eddesc_->setText(rate(value("desconto")));
  edtaxa_->setText(rate(value("taxa")));
  edpremio_->setValue(Money::fromStored(value("premio")));
  const int installment = value("parcelas").toInt();
  edparc_->setText(installment < 1 ? QString() : QString::number(installment));
  edproposta_->setText(value("proposta").toString());
  edapolice_->setText(value("apolice").toString());
  edobs_->setText(value("historico").toString());
  const Money credit = Money::fromStored(value("credito"));
  const Money debit = Money::fromStored(value("debito"));
  // A positive credit wins over a debit. When neither is above zero, the value shows zero and the
  // kind buttons keep their previous state.
  if (credit > Money()) {
    rbcredito_->setChecked(true);
    edvalor_->setValue(credit);
  } else if (debit > Money()) {
    rbdebito_->setChecked(true);
    edvalor_->setValue(debit);
  } else {
    edvalor_->setValue(Money());
  }
  switch (Ledger::paymentOf(value("pgtoem").toString())) {
    case Ledger::Payment::Cash:
      cbpagamento_->setCurrentText(kCash);
      break;
    case Ledger::Payment::Transfer:
      cbpagamento_->setCurrentText(kTransfer);
      break;
    case Ledger::Payment::Cheque:
      cbpagamento_->setCurrentText(kCheque);
      break;
    case Ledger::Payment::None:
      cbpagamento_->setCurrentIndex(-1);
      break;
  }
  const int cheque = value("ncheque").toInt();
  edncheque_->setText(cheque < 1 ? QString() : QString::number(cheque));
  cbconta_->setCode(value("conta"));
  const int sale = value("producao").toInt();
  lbproducao_->setText(sale < 1 ? QString() : QString::number(sale));
  QSqlQuery q;
  QString error;
  // Both name lookups reuse one query. A failed query or a missing supplier gives an empty label.
  auto apelido = [&](const QVariant &code) {
    if (execBound(q, QStringLiteral("select apelido from fornecedores where codigo = ?"), {code}, &error) && q.next())
      return q.value(0).toString();
    return QString();
  };
  lbProdutor_->setText(apelido(value("vendedor")));
  lbRepasse_->setText(apelido(value("repasse")));
}

void TFrmContaVendedor::btfiltrarClick() {
  const Ledger::Filter f = LedgerReports::filterOf(filterValues());
  // The opening balance is computed only when a producer is chosen. If it fails, the list is not
  // refreshed.
  if (!f.producer.isNull()) {
    QString error;
    if (!Ledger::computeBalance(programDatabase(), f, &opening_, &error)) {
      Messages::error(error);
      return;
    }
  }
  const Ledger::Statement s = Ledger::listing(f);
  dataset_->setStatement(s.sql, s.values);
  // With a producer chosen, the cursor goes to the last listed entry.
  if (dataset_->openOrShow() && !f.producer.isNull()) dataset_->last();
  behaviour_->focusWithoutExit(grid_);
}

// The filter fields as the ledger reports take them.
Report::Values TFrmContaVendedor::filterValues() const {
  Report::Values values;
  // Dates and codes are set only when present, but the text filters are always set, even when
  // empty, for LedgerReports::filterOf to read.
  if (medatainicial_->date().isValid()) values.set(QStringLiteral("de"), medatainicial_->date());
  if (medatafinal_->date().isValid()) values.set(QStringLiteral("ate"), medatafinal_->date());
  if (!cbvendedor_->code().isNull()) values.set(QStringLiteral("repasse"), cbvendedor_->code());
  values.set(QStringLiteral("segurado"), edsegurado_->text());
  if (!cbseguradora2_->code().isNull()) values.set(QStringLiteral("seguradora"), cbseguradora2_->code());
  values.set(QStringLiteral("historico"), edhistoricoI_->text());
  values.set(QStringLiteral("proposta"), edpropostaI_->text());
  values.set(QStringLiteral("apolice"), edapoliceI_->text());
  return values;
}

void TFrmContaVendedor::btnovoClick() {
  // A new entry needs a producer, because it is saved under producer().
  if (producer() <= 0) {
    Messages::information(kChooseProducer);
    behaviour_->focusWithoutExit(cbvendedor_);
    return;
  }
  setInserting(true);
  ScreenBehaviour::Quiet quiet(*behaviour_);
  // Only the date and the sale label are reset. The other panel fields keep the values of the last
  // row shown, so the new entry starts from them.
  medata_->setDate(QDate::currentDate());
  lbproducao_->clear();
  behaviour_->focusWithoutExit(medata_);
}

void TFrmContaVendedor::btgravarClick() {
  // Without an entry in progress, a producer or a date, the button does nothing and shows no
  // message.
  if (!inserting_ || producer() <= 0 || medata_->isBlank()) return;
  if (!medata_->date().isValid()) {
    Messages::error(QStringLiteral("Data Inválida!"));
    behaviour_->focusWithoutExit(medata_);
    return;
  }
  // Every typed value is read before anything is written; an unreadable one stops the save at its field.
  Ledger::Entry e;
  e.date = medata_->date();
  e.insured = edcliente_->text().toInt();
  e.insurer = cbseguradora_->code();
  e.proposal = edproposta_->text();
  e.producer = producer();
  struct Typed {
    QLineEdit *field;
    QVariant *into;
  };
  // Commission and installments are read as numbers, and an empty field is stored as null.
  for (const Typed &t : {Typed{edcomissao_, &e.commission}, Typed{edparc_, &e.installments}}) {
    const std::optional<QVariant> v = typedNumber(t.field);
    if (!v) {
      behaviour_->focusWithoutExit(t.field);
      return;
    }
    *t.into = *v;
  }
  // Discount, fee and premium are read as money only when typed. An empty one leaves the Entry's
  // default.
  for (const auto &[field, into] :
       {std::pair{eddesc_, &e.discount}, std::pair{edtaxa_, &e.fee}, std::pair{edpremio_, &e.premium}}) {
    if (field->text().trimmed().isEmpty()) continue;
    const std::optional<Money> v = field->checkedValue();
    if (!v) {
      behaviour_->focusWithoutExit(field);
      return;
    }
    *into = v->toVariant();
  }
  // The value is always required, even when empty.
  const std::optional<Money> value = edvalor_->checkedValue();
  if (!value) {
    behaviour_->focusWithoutExit(edvalor_);
    return;
  }
  e.value = *value;
  // The payment's own checks, for a field never entered.
  if (!edncheque1Exit()) {
    behaviour_->focusWithoutExit(edncheque_);
    return;
  }
  if (!cbcontaExit()) {
    behaviour_->focusWithoutExit(cbconta_);
    return;
  }
  e.policy = edapolice_->text();
  e.description = edobs_->text();
  e.brokerage = cbcorretora_->code();
  e.credit = rbcredito_->isChecked();
  e.payment = Ledger::paymentOf(cbpagamento_->currentText());
  // The cheque number is set only when typed, so an empty field leaves the Entry's default.
  if (!edncheque_->text().trimmed().isEmpty()) e.cheque = edncheque_->text().toInt();
  e.account = cbconta_->code().toString();
  QString error;
  if (!Ledger::save(programDatabase(), e, nullptr, &error)) {
    Messages::error(error);
    return;
  }
  // After a save, entry mode ends, the list is refreshed so the new entry appears, and focus goes
  // to "Novo" for the next one.
  setInserting(false);
  btfiltrarClick();
  behaviour_->focusWithoutExit(btnovo_);
}

void TFrmContaVendedor::btcancelarClick() {
  // Outside entry mode this is "Sair" and closes through reject(). Inside entry mode it ends the
  // entry and clears the panel.
  if (!inserting_) {
    reject();
    return;
  }
  setInserting(false);
  clearPanel();
}

void TFrmContaVendedor::btexcluirClick() {
  // With no current row there is nothing to delete, and no message is shown.
  if (dataset_->row() < 0) return;
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::No) != QMessageBox::Yes)
    return;
  QString error;
  refilterAfter(Ledger::remove(programDatabase(), dataset_->value(QStringLiteral("codigo")).toInt(), &error), error);
}

void TFrmContaVendedor::btreciboClick() {
  const Ledger::Payment payment = Ledger::paymentOf(cbpagamento_->currentText());
  // With no payment chosen, the receipt does nothing and shows no message.
  if (payment == Ledger::Payment::None) return;
  if (producer() <= 0) {
    Messages::information(kChooseProducer);
    behaviour_->focusWithoutExit(cbvendedor_);
    return;
  }
  const std::optional<Money> value = edvalor_->checkedValue();
  if (!value) return;
  Report::Values values{{QStringLiteral("repasse"), producer()},
                        {QStringLiteral("pagamento"), cbpagamento_->currentText()},
                        {QStringLiteral("cheque"), edncheque_->text()},
                        {QStringLiteral("obs"), edobs_->text()}};
  values.setAmount(QStringLiteral("valor"), *value);
  const Report::Declaration &declared = LedgerReports::receiptReport();
  Report::Definition report;
  QString error;
  if (!declared.bands(programDatabase(), values, &report, &error)) {
    Messages::error(error);
    return;
  }
  // The receipt is laid out over a single empty record, so everything it prints comes from the
  // values given to bands().
  Report::preview(report.layout(Report::MapSource({QVariantMap()})), declared.caption, this);
}

void TFrmContaVendedor::btextratoClick() {
  if (!dataset_->isOpen() || dataset_->isEmpty()) {
    Messages::information(kNone);
    behaviour_->focusWithoutExit(medatainicial_);
    return;
  }
  // the header shows the period as typed and the producer chosen
  Report::Values values{{QStringLiteral("de"), typed(medatainicial_)}, {QStringLiteral("ate"), typed(medatafinal_)}};
  if (producer() > 0) values.set(QStringLiteral("repasse"), producer());
  const Report::Declaration &declared = LedgerReports::statementReport();
  Report::Definition report;
  QString error;
  if (!declared.bands(programDatabase(), values, &report, &error)) {
    Messages::error(error);
    return;
  }
  // The statement prints the rows currently in the dataset model, so it matches whatever the grid
  // lists.
  Report::preview(report.layout(Report::ModelSource(*dataset_->model(), Report::fieldNames(*dataset_->model()))),
                  declared.caption, this);
}

void TFrmContaVendedor::btpagamentoClick() {
  if (!dataset_->isOpen() || dataset_->isEmpty()) {
    Messages::information(kNone);
    return;
  }
  if (producer() <= 0) {
    Messages::information(kChooseProducer);
    behaviour_->focusWithoutExit(cbvendedor_);
    return;
  }
  const Report::Declaration &declared = LedgerReports::paymentsReport();
  const Report::Values values{{QStringLiteral("de"), medatainicial_->date()},
                              {QStringLiteral("ate"), medatafinal_->date()},
                              {QStringLiteral("repasse"), producer()},
                              {QStringLiteral("data"), typed(medata_)}};
  // Replaces the grid's statement with the payments report query. The grid then lists those rows
  // until the next filter or search.
  const Report::Query q = declared.query(values);
  dataset_->setStatement(q.sql, q.values);
  if (!dataset_->openOrShow()) return;
  Report::Definition report;
  QString error;
  if (!declared.bands(programDatabase(), values, &report, &error)) {
    Messages::error(error);
    return;
  }
  Report::preview(report.layout(Report::ModelSource(*dataset_->model(), Report::fieldNames(*dataset_->model()))),
                  declared.caption, this);
}

// Shared by every command that writes. On success it re-runs the filter so the grid and balance
// show the change. On failure it shows the error and returns false.
bool TFrmContaVendedor::refilterAfter(bool written, const QString &error) {
  if (!written) {
    Messages::error(error);
    return false;
  }
  btfiltrarClick();
  return true;
}

Ledger::Filter TFrmContaVendedor::filter() const { return LedgerReports::filterOf(filterValues()); }

// Returns 0 when there is no open list or current row, after saying so. Callers stop on codigo <=
// 0.
int TFrmContaVendedor::currentEntry() {
  if (!dataset_->isOpen() || dataset_->row() < 0) {
    Messages::information(kNone);
    return 0;
  }
  return dataset_->value(QStringLiteral("codigo")).toInt();
}

bool TFrmContaVendedor::dayOfGeapChosen(bool supervisor) {
  // A non-empty result from sameDayRequired for the current filter means the period does not
  // qualify, and the user is asked to pick the same date.
  if (!Ledger::sameDayRequired(filter()).isEmpty()) {
    Messages::information(QStringLiteral("Escolha a mesma Data"));
    behaviour_->focusWithoutExit(medatainicial_);
    return false;
  }
  ScreenBehaviour::Quiet quiet(*behaviour_);
  // When the producer or insurer does not match, the combo is set to the required name and false
  // is returned. The user then runs the command again to act on it.
  if (supervisor && cbvendedor_->currentText() != Ledger::kSupervisorName) {
    Messages::information(QStringLiteral("Escolha o Repasse: ") + Ledger::kSupervisorName);
    cbvendedor_->setCurrentText(Ledger::kSupervisorName);
    return false;
  }
  if (cbseguradora2_->currentText() != Ledger::kGeapInsurer) {
    Messages::information(QStringLiteral("Escolha a Seguradora: ") + Ledger::kGeapInsurer);
    cbseguradora2_->setCurrentText(Ledger::kGeapInsurer);
    return false;
  }
  return true;
}

void TFrmContaVendedor::AlterarDataClick() {
  const int codigo = currentEntry();
  if (codigo <= 0) return;
  // The prompt starts with the row's stored date in dd/MM/yyyy. Ledger::typedDate reads the reply,
  // and a reply it cannot read shows "Data Inválida!".
  const std::optional<QDate> date = promptedValue(
      QStringLiteral("Confirme a Data do Lançamento"), QStringLiteral("Data do Lançamento"),
      storedDate(dataset_->value(QStringLiteral("data"))).toString(QStringLiteral("dd/MM/yyyy")), Ledger::typedDate,
      QStringLiteral("Data Inválida!"));
  if (!date) return;
  QString error;
  refilterAfter(Ledger::changeDate(programDatabase(), codigo, *date, &error), error);
}

void TFrmContaVendedor::AlterarDebitoClick() {
  const int codigo = currentEntry();
  if (codigo <= 0) return;
  // The prompt starts with the row's current debit. Ledger::typedAmount reads the reply.
  const std::optional<Money> debit =
      promptedValue(QStringLiteral("Digite o Valor do Débito"), QStringLiteral("Alterar Débito"),
                    Money::fromStored(dataset_->value(QStringLiteral("debito"))).toString(), Ledger::typedAmount,
                    QStringLiteral("Valor Inválido! Digite o valor do débito, por exemplo 1.234,56."));
  if (!debit) return;
  QString error;
  refilterAfter(Ledger::changeDebit(programDatabase(), codigo, *debit, &error), error);
}

void TFrmContaVendedor::AtualizarComissaoClick() {
  if (!dayOfGeapChosen(false)) return;
  int changed = 0;
  QString error;
  // Acts on the current filter, which dayOfGeapChosen has just required to be a single day.
  refilterAfter(Ledger::updateOlderCommission(programDatabase(), filter(), &changed, &error), error);
}

void TFrmContaVendedor::ExcluirBaixaClick() {
  const int codigo = currentEntry();
  if (codigo <= 0 || !confirmed(kAskMany)) return;
  QString error;
  // Deletes by the current row's insurer and date. The confirmation asks about one or more
  // records, since more than one entry can match.
  refilterAfter(Ledger::removeSettlement(programDatabase(), dataset_->value(QStringLiteral("seguradora")).toInt(),
                                         storedDate(dataset_->value(QStringLiteral("data"))), nullptr, &error),
                error);
}

void TFrmContaVendedor::ExcluirConsultaClick() {
  if (!dataset_->isOpen() || dataset_->isEmpty()) {
    Messages::information(kNone);
    return;
  }
  if (!confirmed(kAskMany)) return;
  QList<int> codes;
  // Collects the code of every row the dataset holds, whether it came from the filter, a
  // production search or the payments query.
  for (int row = 0; row < dataset_->rowCount(); ++row)
    codes << dataset_->record(row).value(QStringLiteral("codigo")).toInt();
  QString error;
  refilterAfter(Ledger::removeEntries(programDatabase(), codes, nullptr, &error), error);
}

void TFrmContaVendedor::LocalizarProducaoClick() {
  const std::optional<int> sale =
      promptedValue(QStringLiteral("Digite o No. da Produção"), QStringLiteral("Localizar Produção"), QString(),
                    Ledger::typedNumber,
                    QStringLiteral("Número da Produção Inválido! Digite só os algarismos da produção."));
  if (!sale) return;
  // Returns to the main grid. The found sale's entries then replace its list, and the filter
  // fields stay untouched.
  showRawList(false);
  const Ledger::Statement s = Ledger::ofSale(*sale);
  dataset_->setStatement(s.sql, s.values);
  dataset_->openOrShow();
  behaviour_->focusWithoutExit(grid_);
}

void TFrmContaVendedor::SupervisorPremiumClick() {
  if (!dayOfGeapChosen(true)) return;
  const std::optional<QString> origin =
      Messages::prompt(QStringLiteral("Confirme o Arquivo Processado"), QStringLiteral("Arquivo Processado"));
  if (!origin) return;
  Ledger::SupervisorRun run;
  QString error;
  // On failure refilterAfter has already shown the error, so no outcome is shown.
  if (!refilterAfter(Ledger::creditSupervisor(programDatabase(), filter(), origin->trimmed(),
                                              cbvendedor_->currentText(), QDate::currentDate(), &run, &error),
                     error))
    return;
  if (const QString outcome = Ledger::supervisorOutcome(run); !outcome.isEmpty()) Messages::information(outcome);
}

void TFrmContaVendedor::GerarExcelClick() {
  if (!dataset_->isOpen() || dataset_->isEmpty()) {
    Messages::information(kNone);
    return;
  }
  Ledger::ProducerDetails details;
  QString error;
  // Producer details are read only when a producer is chosen. Otherwise the default details go to
  // the sheet.
  if (producer() > 0 && !Ledger::producerDetails(programDatabase(), producer(), &details, &error)) {
    Messages::error(error);
    return;
  }
  QList<QSqlRecord> entries;
  for (int row = 0; row < dataset_->rowCount(); ++row) entries << dataset_->record(row);
  try {
    // The sheet is built from the base.xlsx template. Any Spreadsheet::Error from loading, filling
    // or saving is shown as information.
    Spreadsheet::TemplateExport sheet(QStringLiteral("base.xlsx"));
    Ledger::fillSheet(sheet, details, entries);
    const Spreadsheet::SavedCopy copy = sheet.saveAndOpen();
    // When the saved copy could not be opened, its own message is shown instead of the success
    // text.
    Messages::information(copy.opened ? QStringLiteral("Planilha Gerada!!!") : copy.message());
  } catch (const Spreadsheet::Error &e) {
    Messages::information(e.message());
  }
}

void TFrmContaVendedor::showRawList(bool on) {
  // The two grids take turns in the same place. Leaving the raw list closes its dataset, so the
  // next F10 reopens it fresh.
  rawGrid_->setVisible(on);
  grid_->setVisible(!on);
  if (!on) rawDataset_->close();
  behaviour_->focusWithoutExit(on ? rawGrid_ : grid_);
}

void TFrmContaVendedor::DBGrid1F10() {
  if (producer() <= 0) {
    Messages::information(kChooseProducer);
    behaviour_->focusWithoutExit(cbvendedor_);
    return;
  }
  const Ledger::Statement s = Ledger::rawList(producer());
  rawDataset_->setStatement(s.sql, s.values);
  // The raw grid is shown only if its query opened.
  if (rawDataset_->openOrShow()) showRawList(true);
}

void TFrmContaVendedor::DBGrid2DblClick() {
  if (rawDataset_->row() < 0 || !confirmed(kAsk)) return;
  QString error;
  // Only the raw list is reopened after the deletion. The main grid keeps its rows until the next
  // filter.
  if (!Ledger::removeRaw(programDatabase(), rawDataset_->value(QStringLiteral("codigo")).toInt(), &error)) {
    Messages::error(error);
    return;
  }
  rawDataset_->openOrShow();
}

void TFrmContaVendedor::btemailClick() {
  const Ledger::Filter f = filter();
  // The e-mail needs listed rows and a valid start date, since StatementMail::kNoPeriod covers
  // both cases.
  if (!dataset_->isOpen() || dataset_->isEmpty() || !f.start.isValid()) {
    Messages::information(StatementMail::kNoPeriod);
    behaviour_->focusWithoutExit(medatainicial_);
    return;
  }
  if (producer() <= 0) {
    Messages::information(StatementMail::kNoProducer);
    behaviour_->focusWithoutExit(cbvendedor_);
    return;
  }
  // Mail settings are read from the application's ini file on every send.
  const Mail::Settings settings = Mail::Settings::fromIni(AppConfig::load().iniPath);
  StatementMailer::Prepared prepared;
  const QString problem = StatementMailer::prepare(programDatabase(), settings, filterValues(), &prepared);
  if (!problem.isEmpty()) {
    Messages::information(problem);
    return;
  }
  // The server may take its time: the window stays alive and says what it waits for, its commands held.
  lbprogresso_->setText(QStringLiteral("Enviando o E-mail para %1...").arg(prepared.message.to.join(u',')));
  // The window is disabled while sending. The callback processes events for up to 50 ms at a time,
  // so the window repaints and shows the progress text but takes no commands until send returns.
  setEnabled(false);
  const QString failure = StatementMailer::send(programDatabase(), settings, prepared,
                                                [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });
  setEnabled(true);
  lbprogresso_->clear();
  // An empty failure text means the mail was sent.
  Messages::information(failure.isEmpty() ? StatementMail::kSent : failure);
}
