/*
 * Implements the receivables screen on top of DocumentDialog. Its entry tab shows, creates,
 * changes, deletes and settles one document. Its consultation tab feeds its filters into a paged
 * listing, the printed reports and a spreadsheet export. Field exits are registered once in
 * declareChecks and run through behaviour_, and the Mode set by setMode decides which fields and
 * buttons are enabled. Saving, settling and deleting call Receivables functions on the program
 * database, then reload the document with showDocument and rerun the consultation. consulted_
 * keeps the last consulted filter, so the maintenance commands, links and reports can act on what
 * was listed.
 */
#include "finance/frmreceber.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/reportpreview.h"
#include "app/record/amountedit.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/rights.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "common/report/layout.h"
#include "common/report/render.h"
#include "common/spreadsheet/error.h"
#include "data/connection.h"
#include "finance/documentscreen.h"
#include "finance/core/receivablesmaintenance.h"
#include "finance/receivablesreports.h"

using namespace Receivables;

namespace {

using namespace DocumentScreen;

const QString kInsertFailed = QStringLiteral("Erro ao Inserir Registro!");
const QString kUpdateFailed = QStringLiteral("Erro ao Atualizar Registro!");

}  // namespace

TFrmReceber::TFrmReceber(QWidget *parent) : DocumentDialog(parent) {
  setObjectName(QStringLiteral("TFrmReceber"));
  setWindowTitle(QStringLiteral("Contas a Receber"));
  build();
  declareChecks();
  setMode(Mode::Browse);
  resize(1180, 640);
}

void TFrmReceber::build() {
  buildPages(QStringLiteral("Lançamento"));
  fitDates();
  const QFontMetrics metrics(font());
  // Each amount field is made wide enough for the sample text "000.000.000,00" in the dialog font,
  // plus a 12 pixel margin.
  for (QLineEdit *e : std::initializer_list<QLineEdit *>{edvalor_, edliquido_, edvalorpago_, edvlrdoc_})
    e->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("000.000.000,00")) + 12);

  wireCommands();
  onClick(btrecibo_, [this] { btreciboClick(); });
  // The bulk deletions of the listed documents and the links of documents to their sales.
  for (const QString &caption : {ReceivablesMaintenance::kOrphans, ReceivablesMaintenance::kConsulted,
                                 ReceivablesMaintenance::kZeroed, ReceivablesMaintenance::kPaidInstallments})
    grid_->addMenuCommand(caption, [this, caption] { runMaintenance(caption); });
  for (const QString &caption :
       {ReceivablesMaintenance::kLinkAll, ReceivablesMaintenance::kLinkRow, ReceivablesMaintenance::kLinkProposal})
    grid_->addMenuCommand(caption, [this, caption] { runLink(caption); });
}

void TFrmReceber::runLink(const QString &command) {
  using namespace ReceivablesMaintenance;
  int linked = 0;
  QString error;
  bool ok = false;
  if (command == kLinkAll) {
    ok = linkAll(programDatabase(), filter(), &linked, &error);
  } else {
    // The other two work on the listed document under the cursor.
    if (dataset_->row() < 0) return;
    const int cliente = dataset_->value(QStringLiteral("cliente")).toInt();
    const QString doc = dataset_->value(QStringLiteral("doc")).toString();
    // byProposal is true when the Proposta filter has text. linkRow receives it as a flag, and
    // kLinkProposal does nothing without it.
    const bool byProposal = !eddoc_->text().trimmed().isEmpty();
    if (command == kLinkRow) {
      ok = linkRow(programDatabase(), cliente, doc, edapolice_->text(), byProposal, &linked, &error);
    } else {
      if (!byProposal) return;
      const std::optional<QString> typed = Messages::prompt(kLinkProposal, QStringLiteral("Digite o Código da Produção"));
      if (!typed) return;
      bool number = false;
      const int producao = typed->trimmed().toInt(&number);
      // Anything that is not a positive whole number, such as "abc" or "0", ends with
      // kSaleNotFound before the database is touched.
      if (!number || producao <= 0) {
        Messages::error(kSaleNotFound);
        return;
      }
      ok = linkToSale(programDatabase(), cliente, doc, producao, &linked, &error);
    }
  }
  if (!ok) {
    Messages::error(error);
    return;
  }
  Messages::information(linkSummary(linked), command);
  // The listing is rerun only when a consultation already exists, so no listing is opened unasked.
  if (consulted_) btconsultarClick();
}

void TFrmReceber::runMaintenance(const QString &command) {
  using namespace ReceivablesMaintenance;
  Outcome outcome;
  QString error;
  bool ok = false;
  if (command == kConsulted) {
    // Only a consultation on screen says which documents are meant.
    if (!consulted_ || dataset_->isEmpty()) return;
    if (!Messages::confirm(QStringLiteral("Deseja excluir os registros?"))) return;
    ok = deleteConsulted(programDatabase(), *consulted_, &outcome, &error);
  } else if (command == kZeroed) {
    if (!Messages::confirm(QStringLiteral("Confirma Operação?"), kZeroed)) return;
    // Zeroed documents are taken from the last consultation when there is one, and otherwise from
    // the filters as they stand now.
    ok = deleteZeroed(programDatabase(), consulted_.value_or(filter()), &outcome, &error);
  } else if (command == kOrphans) {
    if (!Messages::confirm(QStringLiteral("Confirma Operação?"), kOrphans)) return;
    ok = deleteOrphans(programDatabase(), &outcome, &error);
  } else {
    // The remaining caption, kPaidInstallments, deletes without asking for confirmation and uses
    // the current filters even when a consultation exists.
    ok = deletePaidCopies(programDatabase(), filter(), &outcome, &error);
  }
  if (!ok) {
    Messages::error(error);
    return;
  }
  Messages::information(summary(outcome), command);
  if (consulted_) btconsultarClick();
}

QWidget *TFrmReceber::buildEntryTab() {
  QVBoxLayout *layout = newTab(QStringLiteral("TabLancamento"));
  QWidget *tab = layout->parentWidget();

  FormGrid form = documentForm(tab);
  QWidget *doc = p_documento_;
  edcliente_ = codeField(form, doc, QStringLiteral("Seguradora"), QStringLiteral("edcliente"),
                         QStringLiteral("F10 consultar"), QStringLiteral("lbcliente"), &lbcliente_, 2);
  EdDocumento_ = form.add(QStringLiteral("Proposta"), Fields::upper(doc, QStringLiteral("EdDocumento"), 20));
  ednf_ = form.add(QStringLiteral("Apólice"), Fields::upper(doc, QStringLiteral("ednf"), 20));
  meemissao_ = form.add(QStringLiteral("Emissão"), Fields::date(doc, QStringLiteral("meemissao"), true));
  mevencto_ = form.add(QStringLiteral("Vencimento"), Fields::date(doc, QStringLiteral("mevencto")));
  edvalor_ = form.add(QStringLiteral("Valor R$"), Fields::amount(doc, QStringLiteral("edvalor")));
  edliquido_ = form.add(QStringLiteral("Liquido R$"), Fields::amount(doc, QStringLiteral("edliquido")));
  layout->addWidget(doc);

  auto *sale = new QWidget(tab);
  FormGrid info(sale, 3);
  lbsegurado_ = info.add(QStringLiteral("Segurado"), valueLabel(sale, QStringLiteral("lbsegurado")));
  lbvendedor_ = info.add(QStringLiteral("Vendedor(a)"), valueLabel(sale, QStringLiteral("lbvendedor")));
  lbrepasse_ = info.add(QStringLiteral("Repasse"), valueLabel(sale, QStringLiteral("lbrepasse")));
  lbadm_ = info.add(QStringLiteral("Adm"), valueLabel(sale, QStringLiteral("lbadm")));
  // Parcela and Doc. Origem each take a whole row, because showDocument fills them with a prefix
  // followed by the value.
  lbparcela_ = valueLabel(sale, QStringLiteral("lbparcela"));
  info.addWide(lbparcela_);
  lbdocorigem_ = valueLabel(sale, QStringLiteral("lbdocorigem"));
  info.addWide(lbdocorigem_);
  lbcod_ = valueLabel(sale, QStringLiteral("lbcod"));
  // lbcod_ stays hidden; showDocument writes the document code into it and clearDocument empties
  // it.
  lbcod_->hide();
  layout->addWidget(sale);

  FormGrid pay = settlementForm(tab);
  QWidget *settle = p_baixa_;
  edvalorpago_ = pay.add(QStringLiteral("Valor Pagto R$"), Fields::amount(settle, QStringLiteral("edvalorpago")));
  eddocorigem_ = pay.add(QStringLiteral("Fatura"), Fields::upper(settle, QStringLiteral("eddocorigem"), 10));
  layout->addWidget(settle);
  layout->addStretch(1);

  createNavigationButtons(tab);
  btalterar_ = Fields::button(tab, QStringLiteral("Alterar"), QStringLiteral("btalterar"));
  btgravar_ = Fields::button(tab, QStringLiteral("Gravar"), QStringLiteral("btgravar"));
  btexcluir_ = Fields::button(tab, QStringLiteral("Excluir Doc."), QStringLiteral("btexcluir"));
  btrecibo_ = Fields::button(tab, QStringLiteral("Recibo"), QStringLiteral("btrecibo"));
  createSettlementButtons(tab);
  addButtonRow(layout, {btprimeiro_, btanterior_, btproximo_, btultimo_, btnovo_, btalterar_, btgravar_, btexcluir_,
                        btrecibo_, btbaixar_, btconfirmar_, btsair_});
  return tab;
}

QWidget *TFrmReceber::buildConsultationTab() {
  QVBoxLayout *layout = newTab(QStringLiteral("TabConsulta"));
  QWidget *tab = layout->parentWidget();

  QHBoxLayout *row = modeRow(tab);
  QWidget *modes = row->parentWidget();
  row->addSpacing(20);
  chquebrar_ = new QCheckBox(QStringLiteral("Quebrar/Seguradora"), modes);
  chquebrar_->setObjectName(QStringLiteral("chquebrar"));
  chagrupar_ = new QCheckBox(QStringLiteral("Agrupar/Seguradora"), modes);
  chagrupar_->setObjectName(QStringLiteral("chagrupar"));
  chExcel_ = new QCheckBox(QStringLiteral("Excel"), modes);
  chExcel_->setObjectName(QStringLiteral("chExcel"));
  ch180dias_ = new QCheckBox(QStringLiteral("Vencidas a 180 dias"), modes);
  ch180dias_->setObjectName(QStringLiteral("ch180dias"));
  for (QCheckBox *c : {chquebrar_, chagrupar_, chExcel_, ch180dias_}) row->addWidget(c);
  row->addStretch(1);
  layout->addWidget(modes);

  auto *filters = new QWidget(tab);
  FormGrid form(filters, 4);
  cbtipoI_ = form.add(QStringLiteral("Tipo do Documento"),
                      Fields::combo(filters, QStringLiteral("cbtipoI"),
                                    {QStringLiteral("CC - CARTÃO DE CRÉDITO"), QStringLiteral("CP - CHEQUE PRÉ-DATADO"),
                                     QStringLiteral("DP - DUPLICATA"), QStringLiteral("EM - EMPENHO"),
                                     QStringLiteral("NF - NOTA FISCAL"), QStringLiteral("NP - NOTA PROMISSÓRIA"),
                                     QStringLiteral("OU - OUTRO")}));
  // With no item chosen, currentText is empty, so filter() sends an empty tipo until the user
  // picks one.
  cbtipoI_->setCurrentIndex(-1);
  addPeriods(form, filters, true);
  edclienteI_ = codeField(form, filters, QStringLiteral("Seguradora"), QStringLiteral("edclienteI"),
                          QStringLiteral("F10 consultar"), QStringLiteral("lbclienteI"), &lbclienteI_);
  cbadministradora_ =
      form.add(QStringLiteral("Administradora"), Fields::query(filters, QStringLiteral("cbadministradora")));
  cbdocorigem_ =
      form.add(QStringLiteral("Documento de Origem"), Fields::combo(filters, QStringLiteral("cbdocorigem"), {}, true));
  eddoc_ = form.add(QStringLiteral("Proposta"), Fields::upper(filters, QStringLiteral("eddoc"), 20));
  edapolice_ = form.add(QStringLiteral("Apólice"), Fields::upper(filters, QStringLiteral("edapolice"), 20));
  edparc_ = Fields::upper(filters, QStringLiteral("edparc"), 3);
  edparcII_ = Fields::upper(filters, QStringLiteral("edparcII"), 3);
  auto *parcels = new QWidget(filters);
  auto *parcelRow = new QHBoxLayout(parcels);
  parcelRow->setContentsMargins(0, 0, 0, 0);
  rbmaior_ = new QRadioButton(QStringLiteral(">"), parcels);
  rbmaior_->setObjectName(QStringLiteral("rbmaior"));
  rbmenor_ = new QRadioButton(QStringLiteral("<"), parcels);
  rbmenor_->setObjectName(QStringLiteral("rbmenor"));
  for (QWidget *w : std::initializer_list<QWidget *>{edparc_, rbmaior_, rbmenor_, edparcII_}) parcelRow->addWidget(w);
  form.add(QStringLiteral("Parcela"), parcels);
  edfatura_ = form.add(QStringLiteral("Fatura"), Fields::upper(filters, QStringLiteral("edfatura"), 15));
  edfatura_->setToolTip(QStringLiteral("Pressione F12 pra Vincular Nota Fiscal a Fatura"));
  edvlrdoc_ = form.add(QStringLiteral("Vlr. Documento"), Fields::upper(filters, QStringLiteral("edvlrdoc"), 15));
  layout->addWidget(filters);

  addTotalsAndGrid(tab, layout);
  grid_->setColumns({{QStringLiteral("nome"), QStringLiteral("Seguradora"), GridColumn::Format::Text, 160},
                     {QStringLiteral("doc"), QStringLiteral("Proposta")},
                     {QStringLiteral("nf"), QStringLiteral("Apólice")},
                     {QStringLiteral("producao"), QStringLiteral("Produção")},
                     {QStringLiteral("emissao"), QStringLiteral("Emissão"), GridColumn::Format::Date},
                     {QStringLiteral("valor"), QStringLiteral("Valor"), GridColumn::Format::Amount},
                     {QStringLiteral("vencto"), QStringLiteral("Vencto"), GridColumn::Format::Date},
                     {QStringLiteral("pgto"), QStringLiteral("Pagamento"), GridColumn::Format::Date},
                     {QStringLiteral("valorpago"), QStringLiteral("Vlr Pago"), GridColumn::Format::Amount}});
  // Each row is coloured from its payment and due dates through rowState; any other value that
  // rowState returns falls through to black.
  grid_->setRowColour([](const QSqlRecord &r) {
    switch (rowState(r.value(QStringLiteral("pgto")), r.value(QStringLiteral("vencto")))) {
      case RowState::Overdue:
        return QColor(Qt::red);
      case RowState::Upcoming:
        return QColor(128, 0, 0);
      case RowState::Settled:
        return QColor(Qt::blue);
    }
    return QColor(Qt::black);
  });
  grid_->setToolTip(QStringLiteral("Dê um duplo clique para passar para Manutenção ou pressione ENTER"));
  grid_->setMinimumHeight(140);
  layout->addWidget(grid_, 1);

  auto *legend = new QHBoxLayout;
  auto legendLabel = [&](const QString &text, const QString &colour) {
    auto *l = new QLabel(text, tab);
    l->setStyleSheet(QStringLiteral("color: %1").arg(colour));
    legend->addWidget(l);
  };
  legendLabel(QStringLiteral("Títulos Vencidos"), QStringLiteral("red"));
  legendLabel(QStringLiteral("Títulos Pagos"), QStringLiteral("blue"));
  legendLabel(QStringLiteral("Títulos à Vencer"), QStringLiteral("black"));
  legendLabel(QStringLiteral("Boletos Gerados"), QStringLiteral("maroon"));
  legend->addStretch(1);
  auto *hint = new QLabel(QStringLiteral("Dê um duplo clique para passar para Manutenção ou pressione ENTER"), tab);
  legend->addWidget(hint);
  layout->addLayout(legend);

  progress_ = new QProgressBar(tab);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setValue(0);
  addConsultationButtons(layout, progress_);
  return tab;
}

void TFrmReceber::declareChecks() {
  behaviour_->onExit(edcliente_, [this] { return edclienteExit(); });
  behaviour_->onExit(EdDocumento_, [this] { return EdDocumentoExit(); });
  behaviour_->onExit(mevencto_, [this] { return mevenctoExit(); });
  behaviour_->onExit(edvalor_, [this] { return edvalorExit(); });
  // The net amount is only reformatted on exit and is never refused.
  behaviour_->onExit(edliquido_, [this] {
    edliquido_->formatText();
    return true;
  });
  // An account name that is not registered is cleared as well as refused.
  behaviour_->onExit(cbconta_, [this] { return DocumentScreen::accountExit(cbconta_); });
  behaviour_->onExit(edplanoconta_, [this] { return edplanocontaExit(); });
  behaviour_->onExit(mepagto_, [this] { return mepagtoExit(); });
  behaviour_->onExit(edvalorpago_, [this] {
    edvalorpago_->formatText();
    return true;
  });
  behaviour_->onExit(edclienteI_, [this] { return edclienteIExit(); });
  behaviour_->onExit(MeDataFinal_, [this] { return DocumentScreen::periodExit(MeDataInicial_, MeDataFinal_); });
  behaviour_->onExit(medtfinal_, [this] { return DocumentScreen::periodExit(medtinicial_, medtfinal_); });
  // Once the period is accepted, leaving its final date refills the origin document list; a
  // refused period leaves the list as it was.
  behaviour_->onExit(mefinal_, [this] {
    if (!DocumentScreen::periodExit(meinicial_, mefinal_)) return false;
    fillOriginDocuments();
    return true;
  });
  // Each look-up names the screen to open and the column handed back, e.g. the chart screen
  // returns codigo into edplanoconta_.
  behaviour_->addLookup(edcliente_, QStringLiteral("TFrmClientes"), QStringLiteral("codigo"));
  behaviour_->addLookup(edclienteI_, QStringLiteral("TFrmClientes"), QStringLiteral("codigo"));
  behaviour_->addLookup(edplanoconta_, QStringLiteral("TFrmPlanoContasCons"), QStringLiteral("codigo"));
  // Enter in the administrator and origin document combos runs the same handler as a double click
  // on the grid.
  behaviour_->addKey(
      QKeyCombination(Qt::Key_Return), [this] { DBGrid1DblClick(); }, cbadministradora_);
  behaviour_->addKey(
      QKeyCombination(Qt::Key_Return), [this] { DBGrid1DblClick(); }, cbdocorigem_);
}

void TFrmReceber::FormShow() {
  // The Quiet guard lives until the method returns, so it covers every reset step below.
  ScreenBehaviour::Quiet quiet(*behaviour_);
  QString error;
  // A failed opening clean-up is reported, but the screen still opens.
  if (!openingCleanUp(programDatabase(), &error)) Messages::error(error);
  totals_.clear();
  dataset_->close();
  setMode(Mode::Browse);
  // Because of the short circuit, the administrator list is loaded only if the account list
  // loaded, and the one error that occurred is shown.
  if (!cbconta_->load(QStringLiteral("select conta, descricao from contascorrente order by descricao"), {}, &error) ||
      !cbadministradora_->load(QStringLiteral("select codigo, nome from adma where ativo = 'S' order by nome"), {},
                               &error))
    Messages::error(error);
  // Both combos start with no text, even though they have just been filled.
  cbconta_->clearText();
  cbadministradora_->clearText();
  pages_->setCurrentIndex(0);
}

void TFrmReceber::setMode(Mode mode) {
  mode_ = mode;
  // The first flag is true in New and Change, the second only in Settle; Browse passes false for
  // both.
  enableFor(mode == Mode::New || mode == Mode::Change, mode == Mode::Settle, btrecibo_);
}

// ---- showing ----

void TFrmReceber::showDocument(int cod) {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  Document d;
  // When the load fails, the method returns before shown_ or any field changes.
  if (!loaded([&](QString *error) { return load(programDatabase(), cod, &d, error); })) return;
  // shown_ keeps the stored record, so the settlement and the receipt use its values, e.g.
  // shown_.liquido, rather than what has been typed since.
  shown_ = d;
  lbcod_->setText(QString::number(d.cod));
  edcliente_->setText(QString::number(d.cliente));
  lbcliente_->setText(d.clienteNome);
  EdDocumento_->setText(d.doc);
  ednf_->setText(d.nf);
  meemissao_->setDate(d.emissao);
  mevencto_->setDate(d.vencto);
  auto amount = [](AmountEdit *e, const QVariant &v) {
    // A null stored amount empties the field instead of showing zero.
    if (v.isNull())
      e->clear();
    else
      e->setValue(Money::fromStored(v));
  };
  amount(edvalor_, d.valor);
  amount(edliquido_, d.liquido);
  showSettlement(d.conta, d.planoconta, d.pgto);
  amount(edvalorpago_, d.valorpago);
  eddocorigem_->setText(d.docorigem);
  // The parcel label appears only for parcel 1 or above, padded to two digits: parc 3 shows
  // "Parcela Nº: 03", while 0 or a non-number leaves the label empty.
  lbparcela_->setText(
      d.parc.toInt() >= 1 ? QStringLiteral("Parcela Nº: %1").arg(d.parc.toInt(), 2, 10, QLatin1Char('0')) : QString());
  lbdocorigem_->setText(QStringLiteral("Doc. Origem: ") + d.docorigem);
  SaleInfo info;
  QString error;
  // Sale details are looked up from the document's producao. On error the message is shown and the
  // labels are still set from info.
  if (!saleInfo(programDatabase(), d.producao, &info, &error)) Messages::error(error);
  lbsegurado_->setText(info.segurado);
  lbvendedor_->setText(info.vendedor);
  lbrepasse_->setText(info.repasse);
  lbadm_->setText(info.adm);
}

void TFrmReceber::clearDocument() {
  ScreenBehaviour::Quiet quiet(*behaviour_);
  shown_ = Document{};
  for (QLineEdit *e :
       std::initializer_list<QLineEdit *>{edcliente_, EdDocumento_, ednf_, meemissao_, mevencto_, edvalor_, edliquido_})
    e->clear();
  for (QLabel *l : {lbcliente_, lbcod_, lbsegurado_, lbvendedor_, lbrepasse_, lbadm_, lbparcela_, lbdocorigem_})
    l->clear();
  clearSettlementFields();
}


// ---- new, change, save, delete ----

void TFrmReceber::btnovoClick() {
  setMode(Mode::New);
  // The document's fields keep what is shown, so that similar documents are typed quickly.
  clearSettlementFields();
  behaviour_->focusWithoutExit(edcliente_);
}

void TFrmReceber::btalterarClick() {
  setMode(Mode::Change);
  behaviour_->focusWithoutExit(edcliente_);
}

void TFrmReceber::btgravarClick() {
  // Only the due date and the amount are required here; an empty net amount is saved as no value.
  if (mevencto_->isBlank() || edvalor_->text().trimmed().isEmpty()) {
    Messages::error(QStringLiteral("Preenchimento do Vencimento e Valor Obrigatório"));
    behaviour_->focusWithoutExit(edcliente_);
    return;
  }
  const std::optional<Money> valor = edvalor_->checkedValue();
  // An amount that checkedValue rejects ends the save with no further message from this method.
  if (!valor) return;
  std::optional<Money> liquido;
  if (!edliquido_->text().trimmed().isEmpty()) {
    liquido = edliquido_->checkedValue();
    if (!liquido) return;
  }
  DocumentFields f{.cliente = edcliente_->text().toInt(),
                   .doc = EdDocumento_->text().trimmed(),
                   .nf = ednf_->text().trimmed(),
                   .emissao = meemissao_->date(),
                   .vencto = mevencto_->date(),
                   .valor = valor,
                   .liquido = liquido};
  QString error;
  if (mode_ == Mode::New) {
    // A new document asks for its parcel number and offers 1. A cancelled, empty or non-numeric
    // answer leaves f.parc as DocumentFields sets it.
    const std::optional<QString> parc =
        Messages::prompt(QStringLiteral("Digite N. da Parcela"), QStringLiteral("N. da Parcela"), QStringLiteral("1"));
    if (parc && !parc->trimmed().isEmpty()) {
      bool ok = false;
      const int n = parc->trimmed().toInt(&ok);
      if (ok) f.parc = n;
    }
    int cod = 0;
    // A failed insert empties the form and returns to Browse, so the typed values are lost.
    if (!insert(programDatabase(), f, &cod, &error)) {
      Messages::error(kInsertFailed + u'\n' + error);
      clearDocument();
      setMode(Mode::Browse);
      return;
    }
    showDocument(cod);
  } else {
    // A failed update reloads the stored document, which discards the edits.
    if (!Receivables::update(programDatabase(), shownCod(), f, &error)) {
      Messages::error(kUpdateFailed + u'\n' + error);
      setMode(Mode::Browse);
      showDocument(shownCod());
      return;
    }
    showDocument(shownCod());
  }
  setMode(Mode::Browse);
  // An open listing is rerun and its cursor moved to the saved document, found by cod.
  if (dataset_->isOpen()) {
    btconsultarClick();
    dataset_->locate(QStringLiteral("cod"), shownCod());
  }
  btnovo_->setFocus();
}

void TFrmReceber::btsairClick() {
  // Sair first leaves the current mode: New or Change discards the form and Settle ends the
  // settlement. The dialog closes only from Browse.
  if (mode_ == Mode::New || mode_ == Mode::Change) {
    clearDocument();
    setMode(Mode::Browse);
    return;
  }
  if (mode_ == Mode::Settle) {
    endSettlement();
    return;
  }
  reject();
}

void TFrmReceber::btexcluirClick() {
  if (!documentChosen(edcliente_, QStringLiteral("Selecione um Documento"))) return;
  if (!Messages::confirm(QStringLiteral("Deseja excluir o registro?"))) return;
  if (!removeShown([](int cod, const QString &reason, QString *error) {
        return remove(programDatabase(), cod, reason, error);
      }))
    return;
  clearDocument();
  // Unlike the link and maintenance commands, a deletion reruns the consultation with the current
  // filters whether or not one was open.
  btconsultarClick();
}

// ---- receipt ----

void TFrmReceber::btreciboClick() {
  // Nothing happens when no document is shown or when the receipt screen is not registered.
  if (shownCod() == 0 || !Screens::has(QStringLiteral("TFrmRecibo"))) return;
  QDialog *receipt = Screens::create(QStringLiteral("TFrmRecibo"), this);
  // The receipt is prefilled through a dynamic property that holds receiptFor(shown_) as a map,
  // set before the screen opens.
  receipt->setProperty("receiptPrefill", receiptFor(shown_).toMap());
  Screens::open(receipt);
}

// ---- settlement ----

void TFrmReceber::btbaixarClick() {
  // A settlement needs a shown document with Proposta, due date and net amount filled; otherwise
  // the click is ignored.
  if (EdDocumento_->text().trimmed().isEmpty() || mevencto_->isBlank() || edliquido_->text().trimmed().isEmpty() ||
      shownCod() == 0)
    return;
  // On a document that is already settled, the same button cancels the settlement instead.
  if (shown_.isSettled()) {
    cancelSettlement();
    return;
  }
  clearSettlementFields();
  setMode(Mode::Settle);
  // The settlement starts from the stored net amount, not the typed one.
  startSettlement(Money::fromStored(shown_.liquido));
}

bool TFrmReceber::mepagtoExit() {
  const QDate d = mepagto_->date();
  // An empty date or today's date passes; any other date needs full financeiro rights.
  if (!d.isValid() || d == QDate::currentDate()) return true;
  if (Rights::level(QStringLiteral("financeiro")) != kFullAccess) {
    Messages::error(kOtherDate);
    return false;
  }
  // When a user with full rights chooses another date, the paid amount is reset to the stored net
  // amount.
  edvalorpago_->setValue(Money::fromStored(shown_.liquido));
  return true;
}

void TFrmReceber::endSettlement() {
  setMode(Mode::Browse);
  btbaixar_->setFocus();
}

void TFrmReceber::btconfirmarClick() {
  const std::optional<Money> paid = typedAmount(edvalorpago_);
  // An incomplete settlement is abandoned: its fields are cleared and the mode returns to Browse.
  if (!settlementComplete(paid)) {
    Messages::error(kIncomplete);
    clearSettlementFields();
    endSettlement();
    return;
  }
  // Declining also ends the settlement and, when a listing is open, reruns it and moves the cursor
  // to the document by its Proposta.
  if (!Messages::confirm(QStringLiteral("Confirma Baixa?"))) {
    clearSettlementFields();
    endSettlement();
    if (dataset_->isOpen()) {
      btconsultarClick();
      dataset_->locate(QStringLiteral("doc"), EdDocumento_->text());
    }
    return;
  }
  Settlement s{.cod = shownCod(),
               .conta = cbconta_->code().toString(),
               .planoconta = edplanoconta_->text().trimmed(),
               .pgto = mepagto_->date(),
               .valorpago = *paid,
               .docorigem = eddocorigem_->text().trimmed(),
               .level = Rights::level(QStringLiteral("financeiro"))};
  // Asked before anything is written, so that the settlement and its remainder are one command.
  s.remainder = askRemainder(remainderOf(Money::fromStored(shown_.liquido), *paid));
  Settled settled;
  QString error;
  const int cod = shownCod();
  if (!settle(programDatabase(), s, &settled, &error)) {
    Messages::error(error);
    clearSettlementFields();
    endSettlement();
    showDocument(cod);
    return;
  }
  endSettlement();
  showDocument(cod);
  // When settle split off a remainder document, the listing is positioned on that remainder's
  // Proposta; otherwise it goes to the settled document.
  const QString docShown = settled.remainderDoc.isEmpty() ? EdDocumento_->text() : settled.remainderDoc;
  // This overwrites the Proposta that showDocument just loaded, so the field then shows the
  // remainder's doc rather than that of the loaded document.
  if (!settled.remainderDoc.isEmpty()) EdDocumento_->setText(settled.remainderDoc);
  // The consultation runs here whether or not one was open before.
  btconsultarClick();
  dataset_->locate(QStringLiteral("doc"), docShown);
}

void TFrmReceber::cancelSettlement() {
  const QString title = kSettledTitle;
  // Cancelling needs full financeiro rights; without them nothing changes.
  if (Rights::level(QStringLiteral("financeiro")) != kFullAccess) {
    Messages::error(kNoCancelRight, title);
    return;
  }
  const std::optional<QString> reason = cancellationReason(title);
  if (!reason) return;
  QString error;
  // The document is reloaded whether or not the cancel succeeded, so the screen shows what is
  // stored.
  if (!cancel(programDatabase(), shownCod(), *reason, Rights::level(QStringLiteral("financeiro")), &error))
    Messages::error(error, title);
  showDocument(shownCod());
  clearSettlementFields();
}

// ---- field checks ----

bool TFrmReceber::edclienteExit() {
  return showName(QStringLiteral("select nome from clientes where codigo = ?"), edcliente_->text().toInt(), lbcliente_,
                  QStringLiteral("Cliente não Localizado"));
}

bool TFrmReceber::EdDocumentoExit() {
  // Duplicates are checked only when creating a document, and a failed query also refuses the
  // exit.
  if (mode_ != Mode::New) return true;
  bool found = false;
  QString error;
  if (!exists(programDatabase(), edcliente_->text().toInt(), EdDocumento_->text().trimmed(), &found, &error)) {
    Messages::error(error);
    return false;
  }
  if (!found) return true;
  Messages::plain(QStringLiteral("Documento já Lançado"));
  // Selecting the text lets the user type straight over the duplicate Proposta.
  EdDocumento_->selectAll();
  return false;
}

bool TFrmReceber::mevenctoExit() {
  // Only a due date strictly before the emission date is refused; equal dates pass, and so does a
  // missing date.
  if (mevencto_->date().isValid() && meemissao_->date().isValid() && mevencto_->date() < meemissao_->date()) {
    Messages::warning(QStringLiteral("Data de Vencimento inferior à Data de Emissão!!"));
    return false;
  }
  return true;
}

bool TFrmReceber::edvalorExit() {
  edvalor_->formatText();
  // An empty amount passes. A valid amount is copied into the net amount, so typing 1.500,00 also
  // sets Liquido to 1.500,00 and overwrites any net typed earlier.
  if (edvalor_->text().trimmed().isEmpty()) return true;
  const std::optional<Money> v = edvalor_->checkedValue();
  if (!v) return false;
  edliquido_->setValue(*v);
  return true;
}

bool TFrmReceber::edplanocontaExit() {
  return showName(QStringLiteral("select descricao from planocontas where codigo = ?"), edplanoconta_->text().trimmed(),
                  lbplanoconta_, QStringLiteral("Plano de Conta não Localizado"));
}

bool TFrmReceber::edclienteIExit() {
  if (edclienteI_->text().trimmed().isEmpty()) {
    lbclienteI_->clear();
    return true;
  }
  // The filter label shows the insurer's fantasia, whereas the entry tab shows nome.
  return showName(QStringLiteral("select fantasia from clientes where codigo = ?"), edclienteI_->text().toInt(),
                  lbclienteI_, QStringLiteral("Seguradora não Localizada"));
}

void TFrmReceber::fillOriginDocuments() {
  cbdocorigem_->clear();
  // The list stays empty until both period dates are valid.
  if (!meinicial_->date().isValid() || !mefinal_->date().isValid()) return;
  // An empty insurer filter is passed as a null QVariant rather than 0.
  const QVariant cliente = edclienteI_->text().trimmed().isEmpty() ? QVariant() : QVariant(edclienteI_->text().toInt());
  const Statement s = originDocuments(meinicial_->date(), mefinal_->date(), cliente, cbadministradora_->code());
  QString error;
  const QStringList found = [&] {
    QSqlQuery q;
    QStringList out;
    if (!execBound(q, s.sql, s.values, &error)) return out;
    while (q.next()) out << q.value(0).toString();
    return out;
  }();
  // A failed query shows its error and leaves the combo empty, because the lambda returns only
  // what it collected.
  if (!error.isEmpty()) Messages::error(error);
  cbdocorigem_->addItems(found);
  // The selection is cleared, so filter() reads an empty docorigem until the user picks an entry.
  cbdocorigem_->setCurrentIndex(-1);
}

// ---- consultation ----

Filter TFrmReceber::filter() const {
  Filter f;
  readConsultation(f);
  // The type is the two-letter code of the entry, so "DP - DUPLICATA" gives "DP"; with no
  // selection the type is empty.
  f.tipo = cbtipoI_->currentText().left(2).trimmed();
  if (!edclienteI_->text().trimmed().isEmpty()) f.cliente = edclienteI_->text().toInt();
  f.adma = cbadministradora_->code();
  f.docorigem = cbdocorigem_->currentText().trimmed();
  // Apólice is taken untrimmed, unlike the other text filters here.
  f.nf = edapolice_->text();
  f.byInsurer = chquebrar_->isChecked();
  return f;
}

void TFrmReceber::btconsultarClick() {
  const Filter f = filter();
  // consulted_ is set before the listing opens, so the maintenance commands, links and reports
  // reuse exactly this filter.
  consulted_ = f;
  totals_.clear();
  // The rows first, a page at a time, then the total of all of them.
  const Statement s = listing(f);
  dataset_->setPagedStatement(s.sql, s.values, listingKeys(f), listingKeyColumns(f));
  // With Quebrar/Seguradora ticked, the pages are also split into insurer groups.
  if (f.byInsurer) {
    const Statement groups = insurerGroups(f);
    dataset_->setPageGroups(groups.sql, groups.values, kGroupMember);
  }
  openListing(f.mode, [&f](Money *sum, QString *error) { return totalOf(programDatabase(), f, sum, error); });
}

// ---- printed listing ----

void TFrmReceber::btrelatorioClick() {
  // Reports use the consulted filter when there is one, so edits made to the filters afterwards do
  // not change the report.
  const Filter f = consulted_.value_or(filter());
  // The ticks choose the output: the totals per insurer first, then the spreadsheet, else the listing.
  if (chagrupar_->isChecked()) {
    previewReport(ReceivablesReports::insurerTotalsReport(), ReceivablesReports::valuesOf(f), this);
    return;
  }
  if (chExcel_->isChecked()) {
    QString message, error;
    try {
      if (!ReceivablesReports::exportSpreadsheet(f, &message, &error)) {
        Messages::error(error);
        return;
      }
    } catch (const Spreadsheet::Error &e) {
      Messages::information(e.message());
      return;
    }
    Messages::information(message);
    return;
  }
  const Report::Declaration &declared =
      chquebrar_->isChecked() ? ReceivablesReports::byInsurerReport() : ReceivablesReports::listingReport();
  previewReport(declared, ReceivablesReports::valuesOf(f), this);
}
