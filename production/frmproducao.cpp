/*
 * Runs the record screen for the AUTO, RE, consortium and life sales kept in table "seguros". The
 * constructor moves the base screen's list and data panel onto a tab "Seguro", then adds a history
 * tab and a claims tab "Sinistro". openScreen loads the name combos and opens the paged list. Each
 * row shown goes through showFields to loadSale, which fills the fields and reopens the history
 * and the claims of that sale. sale_ and tipo_ hold the shown sale's code and line for typedSale,
 * save, delete, claims and advance, and every write goes through the AutoSale functions.
 */
#include "production/frmproducao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "production/historytab.h"
#include "production/saleshared.h"

namespace {

// The status that clearForNew preselects for a new sale, matched by its whole text or by its
// ending.
const QString kAguardando = QStringLiteral("AGUARDANDO IMPLANTAÇÃO");
// Serves both as the seller combos' unknown-name message and as the save-time message for a seller
// name that matches no row.
const QString kUnknownSeller = QStringLiteral("Vendedor(a) não Localizado(a)");

// A combo as narrow as its field allows, whatever the length of the names it lists.
template <class C>
C *narrow(C *combo) {
  // The combo's width follows a minimum of 10 characters instead of the longest name it lists, so
  // long names cannot widen the form.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(10);
  return combo;
}

// Builds a name combo through Fields::query, with unknown as the message for a name it does not
// know. With freeText false the combo is made non-editable, so only listed entries can be picked.
QueryCombo *names(QWidget *parent, const QString &name, const QString &unknown, bool freeText = true) {
  QueryCombo *c = narrow(Fields::query(parent, name, unknown));
  if (!freeText) c->setEditable(false);
  return c;
}

// The object name is set because the screen's fields are identified by their names.
QCheckBox *check(QWidget *parent, const QString &caption, const QString &name) {
  auto *c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

// A percentage typed in an amount field.
double percentOf(const AmountEdit *field) {
  // An empty field reads as 0.0, and so does text that readValue cannot read. Otherwise the
  // amount's centavos are divided by 100, so a value of 1250 centavos gives a percentage of 12.5.
  const std::optional<Money> typed = field->text().trimmed().isEmpty() ? std::nullopt : field->readValue();
  return typed ? double(typed->centavos()) / 100.0 : 0.0;
}

}  // namespace

// A grid-family screen on table "seguros" with New, Save, Change, Delete and Cancel buttons.
TFrmProducao::TFrmProducao(QWidget *parent)
    : RecordScreen(parent, Family::Grid, QStringLiteral("Seguros AUTO/RE/Consorcio/Vidas"),
                   ButtonBar::New | ButtonBar::Save | ButtonBar::Change | ButtonBar::Delete | ButtonBar::Cancel) {
  setObjectName(QStringLiteral("TFrmProducao"));
  setTable(QStringLiteral("seguros"));

  // The selection, the list and the data panel stand on the tab "Seguro"; the button bar below the tabs.
  auto *root = qobject_cast<QVBoxLayout *>(layout());
  // These widgets are taken out of the base's root layout so they can be reparented into the
  // "Seguro" page. The casts give the braced list one element type.
  for (QWidget *w : {fieldsPanel(), static_cast<QWidget *>(buttonBar()), static_cast<QWidget *>(grid())})
    root->removeWidget(w);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PageControl1"));
  // The tab bar takes no keyboard focus, so focus moves only between fields and buttons.
  tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
  root->addWidget(tabs_, 1);
  auto *seguro = new QWidget(tabs_);
  seguro->setObjectName(QStringLiteral("tsSeguro"));
  auto *column = new QVBoxLayout(seguro);
  column->setContentsMargins(4, 4, 4, 4);
  // buildSelection appends its box to the page's layout, so column must already exist. The
  // selection row therefore comes first, above the grid and the data panel.
  buildSelection(seguro);
  grid()->setParent(seguro);
  column->addWidget(grid(), 1);
  fieldsPanel()->setParent(seguro);
  fieldsPanel()->setObjectName(QStringLiteral("p_dados"));
  column->addWidget(fieldsPanel());
  tabs_->addTab(seguro, QStringLiteral("Seguro"));
  // Fills the data panel, which is already on the "Seguro" page at this point.
  buildData();

  // The lambda reads sale_ each time it is called, so the history always follows whichever sale is
  // shown at that moment.
  history_ = new HistoryTab(
      tabs_, behaviour(), [this] { return sale_; }, this);
  // A close asked from the history tab closes the whole screen as a rejected dialog.
  connect(history_, &HistoryTab::closeRequested, this, &QDialog::reject);
  lbhistorico_ = new QLabel(history_->page());
  lbhistorico_->setObjectName(QStringLiteral("lbhistorico"));
  // Puts a heading at the top of the history page; loadSale writes the sale's proposal, policy and
  // insured name into it.
  qobject_cast<QVBoxLayout *>(history_->page()->layout())->insertWidget(0, lbhistorico_);
  buildClaims();
  buildBar();
  // Must run after buildData and buildSelection, because the checks refer to their fields.
  declareChecks();
  setSelectMessage(QStringLiteral("Selecione um Registro"));
  // Shows sale_ as the six-digit number on the sale bar.
  showNumber();
}

// ---- building ----

void TFrmProducao::buildSelection(QWidget *page) {
  // Holds the filter inputs in two rows. Row 0 has the period, insurer, product, producer and the
  // Filtrar button; row 1 has the insured name and the line.
  auto *box = new QWidget(page);
  box->setObjectName(QStringLiteral("p_selecao"));
  auto *rows = new QGridLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  medatainicial_ = Fields::date(box, QStringLiteral("medatainicial"));
  medatafinal_ = Fields::date(box, QStringLiteral("medatafinal"));
  cbseguradora_ = names(box, QStringLiteral("cbseguradora"), QStringLiteral("Seguradora não Cadastrada!"));
  cbproduto_ = names(box, QStringLiteral("cbproduto"), QStringLiteral("Produto não Cadastrado!"));
  cbprodutor_ = names(box, QStringLiteral("cbprodutor"), kUnknownSeller);
  auto *filtrar = Fields::button(box, QStringLiteral("Filtrar"), QStringLiteral("btfiltrar"));
  ednomesegurado_ = Fields::upper(box, QStringLiteral("ednomesegurado"), 70);
  // A fixed list of lines. Its text decides the line of a new sale in typedSale and whether a
  // vehicle is required in declareChecks.
  cbramo_ =
      narrow(Fields::combo(box, QStringLiteral("cbramo"),
                           {QStringLiteral("AUTO"), QStringLiteral("CONSORCIO"), QStringLiteral("EMPRESARIAL"),
                            QStringLiteral("RE"), QStringLiteral("VIDA COLETIVO"), QStringLiteral("VIDA INDIVIDUAL")}));
  auto *period = new QHBoxLayout;
  period->addWidget(medatainicial_);
  period->addWidget(Fields::label(box, QStringLiteral("à"), medatafinal_));
  period->addWidget(medatafinal_);
  rows->addWidget(Fields::label(box, QStringLiteral("Período"), medatainicial_), 0, 0);
  rows->addLayout(period, 0, 1);
  rows->addWidget(Fields::label(box, QStringLiteral("Seguradora"), cbseguradora_), 0, 2);
  rows->addWidget(cbseguradora_, 0, 3);
  rows->addWidget(Fields::label(box, QStringLiteral("Produto"), cbproduto_), 0, 4);
  rows->addWidget(cbproduto_, 0, 5);
  rows->addWidget(Fields::label(box, QStringLiteral("Produtor"), cbprodutor_), 0, 6);
  rows->addWidget(cbprodutor_, 0, 7);
  rows->addWidget(filtrar, 0, 8);
  rows->addWidget(Fields::label(box, QStringLiteral("Segurado"), ednomesegurado_), 1, 0);
  rows->addWidget(ednomesegurado_, 1, 1, 1, 3);
  rows->addWidget(Fields::label(box, QStringLiteral("Ramo"), cbramo_), 1, 4);
  rows->addWidget(cbramo_, 1, 5);
  // Only the three combo columns stretch; labels and dates keep their natural width.
  for (int c : {3, 5, 7}) rows->setColumnStretch(c, 1);
  // The page's layout has to be a QVBoxLayout; the constructor creates one before this call.
  qobject_cast<QVBoxLayout *>(page->layout())->addWidget(box);
  // Filtering runs only when the screen behaviour does not refuse the click.
  connect(filtrar, &QPushButton::clicked, this, [this, filtrar] {
    if (!behaviour().clickRefused(filtrar)) btfiltrarClick();
  });

  // Columns given without a width or format use the grid's defaults.
  grid()->setColumns({
      {QStringLiteral("codigo"), QStringLiteral("Produção")},
      {QStringLiteral("nomecliente"), QStringLiteral("Nome do Segurado"), GridColumn::Format::Text, 180},
      {QStringLiteral("nomeseguradora"), QStringLiteral("Seguradora"), GridColumn::Format::Text, 110},
      {QStringLiteral("nomevendedor"), QStringLiteral("Produtor"), GridColumn::Format::Text, 90},
      {QStringLiteral("proposta"), QStringLiteral("Nº Proposta")},
      {QStringLiteral("apolice"), QStringLiteral("Nº Apólice"), GridColumn::Format::Text, 90},
      {QStringLiteral("veiculo"), QStringLiteral("Veículo"), GridColumn::Format::Text, 110},
      {QStringLiteral("vlrcomissionado"), QStringLiteral("Prêmio"), GridColumn::Format::Amount, 85},
      {QStringLiteral("parcA"), QStringLiteral("Parc.")},
      {QStringLiteral("comA"), QStringLiteral("Com."), GridColumn::Format::Amount, 50},
      {QStringLiteral("vlrparcelas"), QStringLiteral("Vlr. Parcela"), GridColumn::Format::Amount, 85},
      {QStringLiteral("descA"), QStringLiteral("Desc."), GridColumn::Format::Amount, 50},
      {QStringLiteral("operador"), QStringLiteral("operador")},
      {QStringLiteral("data_operacao"), QStringLiteral("data_operacao"), GridColumn::Format::Date},
      {QStringLiteral("status_prop"), QStringLiteral("status_prop")},
      {QStringLiteral("efetivacao"), QStringLiteral("efetivacao"), GridColumn::Format::Date},
  });
}

void TFrmProducao::buildData() {
  QWidget *p = fieldsPanel();
  // Fields are laid out in a form grid of four columns.
  FormGrid form(p, 4);
  form.grid()->setContentsMargins(0, 0, 0, 0);
  form.grid()->setVerticalSpacing(3);
  // Created in the order Enter walks them.
  edcliente_ = form.add(QStringLiteral("Segurado"), SaleShared::wholeNumber(p, QStringLiteral("edcliente"), 9));
  lbnomecliente_ = new QLabel(p);
  lbnomecliente_->setObjectName(QStringLiteral("lbnomecliente"));
  form.addWide(lbnomecliente_);
  edveiculo_ = form.add(QStringLiteral("Veículo"), Fields::upper(p, QStringLiteral("edveiculo"), 50));
  cbvendedor_ = form.add(QStringLiteral("Produtor"), names(p, QStringLiteral("cbvendedor"), kUnknownSeller));
  edcomissao_ = form.add(QStringLiteral("Comissão"), Fields::amount(p, QStringLiteral("edcomissao")));
  eddesc_ = form.add(QStringLiteral("Desconto"), Fields::amount(p, QStringLiteral("eddesc")));
  edparc_ = form.add(QStringLiteral("Parcelas"), SaleShared::wholeNumber(p, QStringLiteral("edparc"), 3));
  edpremio_ = form.add(QStringLiteral("Prêmio Liq."), Fields::amount(p, QStringLiteral("edpremio")));
  cbformapgto_ = form.add(QStringLiteral("Forma Pagamento"),
                          names(p, QStringLiteral("cbformapgto"), QStringLiteral("Forma de Pagamento não Localizado")));
  edproposta_ = form.add(QStringLiteral("Proposta"), Fields::upper(p, QStringLiteral("edproposta"), 15));
  medata_ = form.add(QStringLiteral("Produção"), Fields::date(p, QStringLiteral("medata")));
  edvlrparcelas_ = form.add(QStringLiteral("Vlr Parcelas"), Fields::amount(p, QStringLiteral("edvlrparcelas")));
  mevencto1a_ = form.add(QStringLiteral("Vencto 1ª"), Fields::date(p, QStringLiteral("mevencto1a")));
  mevigencia_ = form.add(QStringLiteral("Vigência"), Fields::date(p, QStringLiteral("mevigencia")));
  edapolice_ = form.add(QStringLiteral("Apólice"), Fields::upper(p, QStringLiteral("edapolice"), 15));
  // The status combo is not editable and has an empty unknown message. A stored code that is no
  // longer listed therefore shows no name.
  cbstatus_ = form.add(QStringLiteral("Status"), names(p, QStringLiteral("cbstatus"), QString(), false));
  mepgto1a_ = form.add(QStringLiteral("Pagto 1ª"), Fields::date(p, QStringLiteral("mepgto1a")));
  edendosso_ = form.add(QStringLiteral("Nº Endosso"), Fields::upper(p, QStringLiteral("edendosso"), 30));
  medtcancel_ = form.add(QStringLiteral("Cancelamento"), Fields::date(p, QStringLiteral("medtcancel")));
  edvlrestorno_ = form.add(QStringLiteral("Vlr. Estorno"), Fields::amount(p, QStringLiteral("edvlrestorno")));
  cbcanalvenda_ = form.add(QStringLiteral("Canal da Venda"), names(p, QStringLiteral("cbcanalvenda"), {}, false));
  cborigemvenda_ = form.add(QStringLiteral("Origem da Venda"), names(p, QStringLiteral("cborigemvenda"), {}, false));
  auto *kinds = new QGroupBox(QStringLiteral("Tipo de Proposta"), p);
  kinds->setObjectName(QStringLiteral("gbtipoproposta"));
  auto *row = new QHBoxLayout(kinds);
  row->setContentsMargins(6, 0, 6, 0);
  chsn_ = check(kinds, QStringLiteral("Seguro Novo"), QStringLiteral("chsn"));
  chrn_ = check(kinds, QStringLiteral("Renovação"), QStringLiteral("chrn"));
  chendosso_ = check(kinds, QStringLiteral("Endosso"), QStringLiteral("chendosso"));
  chrea_ = check(kinds, QStringLiteral("Reabilitação"), QStringLiteral("chrea"));
  chRede_ = check(kinds, QStringLiteral("Rede"), QStringLiteral("chRede"));
  chMercado_ = check(kinds, QStringLiteral("Mercado"), QStringLiteral("chMercado"));
  for (QCheckBox *c : {chsn_, chrn_, chendosso_, chrea_, chRede_, chMercado_}) row->addWidget(c);
  row->addStretch();
  form.newRow();
  form.addWide(kinds, 4);

  // The sale's columns: their widths limit what is typed, their kinds are checked before a save.
  for (auto [field, column] : {std::pair<QWidget *, const char *>{edveiculo_, "veiculo"},
                               {edcomissao_, "comA"},
                               {eddesc_, "descA"},
                               {edpremio_, "vlrcomissionado"},
                               {edproposta_, "proposta"},
                               {medata_, "producao"},
                               {edvlrparcelas_, "vlrparcelas"},
                               {mevencto1a_, "vencto1a"},
                               {mevigencia_, "efetivacao"},
                               {edapolice_, "apolice"},
                               {mepgto1a_, "pgto1a"},
                               {edendosso_, "endosso"},
                               {medtcancel_, "dtcancel"},
                               {edvlrestorno_, "vlrestorno"}})
    bind(field, QString::fromLatin1(column)).notWritten().shown = false;
  // Both insert and change start on the insured code.
  setFirstField(Mode::Insert, edcliente_);
  setFirstField(Mode::Change, edcliente_);

  ScreenBehaviour &b = behaviour();
  // Looking up on the insured code opens TFrmClientesAuto and brings back its "codigo".
  b.addLookup(edcliente_, QStringLiteral("TFrmClientesAuto"), QStringLiteral("codigo"));
  b.onExit(edcliente_, [this] { return edclienteExit(); });
  // Leaving the premium or the installment count proposes the installment amount again. An
  // unreadable premium therefore also blocks leaving the count field.
  b.onExit(edpremio_, [this] { return edpremioExit(); });
  b.onExit(edparc_, [this] { return edpremioExit(); });
  // An empty discount is shown as Money's default value when the field is left; this exit never
  // refuses.
  b.onExit(eddesc_, [this] {
    if (eddesc_->text().trimmed().isEmpty()) eddesc_->setText(Money().toString());
    return true;
  });
}

// Builds the "Sinistro" tab: entry fields with an Inserir button above the grid of the current
// sale's claims.
void TFrmProducao::buildClaims() {
  auto *page = new QWidget(tabs_);
  page->setObjectName(QStringLiteral("tsSinistro"));
  auto *layout = new QVBoxLayout(page);
  auto *fields = new QWidget(page);
  FormGrid form(fields, 3);
  medatasinistro_ = form.add(QStringLiteral("Data Sinistro"), Fields::date(fields, QStringLiteral("medatasinistro")));
  cbtiposinistro_ = form.add(
      QStringLiteral("Tipo Sinistro"),
      Fields::combo(fields, QStringLiteral("cbtiposinistro"), {QStringLiteral("PARCIAL"), QStringLiteral("TOTAL")}));
  cbstatussinistro_ = form.add(
      QStringLiteral("Satus"),
      Fields::combo(fields, QStringLiteral("cbstatussinistro"), {QStringLiteral("NEGADO"), QStringLiteral("PAGO")}));
  mepgtosinistro_ = form.add(QStringLiteral("Pagamento"), Fields::date(fields, QStringLiteral("mepgtosinistro")));
  edvlrpago_ = form.add(QStringLiteral("Valor Pago"), Fields::amount(fields, QStringLiteral("edvlrpago")));
  cbutilizado_ =
      form.add(QStringLiteral("Utilizado por"),
               Fields::combo(fields, QStringLiteral("cbutilizado"),
                             {QStringLiteral("AMBOS"), QStringLiteral("PRINCIPAL"), QStringLiteral("TERCEIRO")}));
  auto *inserir = Fields::button(fields, QStringLiteral("Inserir"), QStringLiteral("btinserir"));
  form.addWide(inserir);
  layout->addWidget(fields);
  // Owned by the screen and reopened by reopenClaims whenever the shown sale changes.
  claims_ = new Dataset(this);
  DBGrid2_ = new RecordGrid(page, QStringLiteral("DBGrid2"));
  DBGrid2_->setDataset(claims_);
  // Codes columns turn the stored one-letter codes back into the combo texts. Each column has its
  // own map, so "P" reads PARCIAL for the type but PAGO for the status.
  GridColumn tipo{QStringLiteral("tipo"), QStringLiteral("Tipo Sinistro"), GridColumn::Format::Codes};
  tipo.texts = {{QStringLiteral("P"), QStringLiteral("PARCIAL")}, {QStringLiteral("T"), QStringLiteral("TOTAL")}};
  GridColumn status{QStringLiteral("status"), QStringLiteral("Satus"), GridColumn::Format::Codes};
  status.texts = {{QStringLiteral("N"), QStringLiteral("NEGADO")}, {QStringLiteral("P"), QStringLiteral("PAGO")}};
  GridColumn used{QStringLiteral("utilizado"), QStringLiteral("Utilizado por"), GridColumn::Format::Codes};
  used.texts = {{QStringLiteral("A"), QStringLiteral("AMBOS")},
                {QStringLiteral("P"), QStringLiteral("PRINCIPAL")},
                {QStringLiteral("T"), QStringLiteral("TERCEIRO")}};
  DBGrid2_->setColumns({{QStringLiteral("data"), QStringLiteral("Data Sinistro"), GridColumn::Format::Date},
                        tipo,
                        status,
                        {QStringLiteral("datapgto"), QStringLiteral("Pagamento"), GridColumn::Format::Date},
                        {QStringLiteral("valorpago"), QStringLiteral("Valor Pago"), GridColumn::Format::Amount},
                        used});
  layout->addWidget(DBGrid2_, 1);
  tabs_->addTab(page, QStringLiteral("Sinistro"));
  // Adding a claim runs only when the behaviour does not refuse the click.
  connect(inserir, &QPushButton::clicked, this, [this, inserir] {
    if (!behaviour().clickRefused(inserir)) btinserirClick();
  });
}

void TFrmProducao::buildBar() {
  // The sale bar supplies the number label and the connect and advance buttons.
  const SaleShared::SaleBar bar = SaleShared::addSaleBar(this);
  lbcodigo_ = bar.number;
  btconectar_ = bar.connect;
  btcalcular_ = bar.advance;
  // Each pair holds a member-function pointer. The lambda calls it on this only when the behaviour
  // does not refuse the click.
  for (auto [button, action] : {std::pair{btconectar_, &TFrmProducao::btconectarClick},
                                std::pair{btcalcular_, &TFrmProducao::btcalcularClick}}) {
    connect(button, &QPushButton::clicked, this, [this, button, action] {
      if (!behaviour().clickRefused(button)) (this->*action)();
    });
  }
}

// These checks are evaluated by runChecks when btgravarClick saves.
void TFrmProducao::declareChecks() {
  requireFilled(edcliente_, QStringLiteral("Segurado Deve Ser Preenchido"));
  // The vehicle is required only for the AUTO line. The test reads the selection's Ramo combo, not
  // the shown sale's tipo_.
  addCheck(
      edveiculo_,
      [this] { return cbramo_->currentText() != QLatin1String("AUTO") || !edveiculo_->text().trimmed().isEmpty(); },
      QStringLiteral("Veículo do Seguro Deve Ser Preenchido"));
  requireFilled(cbseguradora_, QStringLiteral("Seguradora Deve Ser Preenchida"));
  requireFilled(cbvendedor_, QStringLiteral("Produtor do Seguro Deve Ser Preenchido"));
  requireFilled(edcomissao_, QStringLiteral("Comissão do Seguro Deve Ser Preenchido"));
  requireFilled(edparc_, QStringLiteral("Parcelas do Seguro Deve Ser Preenchido"));
  requireFilled(edpremio_, QStringLiteral("Prêmio Liquido do Seguro Deve Ser Preenchido"));
  requireFilled(cbformapgto_, QStringLiteral("Forma de Pagamento do Seguro Deve Ser Preenchido"));
  requireFilled(edproposta_, QStringLiteral("Proposta do Seguro Deve Ser Preenchido"));
  requireFilled(medata_, QStringLiteral("Data do Seguro Deve Ser Preenchido"));
  requireFilled(edvlrparcelas_, QStringLiteral("Valor das Parcelas do Seguro Deve Ser Preenchido"));
  requireFilled(mevencto1a_, QStringLiteral("Vencimento da 1ª Parcela do Seguro Deve Ser Preenchido"));
  requireFilled(mevigencia_, QStringLiteral("Vigência do Seguro Deve Ser Preenchido"));
}

// ---- showing ----

void TFrmProducao::loadCombos() {
  // Producer and seller share one query of active sellers. The insurer list takes every row of
  // clientes, with no active filter.
  const QList<std::pair<QueryCombo *, QString>> lists{
      {cbseguradora_, QStringLiteral("select codigo, fantasia from clientes order by fantasia")},
      {cbproduto_, QStringLiteral("select codigo, nome from produtos where ativo = 'S' order by nome")},
      {cbprodutor_, QStringLiteral("select codigo, apelido from fornecedores where funcao like '%VEND%' "
                                   "and ativo = 'S' order by apelido")},
      {cbvendedor_, QStringLiteral("select codigo, apelido from fornecedores where funcao like '%VEND%' "
                                   "and ativo = 'S' order by apelido")},
      {cbformapgto_, QStringLiteral("select codigo, descricao from formapagto order by descricao")},
      {cbstatus_, QStringLiteral("select codigo, nome from statusprop where ativo = 'S' order by nome")},
      {cbcanalvenda_, QStringLiteral("select codigo, descricao from canalvendas where ativo = 'S' order by descricao")},
      {cborigemvenda_,
       QStringLiteral("select codigo, descricao from origemvendas where ativo = 'S' order by descricao")},
  };
  // Stops at the first combo that fails to load; that combo and the ones after it stay unloaded
  // after the error is shown.
  for (const auto &[combo, sql] : lists) {
    QString error;
    if (!combo->load(sql, {}, &error)) {
      Messages::error(error);
      return;
    }
  }
}

void TFrmProducao::openScreen() {
  loadCombos();
  {
    // Inside this scope the behaviour stays quiet while both dates are set to today; the quiet
    // ends at the closing brace.
    ScreenBehaviour::Quiet quiet(behaviour());
    medatainicial_->setDate(QDate::currentDate());
    medatafinal_->setDate(QDate::currentDate());
  }
  // The list opens with the AutoSale initial statement, paged by its order keys and columns.
  const AutoSale::Statement initial = AutoSale::initialList();
  dataset()->setPagedStatement(initial.sql, initial.values, AutoSale::orderKeys(), AutoSale::orderColumns());
  dataset()->openOrShow();
  setState(State::Browse);
  showCurrent();
  tabs_->setCurrentIndex(0);
  // Focus starts on the period's first date without triggering the exit handling of the field
  // being left.
  behaviour().focusWithoutExit(medatainicial_);
}

// Zero-pads to six digits, so sale 42 shows as "000042".
void TFrmProducao::showNumber() { lbcodigo_->setText(QStringLiteral("%1").arg(sale_, 6, 10, QLatin1Char('0'))); }

// Only the row's code is used; loadSale reads the whole sale again from the database.
void TFrmProducao::showFields(const QSqlRecord &row) { loadSale(row.value(QStringLiteral("codigo")).toInt()); }

// Reads the sale with its insured person's name from seguros_clientes. A failed query or a missing
// row clears the screen instead.
void TFrmProducao::loadSale(int codigo) {
  ScreenBehaviour::Quiet quiet(behaviour());
  QSqlQuery q;
  if (!dm().query(q,
                  QStringLiteral("select S.*, N.nome as nomecliente from seguros S "
                                 "left join seguros_clientes N on N.codigo = S.segurado where S.codigo = ?"),
                  {codigo}) ||
      !q.next()) {
    clearFields();
    return;
  }
  const QSqlRecord s = q.record();
  // flag is true only for the stored text "S".
  const auto value = [&s](const char *column) { return s.value(QLatin1String(column)); };
  const auto flag = [&value](const char *column) { return value(column).toString() == QLatin1String("S"); };
  // sale_ is set before the history and claims are reopened below, because both read it.
  sale_ = codigo;
  tipo_ = value("tipo").toString();
  showNumber();
  cbseguradora_->setCode(value("seguradora"));
  cbproduto_->setCode(value("produto"));
  edcliente_->setText(value("segurado").isNull() ? QString() : value("segurado").toString());
  lbnomecliente_->setText(value("nomecliente").toString());
  // The vehicle is shown only for the auto line and left empty for every other line.
  edveiculo_->setText(tipo_ == AutoSale::kAutoLine ? value("veiculo").toString() : QString());
  cbvendedor_->setCode(value("vendedor"));
  SaleShared::showAmount(edcomissao_, value("comA"));
  SaleShared::showAmount(eddesc_, value("descA"));
  // A null installment count shows as empty rather than "0".
  edparc_->setText(value("parcA").isNull() ? QString() : QString::number(value("parcA").toInt()));
  SaleShared::showAmount(edpremio_, value("vlrcomissionado"));
  cbformapgto_->setCode(value("formapgtoA"));
  edproposta_->setText(value("proposta").toString());
  medata_->setStored(value("producao"));
  SaleShared::showAmount(edvlrparcelas_, value("vlrparcelas"));
  mevencto1a_->setStored(value("vencto1a"));
  mevigencia_->setStored(value("efetivacao"));
  const QString apolice = value("apolice").toString();
  // When the policy number is empty, the contract number is shown in its place.
  edapolice_->setText(apolice.isEmpty() ? value("contrato").toString() : apolice);
  cbstatus_->setCode(value("status_prop"));
  mepgto1a_->setStored(value("pgto1a"));
  edendosso_->setText(value("endosso").toString());
  medtcancel_->setStored(value("dtcancel"));
  SaleShared::showAmount(edvlrestorno_, value("vlrestorno"));
  cbcanalvenda_->setCode(value("canalV"));
  cborigemvenda_->setCode(value("origemV"));
  chsn_->setChecked(flag("Autosn"));
  chrn_->setChecked(flag("Autorn"));
  chendosso_->setChecked(flag("Autoen"));
  chrea_->setChecked(flag("Autorea"));
  chRede_->setChecked(flag("redeA"));
  chMercado_->setChecked(flag("mercadoA"));
  // Built from the fields just filled, so it shows the same texts as the form.
  lbhistorico_->setText(QStringLiteral("Proposta: %1    Apólice: %2    Segurado: %3")
                            .arg(edproposta_->text(), edapolice_->text(), lbnomecliente_->text()));
  history_->reopen();
  reopenClaims();
}

// Fields, combos and check boxes are cleared quietly, sale_ is set back to 0, and the history and
// claims are reopened with no sale. The selection's insurer and product combos are not cleared
// here, so a following new sale still uses them.
void TFrmProducao::clearFields() {
  ScreenBehaviour::Quiet quiet(behaviour());
  RecordScreen::clearFields();
  for (QLineEdit *e : {edcliente_, edparc_}) e->clear();
  for (QueryCombo *c : {cbvendedor_, cbformapgto_, cbstatus_, cbcanalvenda_, cborigemvenda_}) c->clearText();
  for (QCheckBox *c : {chsn_, chrn_, chendosso_, chrea_, chRede_, chMercado_}) c->setChecked(false);
  lbnomecliente_->clear();
  lbhistorico_->clear();
  // With sale_ at 0, reopenClaims closes the claims list, and the change, delete and claim
  // commands refuse to act.
  sale_ = 0;
  tipo_.clear();
  showNumber();
  history_->reopen();
  reopenClaims();
}

void TFrmProducao::clearForNew() {
  clearFields();
  // A new sale starts dated today and marked as a new sale from the market.
  medata_->setDate(QDate::currentDate());
  chsn_->setChecked(true);
  chMercado_->setChecked(true);
  // The status the installation names "AGUARDANDO IMPLANTAÇÃO", with or without its number in front.
  int waiting = cbstatus_->findText(kAguardando);
  if (waiting < 0) waiting = cbstatus_->findText(kAguardando, Qt::MatchEndsWith);
  cbstatus_->setCurrentIndex(waiting);
}

void TFrmProducao::reopenClaims() {
  // No sale is shown, so the claims list is closed rather than queried.
  if (sale_ == 0) {
    claims_->close();
    return;
  }
  claims_->setStatement(QStringLiteral("select * from sinistros where seguro = ? order by data, codigo"), {sale_});
  claims_->openOrShow();
}

// ---- field checks ----

bool TFrmProducao::knownInsured(bool say) {
  // An empty code counts as known and only clears the name. The "Segurado" required check in
  // runChecks catches it first when saving.
  const QString code = edcliente_->text().trimmed();
  if (code.isEmpty()) {
    lbnomecliente_->clear();
    return true;
  }
  QSqlQuery q;
  // The typed code is converted with toInt, so text that is not a number looks up code 0.
  if (dm().query(q, QStringLiteral("select nome from seguros_clientes where codigo = ?"), {code.toInt()}) && q.next()) {
    lbnomecliente_->setText(q.value(0).toString());
    return true;
  }
  lbnomecliente_->clear();
  // say is true for both callers; when set, a code that names no insured person is reported.
  if (say) Messages::information(QStringLiteral("Segurado não Localizado"));
  return false;
}

bool TFrmProducao::edclienteExit() { return knownInsured(true); }

void TFrmProducao::proposeInstallmentAmount() {
  // An empty or non-numeric count gives 0, and nothing is proposed.
  const int parcelas = edparc_->text().toInt();
  if (edpremio_->text().trimmed().isEmpty() || parcelas <= 0) return;
  const std::optional<Money> premio = edpremio_->readValue();
  if (!premio) return;
  // The amount comes from AutoSale::installmentAmount. When it returns none, the field keeps what
  // it had.
  if (const std::optional<Money> each = AutoSale::installmentAmount(*premio, parcelas)) edvlrparcelas_->setValue(*each);
}

bool TFrmProducao::edpremioExit() {
  // An empty premium passes, but a typed premium that is not a valid amount refuses the exit.
  if (!edpremio_->text().trimmed().isEmpty() && !edpremio_->checkedValue()) return false;
  edpremio_->formatText();
  proposeInstallmentAmount();
  return true;
}

// ---- commands ----

AutoSale::Sale TFrmProducao::typedSale() const {
  AutoSale::Sale s;
  // Only a new sale being typed has code 0 and takes its line from the selection's Ramo. A change
  // keeps sale_ and the loaded tipo_.
  const bool inserting = mode() == Mode::Insert && state() == State::Edit;
  s.codigo = inserting ? 0 : sale_;
  s.tipo = inserting ? AutoSale::lineOf(cbramo_->currentText()) : tipo_;
  s.produto = cbproduto_->code().toInt();
  // The combos' texts go along with their codes, so the core has the names as shown.
  s.produtoNome = cbproduto_->currentText();
  s.seguradora = cbseguradora_->code().toInt();
  s.seguradoraNome = cbseguradora_->currentText();
  s.vendedor = cbvendedor_->code().toInt();
  s.vendedorNome = cbvendedor_->currentText();
  s.statusProp = cbstatus_->code().toInt();
  s.statusNome = cbstatus_->currentText();
  s.segurado = edcliente_->text().toInt();
  s.seguradoNome = lbnomecliente_->text();
  s.veiculo = edveiculo_->text();
  // Commission and discount are percentages read by percentOf, with empty fields counting as 0.
  s.comissao = percentOf(edcomissao_);
  s.desconto = percentOf(eddesc_);
  s.parcelas = edparc_->text().toInt();
  s.premio = SaleShared::amountOf(edpremio_);
  // The payment method's code is passed as text, unlike the other codes, which are converted to
  // int.
  s.formapgto = cbformapgto_->code().toString();
  s.proposta = edproposta_->text().trimmed();
  s.producao = medata_->date();
  s.vlrparcelas = SaleShared::amountOf(edvlrparcelas_);
  s.vencto1a = mevencto1a_->date();
  s.efetivacao = mevigencia_->date();
  s.apolice = edapolice_->text().trimmed();
  s.pgto1a = mepgto1a_->date();
  s.endosso = edendosso_->text();
  s.dtcancel = medtcancel_->date();
  s.vlrestorno = SaleShared::amountOf(edvlrestorno_);
  s.canalV = cbcanalvenda_->code().toInt();
  s.origemV = cborigemvenda_->code().toInt();
  s.seguroNovo = chsn_->isChecked();
  s.renovacao = chrn_->isChecked();
  s.endossoFlag = chendosso_->isChecked();
  s.reabilitacao = chrea_->isChecked();
  s.rede = chRede_->isChecked();
  s.mercado = chMercado_->isChecked();
  return s;
}

void TFrmProducao::btnovoClick() {
  if (state() != State::Browse) return;
  // A new sale takes its insurer, product and line from the selection row, so all three must be
  // chosen before insertion starts.
  const std::initializer_list<std::pair<QComboBox *, const char *>> needed{{cbseguradora_, "Escolha uma Seguradora!!!"},
                                                                           {cbproduto_, "Escolha um Produto!!!"},
                                                                           {cbramo_, "Escolha um Ramo!!!"}};
  for (const auto &[combo, message] : needed) {
    if (combo->currentText().trimmed().isEmpty()) {
      Messages::information(QString::fromUtf8(message));
      focusField(combo);
      return;
    }
  }
  RecordScreen::btnovoClick();
}

void TFrmProducao::btalterarClick() {
  if (state() != State::Browse) return;
  // Changing requires a loaded sale that shows a product, a seller and a proposal; otherwise the
  // user is sent to New.
  if (sale_ == 0 || cbproduto_->currentText().isEmpty() || cbvendedor_->currentText().isEmpty() ||
      edproposta_->text().trimmed().isEmpty()) {
    Messages::information(QStringLiteral("Clique em NOVO para Adicionar uma Nova Proposta!"));
    return;
  }
  RecordScreen::btalterarClick();
}

void TFrmProducao::btgravarClick() {
  if (state() != State::Edit) return;
  // Switches to the first tab so the field that a failed check focuses can be seen.
  tabs_->setCurrentIndex(0);
  if (!runChecks()) return;
  // Every name must name a row: the sale is never saved with a name typed turned into no code.
  const QList<std::pair<QueryCombo *, QString>> located{
      {cbproduto_, QStringLiteral("Escolha um Produto!!!")},
      {cbstatus_, QStringLiteral("Status não Cadastrado!")},
      {cbformapgto_, QStringLiteral("Forma de Pagamento não Localizado")},
      {cbseguradora_, QStringLiteral("Seguradora não Cadastrada!")},
      {cbvendedor_, kUnknownSeller},
  };
  for (const auto &[combo, message] : located) {
    // An invalid code means the typed name matches no listed row, so the save stops on that combo.
    if (!combo->code().isValid()) {
      Messages::information(message);
      focusField(combo);
      return;
    }
  }
  // The insured code is checked again because it may have been typed without leaving the field.
  if (!knownInsured(true)) {
    focusField(edcliente_);
    return;
  }
  const bool inserting = mode() == Mode::Insert;
  // The fixed line list can still stand at no selection, so a new sale needs a line chosen.
  if (inserting && cbramo_->currentText().isEmpty()) {
    Messages::information(QStringLiteral("Escolha um Ramo!!!"));
    focusField(cbramo_);
    return;
  }
  const AutoSale::Sale sale = typedSale();
  AutoSale::Saved saved;
  QString error;
  // Insert and change go to different core calls. Each reports its failure as text, and the screen
  // stays in edit.
  if (!(inserting ? AutoSale::saveNew(sale, &saved, &error) : AutoSale::saveChange(sale, &saved, &error))) {
    Messages::error(error);
    return;
  }
  // The screen returns to browse before relisting, so relist can select and show the saved row.
  setState(State::Browse);
  SaleShared::relist(this, saved.codigo);
  // A sale the list does not hold (another line than the list's) is shown all the same.
  if (sale_ != saved.codigo) loadSale(saved.codigo);
  behaviour().focusWithoutExit(buttonBar()->button(ButtonBar::New));
}

void TFrmProducao::btexcluirClick() {
  if (state() != State::Browse || sale_ == 0) return;
  // Only Yes deletes; No, Cancel and closing the box all return.
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
                    QMessageBox::Yes) != QMessageBox::Yes)
    return;
  QString error;
  // The sale to remove is built from the fields shown, which carry sale_ and tipo_.
  if (!AutoSale::remove(typedSale(), &error)) {
    Messages::error(error);
    return;
  }
  // The screen is cleared first, then the list is relisted with no sale to select.
  clearFields();
  SaleShared::relist(this, 0);
}

void TFrmProducao::btfiltrarClick() {
  // The filter is built from the selection row's name, product, period and producer.
  AutoSale::Filter f;
  f.segurado = ednomesegurado_->text();
  f.produto = cbproduto_->code().toInt();
  f.inicio = medatainicial_->date();
  f.fim = medatafinal_->date();
  f.vendedor = cbprodutor_->code().toInt();
  const AutoSale::Statement s = AutoSale::filteredList(f);
  dataset()->setPagedStatement(s.sql, s.values, AutoSale::orderKeys(), AutoSale::orderColumns());
  // The quiet lasts to the end of the method, covering the reopen and the showing of the current
  // row.
  ScreenBehaviour::Quiet quiet(behaviour());
  dataset()->openOrShow();
  // A sale being typed stays as typed; the list shows its rows once the sale is saved or cancelled.
  if (state() == State::Browse) showCurrent();
}

void TFrmProducao::btconectarClick() { dm().conectarBD(); }

// A claim needs a shown sale whose status accepts claims. It needs valid dates and a readable paid
// value, if one is typed. After adding, the claims list is reopened and the claim inputs are
// emptied.
void TFrmProducao::btinserirClick() {
  if (sale_ == 0) {
    Messages::information(QStringLiteral("Selecione um Registro"));
    return;
  }
  // When the sale's status refuses claims, the user is taken to the Seguro tab with the Change
  // button focused so the status can be edited.
  if (!AutoSale::acceptsClaims(cbstatus_->currentText())) {
    Messages::information(AutoSale::kClaimRefused);
    tabs_->setCurrentIndex(0);
    behaviour().focusWithoutExit(buttonBar()->button(ButtonBar::Change));
    return;
  }
  // Either date failing its own check stops the insertion without any further message here.
  if (!medatasinistro_->checkOnExit() || !mepgtosinistro_->checkOnExit()) return;
  AutoSale::Claim claim;
  claim.data = medatasinistro_->date();
  claim.datapgto = mepgtosinistro_->date();
  // An empty paid value leaves the claim marked as unpaid; a typed value that does not read stops
  // the insertion.
  if (!edvlrpago_->text().trimmed().isEmpty()) {
    const std::optional<Money> paid = edvlrpago_->checkedValue();
    if (!paid) return;
    claim.paid = true;
    claim.valorpago = *paid;
  }
  claim.tipo = cbtiposinistro_->currentText();
  claim.status = cbstatussinistro_->currentText();
  claim.utilizado = cbutilizado_->currentText();
  QString error;
  // The sale's status text goes along so the core can judge the claim against it.
  if (!AutoSale::addClaim(sale_, cbstatus_->currentText(), claim, &error)) {
    Messages::error(error);
    return;
  }
  reopenClaims();
  ScreenBehaviour::Quiet quiet(behaviour());
  medatasinistro_->clearDate();
  mepgtosinistro_->clearDate();
  edvlrpago_->clear();
  // Index -1 leaves the three claim combos with nothing chosen.
  for (QComboBox *c : {cbtiposinistro_, cbstatussinistro_, cbutilizado_}) c->setCurrentIndex(-1);
}

void TFrmProducao::btcalcularClick() {
  const AutoSale::Sale sale = typedSale();
  // The core decides from the typed sale whether to refuse, to ask for insurer and product, to do
  // nothing, or to ask for confirmation.
  switch (AutoSale::advanceStep(sale)) {
    case AutoSale::AdvanceStep::Refuse:
      Messages::information(QStringLiteral("Proposta Cancelada ou Declinada"));
      return;
    case AutoSale::AdvanceStep::MissingOperator:
      Messages::information(QStringLiteral("Preencha a Seguradora e o Produto"));
      focusField(cbseguradora_);
      return;
    case AutoSale::AdvanceStep::Nothing:
      return;
    case AutoSale::AdvanceStep::Ask:
      break;
  }
  // The confirmation defaults to No, so only an explicit Yes releases the commission.
  if (Messages::ask(QStringLiteral("Confirma Liberação?"), QStringLiteral("Liberar Comissão"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::No) != QMessageBox::Yes)
    return;
  int posted = 0;
  QString error;
  // Only a failure is reported; a successful release shows no message here.
  if (!AutoSale::advance(sale, &posted, &error)) Messages::error(error);
}
