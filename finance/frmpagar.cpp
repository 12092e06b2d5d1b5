/*
 * Runs the payables screen: one tab shows a single bill with its payment panel and its cost-centre
 * shares, the other lists bills by filter with totals, colours and a report. The widgets are built
 * once, their exit checks are declared once on ScreenBehaviour, and Mode (Browse, New, Change,
 * Pay) decides through setMode which commands are enabled. Typed values are gathered into
 * BillFields or Payment values and passed to the Payables functions, which do the database
 * writing. After each write the screen reloads the bill with showDocument, re-runs the listing if
 * it is open, and moves back to the same cod. shown_ keeps the last bill loaded, and payment,
 * fixed-expense repetition and the share list read from it rather than from the fields.
 */
#include "finance/frmpagar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/reportpreview.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/maskededit.h"
#include "app/record/columnfit.h"
#include "app/record/recordgrid.h"
#include "app/record/rights.h"
#include "app/record/screenbehaviour.h"
#include "common/report/layout.h"
#include "common/report/render.h"
#include "data/connection.h"
#include "finance/documentscreen.h"
#include "data/session.h"
#include "finance/payablesreports.h"

using namespace Payables;

namespace {

using namespace DocumentScreen;

// Shared by the supplier code field on the entry tab and the one on the filter; declareChecks
// binds both to the supplier lookup screen.
const QString kSupplierTip = QStringLiteral("Pressione F10 para consultar o fornecedor");
const QString kInsertFailed = QStringLiteral("Erro ao Inserir o Registro");
const QString kUpdateFailed = QStringLiteral("Erro ao Atualizar Registro!");
// Used by btconfirmarClick when pay fails after a remainder was requested; without a remainder the
// bare error is shown.
const QString kRemainderFailed = QStringLiteral("Erro ao Inserir Registro!");
// Only the first character of the chosen item is stored as "pagtoem" (see left(1) in
// btconfirmarClick), and entryOf maps a stored code back to its item when a bill is shown.
const QStringList kPaidIn{QStringLiteral("0-DINHEIRO"),     QStringLiteral("1-SAQUE"),
                          QStringLiteral("2-CHEQUE"),       QStringLiteral("3-DOC"),
                          QStringLiteral("4-INTERNET"),     QStringLiteral("5-CARTÃO CRÉDITO"),
                          QStringLiteral("6-CARTÃO DÉBITO"), QStringLiteral("7-DÉBITO AUTOMÁTICO")};

// Reads a decimal in the default locale. An empty field and an unreadable text both give an
// invalid QVariant, so callers can tell that nothing usable was typed; in a locale with a decimal
// comma, "2,5" gives 2.5.
QVariant typedNumber(const QLineEdit *e) {
  const QString t = e->text().trimmed();
  if (t.isEmpty()) return {};
  bool ok = false;
  const double v = QLocale().toDouble(t, &ok);
  return ok ? QVariant(v) : QVariant();
}

// Integer reader for bank and cheque. Empty text fails toInt, so it also gives an invalid
// QVariant, and the BillFields value stays null instead of 0.
QVariant typedInteger(const QLineEdit *e) {
  bool ok = false;
  const int v = e->text().trimmed().toInt(&ok);
  return ok ? QVariant(v) : QVariant();
}

// The list entry whose code (the text before " - " or "-") is `code`; -1 when none.
int entryOf(const QComboBox *combo, const QString &code) {
  // An empty code returns -1, which leaves the combo with nothing selected. Otherwise each item
  // text is tested as a prefix in list order, and the first match wins.
  if (code.isEmpty()) return -1;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).startsWith(code)) return i;
  return -1;
}

}  // namespace

// build must create every widget before declareChecks attaches exit handlers to them.
// setMode(Browse) then sets the commands for a screen with no bill being typed.
TFrmPagar::TFrmPagar(QWidget *parent) : DocumentDialog(parent) {
  setObjectName(QStringLiteral("TFrmPagar"));
  setWindowTitle(QStringLiteral("Financeiro - Contas a Pagar"));
  build();
  declareChecks();
  setMode(Mode::Browse);
  resize(1180, 680);
}

// The connections below use widgets the page build creates, so they come after it.
void TFrmPagar::build() {
  buildPages(QStringLiteral("Dados Gerais"));
  fitDates({mepgtoate_});
  wireCommands();
  onClick(btcentrocusto_, [this] { btcentrocustoClick(); });
  onClick(btinserir_, [this] { btinserirClick(); });
  // The entry tab's "Relatório" opens nothing itself; it only switches to the second page, where
  // the consultation and its report are.
  connect(btrelatorio1_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(1); });
  // F5 on the listing toggles payment authorisation for the grid's current row (see authorise).
  grid_->addCommand(QKeyCombination(Qt::Key_F5), {}, [this] { authorise(); });
  // Double-clicking a share row starts its deletion, which still asks for confirmation and a
  // reason (see removeShare).
  connect(shares_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { removeShare(row); });
}

// Builds the entry tab from top to bottom: the document panel with the bill's own fields, the
// settlement panel used while paying, the cost-centre box, which starts hidden, and one row of
// commands.
QWidget *TFrmPagar::buildEntryTab() {
  QVBoxLayout *layout = newTab(QStringLiteral("TabDadosGerais"));
  QWidget *tab = layout->parentWidget();

  FormGrid form = documentForm(tab);
  QWidget *doc = p_documento_;
  edfornecedor_ = codeField(form, doc, QStringLiteral("Fornecedor"), QStringLiteral("edfornecedor"), kSupplierTip,
                            QStringLiteral("lbfornecedor"), &lbfornecedor_, 2);
  EdDocumento_ = form.add(QStringLiteral("Documento"), Fields::upper(doc, QStringLiteral("EdDocumento"), 15));
  cbtipo_ = form.add(QStringLiteral("Tipo Documento"), Fields::combo(doc, QStringLiteral("cbtipo"), {}));
  auto *fixed = new QWidget(doc);
  auto *fixedRow = new QHBoxLayout(fixed);
  fixedRow->setContentsMargins(0, 0, 0, 0);
  rbsim_ = new QRadioButton(QStringLiteral("&Sim"), fixed);
  rbsim_->setObjectName(QStringLiteral("rbsim"));
  rbnao_ = new QRadioButton(QStringLiteral("&Não"), fixed);
  rbnao_->setObjectName(QStringLiteral("rbnao"));
  // A bill is not a fixed expense unless "Sim" is chosen; typedFields reads only rbsim_.
  rbnao_->setChecked(true);
  fixedRow->addWidget(rbsim_);
  fixedRow->addWidget(rbnao_);
  form.add(QStringLiteral("Despesa Fixa"), fixed);
  meemissao_ = form.add(QStringLiteral("Emissão"), Fields::date(doc, QStringLiteral("meemissao")));
  mevencto_ = form.add(QStringLiteral("Vencimento"), Fields::date(doc, QStringLiteral("mevencto")));
  edvalor_ = form.add(QStringLiteral("Valor R$"), Fields::amount(doc, QStringLiteral("edvalor")));
  EdLocal_ = form.add(QStringLiteral("Local Cobrança"), Fields::upper(doc, QStringLiteral("EdLocal"), 30));
  EdJurosVlr_ = form.add(QStringLiteral("Juros R$"), Fields::amount(doc, QStringLiteral("EdJurosVlr")));
  EdJurosPerc_ = form.add(QStringLiteral("Juros %"), Fields::upper(doc, QStringLiteral("EdJurosPerc"), 8));
  EdMultaPerc_ = form.add(QStringLiteral("Multa %"), Fields::upper(doc, QStringLiteral("EdMultaPerc"), 8));
  eddesc_ = form.add(QStringLiteral("Desconto R$"), Fields::amount(doc, QStringLiteral("eddesc")));
  mepgtoate_ = form.add(QStringLiteral("Pgto Até"), Fields::date(doc, QStringLiteral("mepgtoate")));
  Edbanco_ = form.add(QStringLiteral("Banco"), Fields::upper(doc, QStringLiteral("Edbanco"), 5));
  // Bank and cheque accept digits only, within these ranges, and typedInteger then stores them as
  // integers or null.
  Edbanco_->setValidator(new QIntValidator(0, 99999, Edbanco_));
  edagencia_ = form.add(QStringLiteral("Ag."), Fields::upper(doc, QStringLiteral("edagencia"), 10));
  EdCC_ = form.add(QStringLiteral("C / C"), Fields::upper(doc, QStringLiteral("EdCC"), 5));
  Edcheque_ = form.add(QStringLiteral("Cheque"), Fields::upper(doc, QStringLiteral("Edcheque"), 9));
  Edcheque_->setValidator(new QIntValidator(0, 999999999, Edcheque_));
  chvale_ = new QCheckBox(QStringLiteral("VALE"), doc);
  chvale_->setObjectName(QStringLiteral("chvale"));
  form.addWide(chvale_);
  Memo1_ = new QTextEdit(doc);
  Memo1_->setObjectName(QStringLiteral("Memo1"));
  // The memo is kept short on screen; typedFields and the payment both keep only its first 120
  // characters.
  Memo1_->setMaximumHeight(48);
  form.add(QStringLiteral("Observação"), Memo1_);
  lbcod_ = valueLabel(doc, QStringLiteral("lbcod"));
  lbcod_->hide();
  layout->addWidget(doc);

  FormGrid payForm = settlementForm(tab);
  QWidget *pay = p_baixa_;
  EdJuros_ = payForm.add(QStringLiteral("Juros R$"), Fields::amount(pay, QStringLiteral("EdJuros")));
  EdDesconto_ = payForm.add(QStringLiteral("Desconto"), Fields::amount(pay, QStringLiteral("EdDesconto")));
  edvalorpago_ = payForm.add(QStringLiteral("Vlr Pgto R$"), Fields::amount(pay, QStringLiteral("edvalorpago")));
  cbpagtoem_ = payForm.add(QStringLiteral("Pagto em"), Fields::combo(pay, QStringLiteral("cbpagtoem"), kPaidIn));
  // Starts with no item chosen, so an untouched combo yields empty text and an empty payment code.
  cbpagtoem_->setCurrentIndex(-1);
  eddocorigem_ = payForm.add(QStringLiteral("Doc Origem"), Fields::upper(pay, QStringLiteral("eddocorigem"), 10));
  layout->addWidget(pay);

  // Cost-centre box: a transport code and an amount are inserted as a share of the shown bill, and
  // the shares are listed below; btcentrocustoClick shows and hides the box.
  auto *centres = new QGroupBox(tab);
  p_centrocusto_ = centres;
  centres->setObjectName(QStringLiteral("p_centrocusto"));
  auto *centreLayout = new QVBoxLayout(centres);
  auto *centreRow = new QHBoxLayout;
  centreRow->addWidget(new QLabel(QStringLiteral("Transportadora"), centres));
  edsigla_transp_ = Fields::upper(centres, QStringLiteral("edsigla_transp"), 2);
  centreRow->addWidget(edsigla_transp_);
  centreRow->addWidget(new QLabel(QStringLiteral("Valor R$"), centres));
  edvalorc_ = Fields::amount(centres, QStringLiteral("edvalorc"));
  centreRow->addWidget(edvalorc_);
  btinserir_ = Fields::button(centres, QStringLiteral("Inserir"), QStringLiteral("btinserir"));
  centreRow->addWidget(btinserir_);
  centreRow->addStretch(1);
  centreLayout->addLayout(centreRow);
  // Five fixed columns, filled by fillShares with one item per cell for each Share.
  shares_ = new QTableWidget(0, 5, centres);
  shares_->setObjectName(QStringLiteral("DBGrid2"));
  shares_->setHorizontalHeaderLabels({QStringLiteral("Transportadora"), QStringLiteral("Data"),
                                      QStringLiteral("Histórico"), QStringLiteral("Entrada"), QStringLiteral("Saída")});
  shares_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  shares_->setSelectionBehavior(QAbstractItemView::SelectRows);
  shares_->setToolTip(QStringLiteral("Dê um duplo clique para Excluir o Registro"));
  shares_->setMaximumHeight(120);
  ColumnFit::attach(shares_);
  centreLayout->addWidget(shares_);
  layout->addWidget(centres);
  // Hidden at start. showDocument refreshes the share list only while the box is visible, so a
  // hidden box costs no query.
  centres->hide();
  layout->addStretch(1);

  btcentrocusto_ = Fields::button(tab, QStringLiteral("Centro de Custo"), QStringLiteral("btcentrocusto"));
  createNavigationButtons(tab);
  btgravar_ = Fields::button(tab, QStringLiteral("Gravar"), QStringLiteral("btgravar"));
  btalterar_ = Fields::button(tab, QStringLiteral("Alterar"), QStringLiteral("btalterar"));
  btexcluir_ = Fields::button(tab, QStringLiteral("Excluir Doc."), QStringLiteral("btexcluir"));
  btrelatorio1_ = Fields::button(tab, QStringLiteral("Relatório"), QStringLiteral("btrelatorio1"));
  createSettlementButtons(tab);
  // The order of this list is the order of the buttons on screen.
  addButtonRow(layout, {btcentrocusto_, btprimeiro_, btanterior_, btproximo_, btultimo_, btnovo_, btgravar_,
                        btalterar_, btexcluir_, btrelatorio1_, btbaixar_, btconfirmar_, btsair_});
  return tab;
}

// Builds the consultation tab: listing-mode row, filters, totals, the coloured grid and its
// commands.
QWidget *TFrmPagar::buildConsultationTab() {
  QVBoxLayout *layout = newTab(QStringLiteral("TabConsulta"));
  QWidget *tab = layout->parentWidget();

  QHBoxLayout *modes = modeRow(tab);
  modes->addStretch(1);
  layout->addWidget(modes->parentWidget());

  auto *filters = new QWidget(tab);
  FormGrid form(filters, 4);
  // Filter supplier; an empty value is accepted (see declareChecks) and means no supplier filter.
  edfornecedorI_ = codeField(form, filters, QStringLiteral("Fornecedor"), QStringLiteral("edfornecedorI"), kSupplierTip,
                             QStringLiteral("lbfornecedorI"), &lbfornecedorI_);
  addPeriods(form, filters, false);
  cbtipoI_ = form.add(QStringLiteral("Tipo do Documento"), Fields::combo(filters, QStringLiteral("cbtipoI"), {}));
  eddoc_ = form.add(QStringLiteral("Documento"), Fields::upper(filters, QStringLiteral("eddoc"), 15));
  edccger_ = form.add(QStringLiteral("Conta Gerencial"), Fields::lower(filters, QStringLiteral("edccger"), 8));
  lbccger_ = valueLabel(filters, QStringLiteral("lbccger"));
  form.addWide(lbccger_);
  layout->addWidget(filters);

  addTotalsAndGrid(tab, layout);
  // The keys are the listing's column names. The colour and font callbacks below read "pgto",
  // "vencto" and "autorizado" from the same records.
  grid_->setColumns({{QStringLiteral("nome"), QStringLiteral("Fornecedor"), GridColumn::Format::Text, 160},
                     {QStringLiteral("doc"), QStringLiteral("Documento")},
                     {QStringLiteral("emissao"), QStringLiteral("Emissão"), GridColumn::Format::Date},
                     {QStringLiteral("valor"), QStringLiteral("Valor"), GridColumn::Format::Amount},
                     {QStringLiteral("vencto"), QStringLiteral("Vencto"), GridColumn::Format::Date},
                     {QStringLiteral("pgto"), QStringLiteral("Pagamento"), GridColumn::Format::Date},
                     {QStringLiteral("valorpago"), QStringLiteral("Vlr Pago"), GridColumn::Format::Amount},
                     {QStringLiteral("atraso"), QStringLiteral("Atraso")},
                     {QStringLiteral("juros1"), QStringLiteral("Juros"), GridColumn::Format::Amount},
                     {QStringLiteral("multa1"), QStringLiteral("Multa"), GridColumn::Format::Amount},
                     {QStringLiteral("autorizado"), QStringLiteral("Autorizado")},
                     {QStringLiteral("dataautorizacao"), QStringLiteral("Data Autorização"), GridColumn::Format::Date},
                     {QStringLiteral("autorizadopor"), QStringLiteral("Autorizado Por")}});
  // The colour comes from rowState on the payment and due dates: overdue red, upcoming black, paid
  // blue, and black for any other value.
  grid_->setRowColour([](const QSqlRecord &r) {
    switch (rowState(r.value(QStringLiteral("pgto")), r.value(QStringLiteral("vencto")))) {
      case RowState::Overdue:
        return QColor(Qt::red);
      case RowState::Upcoming:
        return QColor(Qt::black);
      case RowState::Paid:
        return QColor(Qt::blue);
    }
    return QColor(Qt::black);
  });
  // A bill authorised for payment stands out in bold.
  grid_->setRowFont([](const QSqlRecord &r, QFont font) {
    font.setBold(r.value(QStringLiteral("autorizado")).toString() == u"S");
    return font;
  });
  grid_->setMinimumHeight(140);
  layout->addWidget(grid_, 1);

  addConsultationButtons(layout, new QLabel(QStringLiteral("Pressione F5 para autorizar pagamento"), tab));
  return tab;
}

// Declares what happens when focus leaves each field. A handler returns true to accept; false
// comes only from failed lookups, rejected amounts or a duplicate document.
void TFrmPagar::declareChecks() {
  behaviour_->onExit(edfornecedor_, [this] { return edfornecedorExit(edfornecedor_, lbfornecedor_); });
  behaviour_->onExit(edfornecedorI_, [this] {
    if (edfornecedorI_->text().trimmed().isEmpty()) {
      lbfornecedorI_->clear();
      return true;
    }
    return edfornecedorExit(edfornecedorI_, lbfornecedorI_);
  });
  behaviour_->onExit(EdDocumento_, [this] { return EdDocumentoExit(); });
  behaviour_->onExit(mevencto_, [this] { return mevenctoExit(); });
  // Amount fields are only reformatted on leaving; whether they read and are not negative is
  // checked later, when saving or paying.
  for (AmountEdit *e : {edvalor_, EdJurosVlr_, eddesc_, edvalorpago_, edvalorc_})
    behaviour_->onExit(e, [e] {
      e->formatText();
      return true;
    });
  // A percentage that reads is rewritten with two decimals, so "2,5" becomes "2,50". Unreadable
  // text is left as typed for checkedPercent to report on save.
  for (QLineEdit *e : {EdJurosPerc_, EdMultaPerc_})
    behaviour_->onExit(e, [e] {
      const QVariant v = typedNumber(e);
      if (v.isValid()) e->setText(QLocale().toString(v.toDouble(), 'f', 2));
      return true;
    });
  // Interest and discount change "Vlr Pgto R$" by what changed since they were last applied, so leaving a
  // field again does not apply its value twice.
  behaviour_->onExit(EdJuros_, [this] {
    EdJuros_->formatText();
    std::optional<Money> typed;
    if (!DocumentScreen::checkedAmount(EdJuros_, &typed)) return false;
    const Money now = typed.value_or(Money());
    // With "Vlr Pgto" at 100,00 and interest first left at 5,00, the total becomes 105,00 and
    // appliedJuros_ 5,00; changing interest to 8,00 then gives 105 + 8 − 5 = 108,00, not 113,00.
    edvalorpago_->setValue(typedAmount(edvalorpago_).value_or(Money()) + now - appliedJuros_);
    appliedJuros_ = now;
    return true;
  });
  behaviour_->onExit(EdDesconto_, [this] {
    EdDesconto_->formatText();
    std::optional<Money> typed;
    if (!DocumentScreen::checkedAmount(EdDesconto_, &typed)) return false;
    const Money now = typed.value_or(Money());
    // Mirror of interest with the sign reversed: 100,00 with a discount of 10,00 becomes 90,00;
    // clearing the discount gives 90 − 0 + 10 = 100,00.
    edvalorpago_->setValue(typedAmount(edvalorpago_).value_or(Money()) - now + appliedDesconto_);
    appliedDesconto_ = now;
    return true;
  });
  behaviour_->onExit(cbconta_, [this] { return DocumentScreen::accountExit(cbconta_); });
  // The settlement's chart-of-accounts code may stay empty; otherwise its description must exist
  // in planocontas or the field is rejected.
  behaviour_->onExit(edplanoconta_, [this] {
    if (edplanoconta_->text().trimmed().isEmpty()) {
      lbplanoconta_->clear();
      return true;
    }
    return showName(QStringLiteral("select descricao from planocontas where codigo = ?"),
                    edplanoconta_->text().trimmed(), lbplanoconta_, QStringLiteral("Conta não Localizada"));
  });
  behaviour_->onExit(edccger_, [this] { return edccgerExit(); });
  // Each of the three periods checks its end date against its start when the end field is left.
  behaviour_->onExit(MeDataFinal_, [this] { return DocumentScreen::periodExit(MeDataInicial_, MeDataFinal_); });
  behaviour_->onExit(medtfinal_, [this] { return DocumentScreen::periodExit(medtinicial_, medtfinal_); });
  behaviour_->onExit(mefinal_, [this] { return DocumentScreen::periodExit(meinicial_, mefinal_); });
  // Lookup screens that fill these fields from their "codigo" column.
  behaviour_->addLookup(edfornecedor_, QStringLiteral("TFrmCadFornecedores"), QStringLiteral("codigo"));
  behaviour_->addLookup(edfornecedorI_, QStringLiteral("TFrmCadFornecedores"), QStringLiteral("codigo"));
  behaviour_->addLookup(edplanoconta_, QStringLiteral("TFrmPlanoContasCons"), QStringLiteral("codigo"));
}

// Resets the screen each time it is shown: totals cleared, listing closed, Browse mode, type
// combos refilled from formapagto and the account combo from contascorrente, and the first page
// selected. The Quiet guard is held for the whole reset, as in the other methods that set many
// fields at once.
void TFrmPagar::FormShow() {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  totals_.clear();
  dataset_->close();
  setMode(Mode::Browse);
  QString error;
  QSqlQuery q;
  QStringList types;
  // On a failed query the error is shown, but both type combos are still cleared and left empty.
  if (execBound(q, QStringLiteral("select codigo, descricao from formapagto order by codigo"), {}, &error))
    while (q.next()) types << q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
  else
    Messages::error(error);
  for (QComboBox *c : {cbtipo_, cbtipoI_}) {
    c->clear();
    c->addItems(types);
    c->setCurrentIndex(-1);
  }
  if (!cbconta_->load(QStringLiteral("select conta, descricao from contascorrente order by descricao"), {}, &error))
    Messages::error(error);
  cbconta_->clearText();
  pages_->setCurrentIndex(0);
}

void TFrmPagar::setMode(Mode mode) {
  mode_ = mode;
  // The first flag is true while a bill is being typed (New or Change), the second while a payment
  // is being typed.
  enableFor(mode == Mode::New || mode == Mode::Change, mode == Mode::Pay, btrelatorio1_);
}

// ---- showing ----

void TFrmPagar::showDocument(int cod) {
  // On a failed load, loaded returns false and the method stops; shown_ and the fields keep the
  // previous bill.
  ScreenBehaviour::Quiet quiet(*behaviour_);
  Bill b;
  if (!loaded([&](QString *error) { return load(programDatabase(), cod, &b, error); })) return;
  shown_ = b;
  const BillFields &f = b.fields;
  lbcod_->setText(QString::number(b.cod));
  edfornecedor_->setText(QString::number(f.fornecedor));
  lbfornecedor_->setText(b.fornecedorNome);
  EdDocumento_->setText(f.doc);
  // The stored type code selects the item that begins with it; a code with no match leaves nothing
  // selected.
  cbtipo_->setCurrentIndex(entryOf(cbtipo_, f.tipo));
  (f.fixa ? rbsim_ : rbnao_)->setChecked(true);
  meemissao_->setDate(f.emissao);
  mevencto_->setDate(f.vencto);
  // A null amount clears its field rather than showing 0,00; percentages below are shown with two
  // decimals, and null ones as empty.
  auto amount = [](AmountEdit *e, const std::optional<Money> &v) {
    if (v)
      e->setValue(*v);
    else
      e->clear();
  };
  auto number = [](QLineEdit *e, const QVariant &v) {
    e->setText(v.isNull() ? QString() : QLocale().toString(v.toDouble(), 'f', 2));
  };
  amount(edvalor_, f.valor);
  EdLocal_->setText(f.localcob);
  amount(EdJurosVlr_, f.vlrjuros);
  number(EdJurosPerc_, f.percjuros);
  number(EdMultaPerc_, f.multa);
  amount(eddesc_, f.descontopgto);
  mepgtoate_->setDate(f.pgtoI);
  Memo1_->setPlainText(f.obs);
  Edbanco_->setText(f.banco.isNull() ? QString() : f.banco.toString());
  edagencia_->setText(f.ag);
  EdCC_->setText(f.contacorrente);
  Edcheque_->setText(f.cheque.isNull() ? QString() : f.cheque.toString());
  chvale_->setChecked(f.vale);
  // Account, chart-of-accounts code and payment date are set through the settlement helper that
  // clearSettlementFields undoes.
  showSettlement(b.conta, b.planoconta, b.pgto);
  amount(EdJuros_, b.juros);
  amount(EdDesconto_, b.desconto);
  amount(edvalorpago_, b.valorpago);
  cbpagtoem_->setCurrentIndex(entryOf(cbpagtoem_, b.pagtoem));
  eddocorigem_->setText(b.docorigem);
  // Shares are reloaded only while their box is open.
  if (p_centrocusto_->isVisible()) fillShares();
}

// Empties the bill and payment fields and resets shown_ to an empty Bill.
void TFrmPagar::clearBill() {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  shown_ = Bill{};
  for (QLineEdit *e : std::initializer_list<QLineEdit *>{edfornecedor_, EdDocumento_, meemissao_, mevencto_, edvalor_,
                                                         EdLocal_, EdJurosVlr_, EdJurosPerc_, EdMultaPerc_, eddesc_,
                                                         mepgtoate_, Edbanco_, edagencia_, EdCC_, Edcheque_})
    e->clear();
  Memo1_->clear();
  cbtipo_->setCurrentIndex(-1);
  rbnao_->setChecked(true);
  chvale_->setChecked(false);
  lbfornecedor_->clear();
  lbcod_->clear();
  clearPayment();
}

// Zeroing appliedJuros_ and appliedDesconto_ matters: the next exit from interest or discount must
// change "Vlr Pgto" by its full value, not by a difference from a payment that was dropped.
void TFrmPagar::clearPayment() {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  clearSettlementFields();
  EdJuros_->clear();
  EdDesconto_->clear();
  cbpagtoem_->setCurrentIndex(-1);
  appliedJuros_ = appliedDesconto_ = Money();
}

// ---- new, change, save, delete ----

void TFrmPagar::btnovoClick() {
  setMode(Mode::New);
  // The bill's fields keep what is shown, so that a similar bill is typed quickly.
  chvale_->setChecked(false);
  clearPayment();
  // Only the code label and payment fields are cleared; shown_ still holds the bill that was shown
  // before.
  lbcod_->clear();
  behaviour_->focusWithoutExit(edfornecedor_);
}

void TFrmPagar::btalterarClick() {
  // Change needs a bill to be shown.
  if (shownCod() == 0) return;
  setMode(Mode::Change);
  // VALE is unchecked on change, as in New, so a save stores it unchecked unless it is ticked
  // again.
  chvale_->setChecked(false);
  behaviour_->focusWithoutExit(edfornecedor_);
}

BillFields TFrmPagar::typedFields(bool *ok) const {
  *ok = true;
  // An empty supplier becomes 0 through toInt. The type keeps the two-character code, and the memo
  // its first 120 characters.
  BillFields f{.fornecedor = edfornecedor_->text().toInt(),
               .fixa = rbsim_->isChecked(),
               .tipo = cbtipo_->currentIndex() >= 0 ? cbtipo_->currentText().left(2) : QString(),
               .doc = EdDocumento_->text().trimmed(),
               .emissao = meemissao_->date(),
               .vencto = mevencto_->date(),
               .localcob = EdLocal_->text().trimmed(),
               .pgtoI = mepgtoate_->date(),
               .obs = Memo1_->toPlainText().left(120),
               .banco = typedInteger(Edbanco_),
               .ag = edagencia_->text().trimmed(),
               .contacorrente = EdCC_->text().trimmed(),
               .cheque = typedInteger(Edcheque_),
               .vale = chvale_->isChecked()};
  // Each amount and percentage must read and none may be negative; the first that does not is said.
  *ok = DocumentScreen::checkedAmount(edvalor_, &f.valor) && DocumentScreen::checkedAmount(EdJurosVlr_, &f.vlrjuros) &&
        DocumentScreen::checkedPercent(EdJurosPerc_, &f.percjuros) &&
        DocumentScreen::checkedPercent(EdMultaPerc_, &f.multa) &&
        DocumentScreen::checkedAmount(eddesc_, &f.descontopgto);
  return f;
}

void TFrmPagar::btgravarClick() {
  bool ok = false;
  const BillFields f = typedFields(&ok);
  if (!ok) return;
  // check validates the whole bill. A due date before issue comes back as kLateDue and is shown as
  // a warning, but it stops the save like any other reason.
  if (const QString why = check(f); !why.isEmpty()) {
    if (why == kLateDue)
      Messages::warning(why);
    else
      Messages::error(why);
    behaviour_->focusWithoutExit(edfornecedor_);
    return;
  }
  QString error;
  // In Change mode cod is the shown bill; in New mode insert replaces it with the new bill's code.
  int cod = shownCod();
  if (mode_ == Mode::New) {
    if (!insert(programDatabase(), f, &cod, &error)) {
      Messages::error(kInsertFailed + u'\n' + error);
      return;
    }
  } else if (!Payables::update(programDatabase(), cod, f, &error)) {
    Messages::error(kUpdateFailed + u'\n' + error);
    setMode(Mode::Browse);
    showDocument(cod);
    return;
  }
  setMode(Mode::Browse);
  showDocument(cod);
  // The listing is re-run only if it was open, and its cursor is moved to the saved bill.
  if (dataset_->isOpen()) {
    btconsultarClick();
    dataset_->locate(QStringLiteral("cod"), cod);
  }
  btnovo_->setFocus();
}

void TFrmPagar::btsairClick() {
  // Sair cancels one step at a time: typing a bill returns to the shown bill, or to an empty
  // screen if none was shown; typing a payment drops it; only in Browse does it close the dialog.
  if (mode_ == Mode::New || mode_ == Mode::Change) {
    const int cod = shownCod();
    setMode(Mode::Browse);
    if (cod)
      showDocument(cod);
    else
      clearBill();
    return;
  }
  if (mode_ == Mode::Pay) {
    clearPayment();
    setMode(Mode::Browse);
    return;
  }
  reject();
}

void TFrmPagar::btexcluirClick() {
  // A supplier must be shown before anything is deleted.
  if (!documentChosen(edfornecedor_, QStringLiteral("Selecione um Fornecedor"))) return;
  // No is the default answer; only Yes deletes, and Cancel acts like No.
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Atenção"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No) != QMessageBox::Yes)
    return;
  // The lambda gets the bill code and the deletion reason and passes them to remove; if it fails
  // or no reason is given, the screen is left as it is.
  if (!removeShown([](int cod, const QString &reason, QString *error) {
        return remove(programDatabase(), cod, reason, error);
      }))
    return;
  clearBill();
  btconsultarClick();
}

// ---- authorisation ----

void TFrmPagar::authorise() {
  // Authorisation acts on the listing's current row, not on the bill shown on the entry tab.
  const QVariant cod = dataset_->value(QStringLiteral("cod"));
  if (cod.isNull() || !cod.isValid()) return;
  const QString level = Rights::level(QStringLiteral("financeiro"));
  // Only the single level kAuthoriseLevel in "financeiro" may authorise; any other level is told
  // it has no right.
  if (level != kAuthoriseLevel) {
    Messages::information(kNoRight, kNoRightTitle);
    return;
  }
  if (!Messages::confirm(QStringLiteral("Confirma Operação?"), QStringLiteral("Autorização de Pagamento"))) return;
  QString state, error;
  // A failed toggle only shows its error; the listing is still refreshed.
  if (!toggleAuthorisation(programDatabase(), cod.toInt(), level, &state, &error)) Messages::error(error);
  const int row = dataset_->row();
  btconsultarClick();
  // If the bill is no longer in the listing, the cursor goes back to the same row number.
  if (!dataset_->locate(QStringLiteral("cod"), cod)) dataset_->setRow(row);
}

// ---- payment ----

void TFrmPagar::btbaixarClick() {
  // Baixar toggles: on a paid bill it starts a cancellation; on an unpaid one it opens the
  // payment, starting from the bill's value.
  if (shownCod() == 0) return;
  if (shown_.isPaid()) {
    cancelPayment();
    return;
  }
  clearPayment();
  setMode(Mode::Pay);
  startSettlement(shown_.fields.valor.value_or(Money()));
}

void TFrmPagar::btconfirmarClick() {
  // An amount that cannot be taken is said and nothing is paid; the payment stays as typed to be mended.
  std::optional<Money> paid, juros, desconto;
  // The amounts are checked in the order interest, discount, amount paid; the first one that fails
  // stops the payment.
  if (!DocumentScreen::checkedAmount(EdJuros_, &juros) || !DocumentScreen::checkedAmount(EdDesconto_, &desconto) ||
      !DocumentScreen::checkedAmount(edvalorpago_, &paid))
    return;
  if (!settlementComplete(paid)) {
    Messages::error(kIncomplete);
    return;
  }
  const int cod = shownCod();
  // Declining the confirmation drops the typed payment and returns to Browse, refreshing the
  // listing if it is open.
  if (!Messages::confirm(QStringLiteral("Confirma Baixa?"))) {
    clearPayment();
    setMode(Mode::Browse);
    if (dataset_->isOpen()) {
      btconsultarClick();
      dataset_->locate(QStringLiteral("cod"), cod);
    }
    return;
  }
  Payment p{.cod = cod,
            .conta = cbconta_->code().toString(),
            .planoconta = edplanoconta_->text().trimmed(),
            .pgto = mepagto_->date(),
            .juros = juros.value_or(Money()),
            .desconto = desconto.value_or(Money()),
            .valorpago = *paid,
            .docorigem = eddocorigem_->text().trimmed(),
            .pagtoem = cbpagtoem_->currentText().left(1),
            .obs = Memo1_->toPlainText().left(120)};
  // Asked before anything is written, so that the payment and its remainder are one command.
  p.remainder = askRemainder(remainderOf(shown_.fields.valor.value_or(Money()), *paid));
  Paid done;
  QString error;
  if (!pay(programDatabase(), p, &done, &error)) {
    // The remainder caption is added only when a remainder was requested, since only then did the
    // write include one.
    Messages::error(p.remainder ? kRemainderFailed + u'\n' + error : error);
    clearPayment();
    setMode(Mode::Browse);
    showDocument(cod);
    return;
  }
  setMode(Mode::Browse);
  showDocument(cod);
  // A remainder written by pay comes back as a new document number, which is shown to the user.
  if (!done.remainderDoc.isEmpty()) Messages::information(QStringLiteral("Documento: ") + done.remainderDoc);
  if (Messages::confirm(QStringLiteral("Deseja Inserir Registros?"), QStringLiteral("Centro de Custo")))
    btcentrocustoClick();
  btconsultarClick();
  dataset_->locate(QStringLiteral("cod"), cod);
  // A fixed expense is typed again for next month, with the same data.
  if (shown_.fields.fixa) {
    // The next due date comes from nextFixedDue on the bill just paid. btnovoClick keeps the other
    // fields, so only the due date changes, and nothing is saved until Gravar.
    const QDate next = nextFixedDue(shown_.fields.vencto);
    btnovoClick();
    // The guard is held only while the new due date is set.
    ScreenBehaviour::Quiet quiet(*behaviour_);
    mevencto_->setDate(next);
  }
}

void TFrmPagar::cancelPayment() {
  // Without a reason nothing is cancelled and the screen is left unchanged.
  const std::optional<QString> reason = cancellationReason(kPaidTitle);
  if (!reason) return;
  QString error;
  const int cod = shownCod();
  // A failed cancellation shows its error, but the payment fields are still cleared and the bill
  // is reloaded.
  if (!cancel(programDatabase(), cod, *reason, &error)) Messages::error(error, kPaidTitle);
  clearPayment();
  showDocument(cod);
  if (dataset_->isOpen()) {
    btconsultarClick();
    dataset_->locate(QStringLiteral("cod"), cod);
  }
}

// ---- cost centres ----

void TFrmPagar::btcentrocustoClick() {
  // The same button shows and hides the box; hiding moves focus to Novo.
  if (p_centrocusto_->isVisible()) {
    p_centrocusto_->hide();
    btnovo_->setFocus();
    return;
  }
  // The box opens only for a bill that is shown and has an amount paid.
  if (edvalorpago_->text().trimmed().isEmpty() || shownCod() == 0) return;
  p_centrocusto_->show();
  edvalorc_->clear();
  fillShares();
  edsigla_transp_->setFocus();
}

void TFrmPagar::fillShares() {
  QString error;
  // Shares are fetched by the shown bill's supplier and document, while btinserirClick adds them
  // by the bill's code.
  if (!shares(programDatabase(), shown_.fields.fornecedor, shown_.fields.doc, &shareRows_, &error))
    Messages::error(error);
  shares_->setRowCount(int(shareRows_.size()));
  for (int r = 0; r < shareRows_.size(); ++r) {
    const Share &s = shareRows_[r];
    const QStringList cells{s.sigla, s.data.toString(QStringLiteral("dd/MM/yyyy")), s.historico,
                            s.entrada > Money() ? s.entrada.toString() : QString(),
                            s.saida > Money() ? s.saida.toString() : QString()};
    for (int c = 0; c < cells.size(); ++c) shares_->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
}

void TFrmPagar::btinserirClick() {
  std::optional<Money> valor;
  if (!DocumentScreen::checkedAmount(edvalorc_, &valor)) return;
  // A transport code and an amount are both required; a missing one returns silently, while an
  // unreadable amount has already been reported by checkedAmount.
  if (edsigla_transp_->text().trimmed().isEmpty() || !valor) return;
  QString error;
  if (!addShare(programDatabase(), shownCod(), edsigla_transp_->text(), *valor, &error)) Messages::error(error);
  fillShares();
  edsigla_transp_->setFocus();
}

void TFrmPagar::removeShare(int row) {
  // The row index is checked against shareRows_, the list fillShares last loaded.
  if (row < 0 || row >= shareRows_.size()) return;
  if (!Messages::confirm(QStringLiteral("Deseja excluir o registro?"))) return;
  const std::optional<QString> reason =
      Messages::prompt(QStringLiteral("Digite Motivo da Exclusão"), QStringLiteral("Exclusão Centro de Custo"));
  if (!reason) return;
  QString error;
  if (!Payables::removeShare(programDatabase(), shareRows_[row].codigo, *reason, &error)) Messages::error(error);
  fillShares();
}

// ---- field checks ----

bool TFrmPagar::edfornecedorExit(QLineEdit *code, QLabel *name) {
  if (code->text().trimmed().isEmpty()) {
    name->clear();
    return true;
  }
  // The code is read with toInt, so text that is not a number looks up supplier 0.
  return showName(QStringLiteral("select nome from fornecedores where codigo = ?"), code->text().toInt(), name,
                  kSupplierMissing);
}

bool TFrmPagar::EdDocumentoExit() {
  // Duplicates are checked only for a new bill with a document typed, so a change may keep its own
  // document number.
  if (mode_ != Mode::New || EdDocumento_->text().trimmed().isEmpty()) return true;
  bool found = false;
  QString error;
  if (!exists(programDatabase(), edfornecedor_->text().toInt(), EdDocumento_->text(), &found, &error)) {
    Messages::error(error);
    return false;
  }
  if (!found) return true;
  Messages::plain(kDuplicate);
  EdDocumento_->selectAll();
  return false;
}

bool TFrmPagar::mevenctoExit() {
  // Only a warning on leaving the field; btgravarClick still refuses the save through check.
  if (mevencto_->date().isValid() && meemissao_->date().isValid() && mevencto_->date() < meemissao_->date())
    Messages::warning(kLateDue);
  return true;
}

bool TFrmPagar::edccgerExit() {
  if (edccger_->text().trimmed().isEmpty()) {
    lbccger_->clear();
    return true;
  }
  return showName(QStringLiteral("select descricao from planocontas where codigo = ?"), edccger_->text().trimmed(),
                  lbccger_, QStringLiteral("Conta não Localizada"));
}

// ---- consultation ----

Filter TFrmPagar::filter() const {
  // Builds the listing filter: the shared period and mode fields come from readConsultation, then
  // supplier, type code and management account are added.
  Filter f;
  readConsultation(f);
  // An empty supplier leaves f.fornecedor unset, which means all suppliers.
  if (!edfornecedorI_->text().trimmed().isEmpty()) f.fornecedor = edfornecedorI_->text().toInt();
  f.tipo = cbtipoI_->currentIndex() >= 0 ? cbtipoI_->currentText().left(2) : QString();
  f.contaGerencial = edccger_->text().trimmed();
  return f;
}

void TFrmPagar::btconsultarClick() {
  const Filter f = filter();
  // The filter is kept so that the report shows what was last listed, even if the filter fields
  // are edited afterwards.
  consulted_ = f;
  totals_.clear();
  const Statement s = listing(f);
  dataset_->setStatement(s.sql, s.values);
  openListing(f.mode, [&f](Money *sum, QString *error) { return totalOf(programDatabase(), f, sum, error); });
}

void TFrmPagar::btrelatorioClick() {
  const Filter f = consulted_.value_or(filter());
  // The paid-bills report is chosen only when both payment-date limits are set; otherwise the
  // open-bills report is used.
  const bool paid = f.pgtoEnd.isValid() && f.pgtoStart.isValid();
  const Report::Declaration &declared = paid ? PayablesReports::paidReport() : PayablesReports::openReport();
  previewReport(declared, PayablesReports::valuesOf(f), this);
}
