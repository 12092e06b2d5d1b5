/*
 * Screen for the auto-insurance clients. The first tab edits a row of seguros_clientes; below it
 * sit the client's insured vehicles and a dossier list of the client's document files. A second
 * tab searches vehicles across all clients. RecordScreen drives the client record through
 * showFields, clearFields and writeRecord. Vehicles have their own mode (None, Insert, Change):
 * New or Alter enable the vehicle fields, Confirm writes through ClientesAuto and returns to None,
 * a click on a listed vehicle fills the fields, and a double click deletes it. selectedApolice_
 * carries the clicked row's policy to a Change.
 */
#include "production/frmclientesauto.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QUrl>

#include "app/config.h"
#include "app/record/amountedit.h"
#include "app/record/combos.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "data/likepattern.h"
#include "app/record/maskededit.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/report/render.h"
#include "common/report/report.h"
#include "common/report/source.h"
#include "common/routines.h"
#include "production/clientcard.h"
#include "production/core/clientesauto.h"

namespace {

// The columns of a vehicle in both vehicle lists.
QList<GridColumn> vehicleColumns() {
  // Both vehicle grids use these columns; the search grid puts the insured's name in front of
  // them.
  return {{QStringLiteral("apolice"), QStringLiteral("Apólice")},
          {QStringLiteral("placa"), QStringLiteral("Placa")},
          {QStringLiteral("modelo"), QStringLiteral("Modelo")},
          {QStringLiteral("franquia"), QStringLiteral("Franquia"), GridColumn::Format::Amount},
          {QStringLiteral("apelido"), QStringLiteral("Vendedor")},
          {QStringLiteral("nomeseguradora"), QStringLiteral("Seguradora")},
          {QStringLiteral("termino"), QStringLiteral("Término"), GridColumn::Format::Date}};
}

}  // namespace

// The two datasets are children of the screen. The build order matters: buildVehicles reaches into
// the record page that buildClient's fields panel sits in, and declareRecord binds widgets that
// the three build methods create.
TFrmClientesAuto::TFrmClientesAuto(QWidget *parent)
    : RecordScreen(parent, Family::Tabbed, QStringLiteral("Clientes Seguros Auto"),
                   ButtonBar::Buttons(ButtonBar::kStandard) | ButtonBar::Report),
      vehicles_(new Dataset(this)),
      vehicleSearch_(new Dataset(this)),
      documentsFolder_(
          AppConfig::load().documentsFolder(QStringLiteral("clientes_auto"), QStringLiteral("Clientes Auto"))) {
  setObjectName(QStringLiteral("TFrmClientesAuto"));
  // Tab 0 is the record page supplied by RecordScreen; only its caption is set here.
  pages()->setTabText(0, QStringLiteral("Consulta de Clientes"));
  buildClient();
  buildVehicles();
  buildVehicleSearch();
  declareRecord();
}

void TFrmClientesAuto::buildClient() {
  QWidget *p = fieldsPanel();
  auto *grid = new QGridLayout(p);
  grid->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  // place puts the caption's label at `column` and the field at column + 1, spanning `span`
  // columns on the current row. For example, place("R.G.", edrg_, 2) puts the label in column 2
  // and the field in column 3.
  const auto place = [&](const QString &caption, QWidget *field, int column = 0, int span = 1) {
    grid->addWidget(Fields::label(p, caption, field), row, column);
    grid->addWidget(field, row, column + 1, 1, span);
  };
  // Created in the order Enter walks them.
  mecgc_ = Fields::document(p, QStringLiteral("mecgc"));
  edrg_ = Fields::upper(p, QStringLiteral("edrg"));
  meorgao_ = Fields::upper(p, QStringLiteral("meorgao"));
  medtemissao_ = Fields::date(p, QStringLiteral("medtemissao"));
  EdCodigo_ = Fields::upper(p, QStringLiteral("EdCodigo"));
  ednome_ = Fields::upper(p, QStringLiteral("ednome"));
  EdEndereco_ = Fields::upper(p, QStringLiteral("EdEndereco"));
  EdBairro_ = Fields::upper(p, QStringLiteral("EdBairro"));
  EdCidade_ = Fields::upper(p, QStringLiteral("EdCidade"));
  // Only three states are listed, but the combo has a line edit limited to two characters, so
  // another state code can be typed.
  cbestado_ = Fields::combo(p, QStringLiteral("cbestado"),
                            {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")}, true);
  cbestado_->lineEdit()->setMaxLength(2);
  mecep_ = Fields::masked(p, QStringLiteral("mecep"), QStringLiteral("99.999-999;0;_"));
  mefone1_ = Fields::telephone(p, QStringLiteral("mefone1"));
  mefone2_ = Fields::telephone(p, QStringLiteral("mefone2"));
  mefone3_ = Fields::telephone(p, QStringLiteral("mefone3"));
  medtnasc_ = Fields::date(p, QStringLiteral("medtnasc"));
  Edemail_ = Fields::lower(p, QStringLiteral("Edemail"));
  cbsexo_ = Fields::codes(
      p, QStringLiteral("cbsexo"),
      {{QStringLiteral("M"), QStringLiteral("MASCULINO")}, {QStringLiteral("F"), QStringLiteral("FEMININO")}});
  // The code is the key that saveParty returns and is never written from the field. ClickFocus
  // keeps it out of Tab focus while it can still be clicked.
  EdCodigo_->setReadOnly(true);
  EdCodigo_->setFocusPolicy(Qt::ClickFocus);

  place(QStringLiteral("CPF/CNPJ"), mecgc_);
  place(QStringLiteral("R.G."), edrg_, 2);
  place(QStringLiteral("Órgão Emissor"), meorgao_, 4);
  place(QStringLiteral("Data Emissão"), medtemissao_, 6);
  ++row;
  place(QStringLiteral("Código"), EdCodigo_);
  place(QStringLiteral("Cliente"), ednome_, 2, 5);
  ++row;
  place(QStringLiteral("Endereço"), EdEndereco_, 0, 5);
  place(QStringLiteral("Bairro"), EdBairro_, 6);
  ++row;
  place(QStringLiteral("Cidade"), EdCidade_, 0, 3);
  place(QStringLiteral("Estado"), cbestado_, 4);
  place(QStringLiteral("CEP"), mecep_, 6);
  ++row;
  // The three phone fields share one label and sit side by side across five grid columns.
  grid->addWidget(Fields::label(p, QStringLiteral("Telefones"), mefone1_), row, 0);
  auto *phones = new QHBoxLayout;
  phones->addWidget(mefone1_);
  phones->addWidget(mefone2_);
  phones->addWidget(mefone3_);
  grid->addLayout(phones, row, 1, 1, 5);
  place(QStringLiteral("Data Nasc"), medtnasc_, 6);
  ++row;
  place(QStringLiteral("E-mail"), Edemail_, 0, 3);
  place(QStringLiteral("Sexo"), cbsexo_, 4);
}

// The fields panel gets stretch 0 and a Maximum height policy, and the vehicle group is inserted
// at index 1 with stretch 1. This makes the vehicle list, not the client fields, take the extra
// height of the record page.
void TFrmClientesAuto::buildVehicles() {
  QWidget *record = fieldsPanel()->parentWidget();
  auto *recordLayout = qobject_cast<QVBoxLayout *>(record->layout());
  fieldsPanel()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  recordLayout->setStretchFactor(fieldsPanel(), 0);

  gbveiculos_ = new QGroupBox(QStringLiteral("Veículos Segurados"), record);
  gbveiculos_->setObjectName(QStringLiteral("gbveiculos"));
  auto *box = new QVBoxLayout(gbveiculos_);
  vehicleFields_ = new QWidget(gbveiculos_);
  vehicleFields_->setObjectName(QStringLiteral("P_veiculo"));
  auto *grid = new QGridLayout(vehicleFields_);
  grid->setContentsMargins(0, 0, 0, 0);
  QWidget *p = vehicleFields_;
  // The plate mask makes letters upper case. The plate is read through value(), which the search
  // at edpesquisavExit matches without the dash.
  edapolice_ = Fields::upper(p, QStringLiteral("edapolice"), 15);
  edfranquia_ = Fields::amount(p, QStringLiteral("edfranquia"));
  meinicio_ = Fields::date(p, QStringLiteral("meinicio"));
  metermino_ = Fields::date(p, QStringLiteral("metermino"));
  cbseguradora_ = Fields::query(p, QStringLiteral("cbseguradora"));
  meplaca_ = Fields::masked(p, QStringLiteral("meplaca"), QStringLiteral(">LLL-9999;0;_"));
  edchassi_ = Fields::upper(p, QStringLiteral("edchassi"), 17);
  cbvendedor_ = Fields::query(p, QStringLiteral("cbvendedor"));
  edmodelo_ = Fields::upper(p, QStringLiteral("edmodelo"), 40);
  int row = 0;
  const auto place = [&](const QString &caption, QWidget *field, int column) {
    grid->addWidget(Fields::label(p, caption, field), row, column);
    grid->addWidget(field, row, column + 1);
  };
  place(QStringLiteral("Apólice"), edapolice_, 0);
  place(QStringLiteral("Franquia"), edfranquia_, 2);
  grid->addWidget(Fields::label(p, QStringLiteral("Vigência"), meinicio_), row, 4);
  auto *term = new QHBoxLayout;
  term->addWidget(meinicio_);
  term->addWidget(new QLabel(QStringLiteral("à"), p));
  term->addWidget(metermino_);
  grid->addLayout(term, row, 5);
  place(QStringLiteral("Seguradora"), cbseguradora_, 6);
  ++row;
  place(QStringLiteral("Placa"), meplaca_, 0);
  place(QStringLiteral("Chassi"), edchassi_, 2);
  place(QStringLiteral("Vendedor"), cbvendedor_, 4);
  place(QStringLiteral("Modelo"), edmodelo_, 6);
  box->addWidget(vehicleFields_);

  auto *buttons = new QHBoxLayout;
  btnovoveiculo_ = Fields::button(gbveiculos_, QStringLiteral("&Novo"), QStringLiteral("btnovoveiculo"));
  btalteraveiculo_ = Fields::button(gbveiculos_, QStringLiteral("Alterar"), QStringLiteral("btalteraveiculo"));
  btconfirmar_ = Fields::button(gbveiculos_, QStringLiteral("Confirmar"), QStringLiteral("btconfirmar"));
  buttons->addWidget(btnovoveiculo_);
  buttons->addWidget(btalteraveiculo_);
  buttons->addWidget(btconfirmar_);
  buttons->addStretch();
  box->addLayout(buttons);

  auto *lists = new QHBoxLayout;
  DBGrid2_ = new RecordGrid(gbveiculos_, QStringLiteral("DBGrid2"));
  DBGrid2_->setToolTip(QStringLiteral("Dê um duplo clique para excluir o registro"));
  DBGrid2_->setDataset(vehicles_);
  DBGrid2_->setColumns(vehicleColumns());
  DBGrid2_->setMinimumHeight(90);
  lists->addWidget(DBGrid2_, 3);
  auto *dossier = new QGroupBox(QStringLiteral("Dossiê"), gbveiculos_);
  dossier->setObjectName(QStringLiteral("gbdossie"));
  auto *dossierLayout = new QVBoxLayout(dossier);
  lbdossie_ = new QListWidget(dossier);
  lbdossie_->setObjectName(QStringLiteral("lbdossie"));
  lbdossie_->setToolTip(QStringLiteral("Dê um duplo clique para abrir o documento"));
  lbdossie_->setMinimumHeight(60);
  dossierLayout->addWidget(lbdossie_);
  lists->addWidget(dossier, 1);
  box->addLayout(lists, 1);
  recordLayout->insertWidget(1, gbveiculos_, 1);

  // The vehicle fields and Confirm are usable only in Insert or Change mode; setVehicleMode is the
  // one place that switches them.
  vehicleFields_->setEnabled(false);
  btconfirmar_->setEnabled(false);
  // Each button acts only when the screen behaviour does not refuse the click.
  connect(btnovoveiculo_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btnovoveiculo_)) btnovoveiculoClick();
  });
  connect(btalteraveiculo_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btalteraveiculo_)) btalteraveiculoClick();
  });
  connect(btconfirmar_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btconfirmar_)) btconfirmarClick();
  });
  connect(DBGrid2_, &RecordGrid::rowClicked, this, [this] { DBGrid2Click(); });
  connect(DBGrid2_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid2DblClick(); });
  connect(lbdossie_, &QListWidget::itemDoubleClicked, this, [this] { lbdossieDblClick(); });
  // Policy exit fills in data from a matching sale; end-date exit checks the date against the
  // start.
  behaviour().onExit(edapolice_, [this] { return edapoliceExit(); });
  behaviour().onExit(metermino_, [this] { return meterminoExit(); });
}

// edpesquisavExit reads the options by position: 0 plate, 1 model, 2 insured name, and any other
// treated as all. Reordering captions changes the search each option runs. Plate is checked by
// default.
void TFrmClientesAuto::buildVehicleSearch() {
  auto *page = new QWidget(pages());
  page->setObjectName(QStringLiteral("tsVeiculos"));
  auto *layout = new QVBoxLayout(page);
  auto *options = new QGroupBox(QStringLiteral("Opção"), page);
  options->setObjectName(QStringLiteral("rgopcaov"));
  auto *optionsLayout = new QHBoxLayout(options);
  const QList<std::pair<QString, QString>> captions{{QStringLiteral("Placa"), QStringLiteral("rbplaca")},
                                                    {QStringLiteral("Veículo"), QStringLiteral("rbveiculo")},
                                                    {QStringLiteral("Nome do Segurado"), QStringLiteral("rbsegurado")},
                                                    {QStringLiteral("Geral"), QStringLiteral("rbgeralv")}};
  for (const auto &[caption, name] : captions) {
    auto *rb = new QRadioButton(caption, options);
    rb->setObjectName(name);
    optionsLayout->addWidget(rb);
    vehicleOptions_ << rb;
  }
  // Without this, no option is checked until the user picks one.
  vehicleOptions_.first()->setChecked(true);
  layout->addWidget(options);
  edpesquisav_ = Fields::upper(page, QStringLiteral("edpesquisav"));
  layout->addWidget(edpesquisav_);
  DBGrid3_ = new RecordGrid(page, QStringLiteral("DBGrid3"));
  DBGrid3_->setDataset(vehicleSearch_);
  QList<GridColumn> columns = vehicleColumns();
  columns.prepend({QStringLiteral("nome"), QStringLiteral("Segurado")});
  DBGrid3_->setColumns(columns);
  layout->addWidget(DBGrid3_, 1);
  pages()->addTab(page, QStringLiteral("Consulta de Veículos"));

  // The exit is never refused; leaving the search field runs the search.
  behaviour().onExit(edpesquisav_, [this] {
    edpesquisavExit();
    return true;
  });
  // "Geral" lists every vehicle at once.
  connect(vehicleOptions_.last(), &QRadioButton::clicked, this, [this] {
    edpesquisav_->clear();
    edpesquisavExit();
    behaviour().focusWithoutExit(DBGrid3_);
  });
}

// Ties each client field to its column, then declares the required fields, the audit entry, the
// checks that block a delete, and the search options with the list grid's columns.
void TFrmClientesAuto::declareRecord() {
  setTable(QStringLiteral("seguros_clientes"));
  Binding &document = bind(mecgc_, QStringLiteral("cnpj_cpf"));
  // A stored document is shown through showDocument, which formats it in the field instead of
  // copying the raw text.
  document.show = [this](const QVariant &v) { showDocument(v.toString()); };
  bind(edrg_, QStringLiteral("rg"));
  bind(meorgao_, QStringLiteral("orgaorg"));
  bind(medtemissao_, QStringLiteral("emissaorg"));
  // Shown from the row but never written: the code comes back from saveParty as the record's key.
  bind(EdCodigo_, QStringLiteral("codigo")).notWritten();
  bind(ednome_, QStringLiteral("nome"));
  bind(EdEndereco_, QStringLiteral("endereco"));
  bind(EdBairro_, QStringLiteral("bairro"));
  bind(EdCidade_, QStringLiteral("cidade"));
  bind(cbestado_, QStringLiteral("estado"));
  bind(mecep_, QStringLiteral("cep"));
  // Each phone has its own show function so the stored number is formatted for that field.
  for (auto [phone, column] :
       {std::pair{mefone1_, "fone1"}, std::pair{mefone2_, "fone2"}, std::pair{mefone3_, "fone3"}})
    bind(phone, QLatin1String(column)).show = [phone](const QVariant &v) {
      Fields::showTelephone(phone, v.toString());
    };
  bind(medtnasc_, QStringLiteral("dtnasc"));
  bind(Edemail_, QStringLiteral("email"));
  bind(cbsexo_, QStringLiteral("sexo"));

  requireFilled(mecgc_, QStringLiteral("CNPJ/CPF do Segurado Deve Ser Preenchido"));
  requireFilled(ednome_, QStringLiteral("Nome do Segurado Deve Ser Preenchido"));
  requireFilled(EdEndereco_, QStringLiteral("Endereço do Segurado Deve Ser Preenchido"));
  requireFilled(EdBairro_, QStringLiteral("Bairro do Segurado Deve Ser Preenchido"));
  requireFilled(EdCidade_, QStringLiteral("Cidade do Segurado Deve Ser Preenchido"));
  requireFilled(cbestado_, QStringLiteral("Estado do Segurado Deve Ser Preenchido"));
  requireFilled(mecep_, QStringLiteral("CEP do Segurado Deve Ser Preenchido"));
  // A person (a CPF of 11 digits) also needs a birth date and a sex.
  addCheck(
      medtnasc_, [this] { return documentDigits().size() != 11 || !medtnasc_->isBlank(); },
      QStringLiteral("Data de Nascimento do Segurado Deve Ser Preenchido"));
  addCheck(
      cbsexo_, [this] { return documentDigits().size() != 11 || !cbsexo_->currentText().isEmpty(); },
      QStringLiteral("Sexo do Segurado Deve Ser Preenchido"));

  // The audit entry keeps the client's name as its text and the document digits as its note, with
  // no payee and no amount.
  setAudit(QStringLiteral("CLIENTE/AUTO"), [this](AuditEntry &entry, const QVariant &) {
    entry.historico = ednome_->text();
    entry.favorecido = 0;
    entry.valor = {};
    entry.obs = documentDigits();
  });
  setSelectMessage(QStringLiteral("Selecione um Cliente"));
  // A client that is the insured of any sale (cancelled ones too) or has seller-ledger entries stays.
  addInUse(QStringLiteral("select 1 from seguros where segurado = ? limit 1"),
           QStringLiteral("Cliente com Movimentação de Seguros"));
  addInUse(QStringLiteral("select 1 from conta_produtor where segurado = ? limit 1"),
           QStringLiteral("Cliente com Movimentação de Seguros"));
  // The delete question offers Yes, No and Cancel, with Yes as the default.
  setDeleteQuestion(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel), QMessageBox::Yes);

  addSearchOption(QStringLiteral("Código"), SearchBy::Code, QStringLiteral("codigo"), QStringLiteral("rbcodigo"));
  addSearchOption(QStringLiteral("Nome"), SearchBy::Contains, QStringLiteral("nome"), QStringLiteral("rbnome"), true);
  addSearchOption(QStringLiteral("CPF/CNPJ"), SearchBy::Equals, QStringLiteral("cnpj_cpf"),
                  QStringLiteral("rbcnpjcpf"));
  addSearchOption(QStringLiteral("Geral"), SearchBy::General, QString(), QStringLiteral("rbgeral"));
  searchField()->setToolTip(QStringLiteral("Pressione ENTER para passar para a manutenção"));
  grid()->setToolTip(QStringLiteral("Pressione ENTER para passar para a manutenção"));
  grid()->setColumns({
      {QStringLiteral("codigo"), QStringLiteral("Código"), GridColumn::Format::Text, 60},
      {QStringLiteral("nome"), QStringLiteral("Nome"), GridColumn::Format::Text, 240},
      {QStringLiteral("cnpj_cpf"), QStringLiteral("CPF/CNPJ"), GridColumn::Format::Text, 110},
      {QStringLiteral("endereco"), QStringLiteral("Endereço"), GridColumn::Format::Text, 200},
      {QStringLiteral("bairro"), QStringLiteral("Bairro"), GridColumn::Format::Text, 100},
      {QStringLiteral("cidade"), QStringLiteral("Cidade"), GridColumn::Format::Text, 100},
      {QStringLiteral("fone1"), QStringLiteral("Telefone"), GridColumn::Format::Text, 90},
  });

  // Escape closes the screen.
  behaviour().setEscapeCloses(true);
  behaviour().setUpArrowBack(fieldsPanel());
  behaviour().onExit(mecgc_, [this] { return mecgcExit(); });
}

// The digits of the CPF/CNPJ, or empty when the field is blank. For example, "123.456.789-09"
// gives "12345678909", whose 11 digits mark a person and make birth date and sex required; a
// 14-digit CNPJ skips those checks.
QString TFrmClientesAuto::documentDigits() const {
  return Routines::digitsOf(mecgc_->isBlank() ? QString() : mecgc_->value());
}

void TFrmClientesAuto::showDocument(const QString &stored) { Fields::showDocument(mecgc_, stored); }

int TFrmClientesAuto::clientCode() const { return hasRecord() ? shownKey().toInt() : 0; }

// Acts only in Edit state with a filled document, and always lets focus move on.
bool TFrmClientesAuto::mecgcExit() {
  if (state() != State::Edit || mecgc_->isBlank()) return true;
  const QString digits = documentDigits();
  // An empty name suggests a new entry. If the document already has a client code, the user is
  // told, but nothing is blocked here.
  if (ednome_->text().trimmed().isEmpty() && ClientesAuto::codeOf(digits) != 0)
    Messages::information(QStringLiteral("Cliente já cadastrado!"));
  // Re-shows the field from its digits so the entry takes the stored format.
  showDocument(digits);
  return true;
}

// Builds the Party from the fields and saves it. On an insert, codigo starts at 0 and saveParty
// sets it. On a change, it is the shown key. Either way it is returned through *key.
bool TFrmClientesAuto::writeRecord(Mode mode, QVariant *key, QString *error) {
  ClientesAuto::Party p;
  p.cnpjCpf = documentDigits();
  p.nome = ednome_->text();
  p.dtnasc = medtnasc_->date();
  p.endereco = EdEndereco_->text();
  p.bairro = EdBairro_->text();
  // Blank masked fields are saved as empty strings rather than as the mask's placeholder text.
  p.cep = mecep_->isBlank() ? QString() : mecep_->value();
  p.cidade = EdCidade_->text();
  p.estado = cbestado_->currentText();
  p.email = Edemail_->text();
  p.fone1 = mefone1_->isBlank() ? QString() : mefone1_->value();
  p.fone2 = mefone2_->isBlank() ? QString() : mefone2_->value();
  p.fone3 = mefone3_->isBlank() ? QString() : mefone3_->value();
  // Only the first letter is saved: "MASCULINO" gives "M", "FEMININO" gives "F".
  p.sexo = cbsexo_->currentText().left(1);
  p.rg = edrg_->text();
  p.emissaorg = medtemissao_->date();
  p.orgaorg = meorgao_->text();
  int codigo = mode == Mode::Change ? shownKey().toInt() : 0;
  QString failure;
  if (!ClientesAuto::saveParty(p, mode == Mode::Insert, &codigo, &failure)) {
    // A change the server refuses is said in the screen's words, with the server's reason.
    *error = mode == Mode::Change ? QStringLiteral("Erro ao Atualizar Dados") + u'\n' + failure : failure;
    return false;
  }
  *key = codigo;
  return true;
}

// The base fills the bound fields first; reopenVehicles reads the client code from EdCodigo_, so
// it must run after that.
void TFrmClientesAuto::showFields(const QSqlRecord &row) {
  RecordScreen::showFields(row);
  reopenVehicles();
  lbdossie_->clear();
  const int code = row.value(QStringLiteral("codigo")).toInt();
  // Only a row with a positive code lists the files that ClientesAuto::dossier finds under the
  // documents folder.
  if (code > 0) lbdossie_->addItems(ClientesAuto::dossier(documentsFolder_, code));
}

void TFrmClientesAuto::clearFields() {
  RecordScreen::clearFields();
  mecgc_->setEditMask(QString());
  // Closes the vehicle list and puts vehicle entry back to None, so a half-entered vehicle does
  // not carry over to the next client.
  vehicles_->close();
  lbdossie_->clear();
  clearVehicle();
  setVehicleMode(VehicleMode::None);
}

// Keyed by the code shown in EdCodigo_. An empty code closes the list instead of running the
// statement.
void TFrmClientesAuto::reopenVehicles() {
  const QVariant code = EdCodigo_->text().isEmpty() ? QVariant() : QVariant(EdCodigo_->text().toInt());
  if (!code.isValid()) {
    vehicles_->close();
    return;
  }
  vehicles_->setStatement(ClientesAuto::vehiclesOfClient(), {code});
  vehicles_->openOrShow();
}

// The Quiet guard lasts until return, so every field is cleared under it.
void TFrmClientesAuto::clearVehicle() {
  ScreenBehaviour::Quiet quiet(behaviour());
  edapolice_->clear();
  edfranquia_->clear();
  meinicio_->clearDate();
  metermino_->clearDate();
  cbseguradora_->clearText();
  meplaca_->setText(QString());
  edchassi_->clear();
  cbvendedor_->clearText();
  edmodelo_->clear();
}

void TFrmClientesAuto::setVehicleMode(VehicleMode mode) {
  vehicleMode_ = mode;
  vehicleFields_->setEnabled(mode != VehicleMode::None);
  btconfirmar_->setEnabled(mode != VehicleMode::None);
}

// Reloads the insurer list (trade names from clientes) and the seller list (fornecedores whose
// function contains VEND). Because of &&, the seller list loads only if the insurer list loaded,
// so `error` holds the text of whichever load failed. On failure the error is shown and New or
// Alter stops.
bool TFrmClientesAuto::loadVehicleLists() {
  QString error;
  if (cbseguradora_->load(QStringLiteral("select codigo, fantasia from clientes order by fantasia"), {}, &error) &&
      cbvendedor_->load(QStringLiteral("select codigo, apelido from fornecedores where funcao like '%VEND%' "
                                       "order by apelido"),
                        {}, &error))
    return true;
  Messages::error(error);
  return false;
}

// A vehicle can only be added to a shown client.
void TFrmClientesAuto::btnovoveiculoClick() {
  if (EdCodigo_->text().isEmpty()) {
    Messages::information(QStringLiteral("Selecione um Cliente"));
    return;
  }
  if (!loadVehicleLists()) return;
  clearVehicle();
  // Dropping the selected policy makes Confirm insert, not change, the row that was last clicked.
  selectedApolice_.clear();
  setVehicleMode(VehicleMode::Insert);
  behaviour().focusWithoutExit(edapolice_);
}

// Needs a client and a policy picked from the list; DBGrid2Click sets selectedApolice_.
void TFrmClientesAuto::btalteraveiculoClick() {
  if (EdCodigo_->text().isEmpty() || selectedApolice_.isNull()) return;
  // DBGrid2Click left one item in each combo. The names are saved before the full lists replace
  // it, so the same insurer and seller can be selected again afterwards.
  const QString seguradora = cbseguradora_->currentText(), vendedor = cbvendedor_->currentText();
  if (!loadVehicleLists()) return;
  // If a name is not in the reloaded list, findText gives -1 and the combo is left without a
  // current item. Confirm then stops because the combo has no code.
  cbseguradora_->setCurrentIndex(cbseguradora_->findText(seguradora));
  cbvendedor_->setCurrentIndex(cbvendedor_->findText(vendedor));
  setVehicleMode(VehicleMode::Change);
  behaviour().focusWithoutExit(edapolice_);
}

// Only while a vehicle is being entered, and only with a non-blank policy. Never refuses the exit.
bool TFrmClientesAuto::edapoliceExit() {
  const QString apolice = edapolice_->text().trimmed();
  if (vehicleMode_ == VehicleMode::None || apolice.isEmpty()) return true;
  // When a sale carries this policy, its insurer, seller and vehicle are copied in; otherwise the
  // fields are left as they are.
  if (const auto sale = ClientesAuto::saleOfPolicy(apolice)) {
    cbseguradora_->setCurrentIndex(cbseguradora_->findText(sale->seguradora));
    cbvendedor_->setCurrentIndex(cbvendedor_->findText(sale->vendedor));
    // The sale's vehicle text is cut to the model field's maximum length.
    edmodelo_->setText(sale->veiculo.left(edmodelo_->maxLength()));
  }
  return true;
}

// Checks only when both dates are filled and valid. For example, start 10/05 and end 09/05 gives
// the warning and false. Confirm also calls this check.
bool TFrmClientesAuto::meterminoExit() {
  if (metermino_->isBlank() || meinicio_->isBlank()) return true;
  if (metermino_->date().isValid() && meinicio_->date().isValid() && metermino_->date() < meinicio_->date()) {
    Messages::warning(QStringLiteral("Data inferior à data inicial!!"));
    return false;
  }
  return true;
}

void TFrmClientesAuto::btconfirmarClick() {
  if (vehicleMode_ == VehicleMode::None) return;
  // A missing required value, or a combo without a code, makes Confirm do nothing, with no
  // message.
  if (edchassi_->text().isEmpty() || edmodelo_->text().isEmpty() || edapolice_->text().isEmpty() ||
      edfranquia_->text().isEmpty() || meinicio_->isBlank() || metermino_->isBlank() ||
      !cbvendedor_->code().isValid() || !cbseguradora_->code().isValid())
    return;
  // An empty optional (no valid amount) stops the confirm.
  const std::optional<Money> franquia = edfranquia_->checkedValue();
  if (!franquia) return;
  // The end may not come before the start, however the fields were left.
  if (!meterminoExit()) return;
  ClientesAuto::Vehicle v;
  v.chassi = edchassi_->text();
  v.placa = meplaca_->isBlank() ? QString() : meplaca_->value();
  v.modelo = edmodelo_->text();
  v.apolice = edapolice_->text();
  v.franquia = *franquia;
  v.inicio = meinicio_->date();
  v.termino = metermino_->date();
  v.vendedor = cbvendedor_->code().toInt();
  v.seguradora = cbseguradora_->code().toInt();
  const int cliente = EdCodigo_->text().toInt();
  QString error;
  bool ok = false;
  // Insert adds a vehicle to the client. Change uses selectedApolice_, the policy of the row
  // picked before any edit, to find the row to rewrite, so the policy itself can be changed.
  if (vehicleMode_ == VehicleMode::Insert) {
    bool inserted = false;
    ok = ClientesAuto::insertVehicle(cliente, v, &inserted, &error);
  } else {
    ok = ClientesAuto::changeVehicle(cliente, selectedApolice_, v, &error);
  }
  if (!ok) {
    Messages::error(error);
    return;
  }
  {
    // The mode goes back to None inside the Quiet scope, so the fields are disabled while the
    // behaviour is quiet.
    ScreenBehaviour::Quiet quiet(behaviour());
    setVehicleMode(VehicleMode::None);
  }
  // After a successful write, the list is reloaded, the selection is dropped and focus returns to
  // New.
  reopenVehicles();
  selectedApolice_ = QString();
  behaviour().focusWithoutExit(btnovoveiculo_);
}

void TFrmClientesAuto::DBGrid2Click() {
  // Ignored while a vehicle is being entered, so a click cannot overwrite an entry in progress.
  if (vehicles_->row() < 0 || vehicleMode_ != VehicleMode::None) return;
  ScreenBehaviour::Quiet quiet(behaviour());
  const QSqlRecord r = vehicles_->record();
  selectedApolice_ = r.value(QStringLiteral("apolice")).toString();
  edapolice_->setText(selectedApolice_);
  edfranquia_->setValue(Money::fromStored(r.value(QStringLiteral("franquia"))));
  meinicio_->setStored(r.value(QStringLiteral("inicio")));
  metermino_->setStored(r.value(QStringLiteral("termino")));
  // Each combo gets only the row's code and name, so showing a vehicle needs no list query; Alter
  // loads the full lists.
  cbseguradora_->setItems(
      {{r.value(QStringLiteral("seguradora")), r.value(QStringLiteral("nomeseguradora")).toString()}});
  cbseguradora_->setCurrentIndex(0);
  meplaca_->setValue(r.value(QStringLiteral("placa")).toString());
  edchassi_->setText(r.value(QStringLiteral("chassi")).toString());
  cbvendedor_->setItems({{r.value(QStringLiteral("vendedor")), r.value(QStringLiteral("apelido")).toString()}});
  cbvendedor_->setCurrentIndex(0);
  edmodelo_->setText(r.value(QStringLiteral("modelo")).toString());
}

// Also ignored while a vehicle is being entered. The delete needs a Yes.
void TFrmClientesAuto::DBGrid2DblClick() {
  if (vehicles_->row() < 0 || vehicleMode_ != VehicleMode::None) return;
  if (Messages::ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes) != QMessageBox::Yes)
    return;
  const QSqlRecord r = vehicles_->record();
  // Built from the listed row: policy, plate, insurer name, seller name and deductible. It is
  // passed to deleteVehicle with the client's code and name.
  const ClientesAuto::ListedVehicle v{
      r.value(QStringLiteral("apolice")).toString(), r.value(QStringLiteral("placa")).toString(),
      r.value(QStringLiteral("nomeseguradora")).toString(), r.value(QStringLiteral("apelido")).toString(),
      Money::fromStored(r.value(QStringLiteral("franquia")))};
  QString error;
  if (!ClientesAuto::deleteVehicle(EdCodigo_->text().toInt(), ednome_->text(), v, &error)) {
    Messages::error(error);
    return;
  }
  // The fields and the selection are cleared so Alter cannot target the deleted row.
  clearVehicle();
  selectedApolice_ = QString();
  reopenVehicles();
}

// Opens the file named by the item, joined to the documents folder, with the desktop's default
// application.
void TFrmClientesAuto::lbdossieDblClick() {
  QListWidgetItem *item = lbdossie_->currentItem();
  if (!item) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(documentsFolder_).filePath(item->text())));
}

// Picks the statement and its value from the checked option. Plate text loses its dash, so
// "ABC-1234" is sought as "ABC1234". Model and name use a contains pattern.
void TFrmClientesAuto::edpesquisavExit() {
  using ClientesAuto::VehicleSearch;
  const QString text = edpesquisav_->text();
  VehicleSearch by = VehicleSearch::All;
  QVariantList values;
  if (vehicleOptions_.at(0)->isChecked()) {
    by = VehicleSearch::Plate;
    // the column holds the plate's letters and digits, without the dash of its mask
    values << QString(text).remove(u'-');
  } else if (vehicleOptions_.at(1)->isChecked()) {
    by = VehicleSearch::Model;
    values << LikePattern::contains(text);
  } else if (vehicleOptions_.at(2)->isChecked()) {
    by = VehicleSearch::InsuredName;
    values << LikePattern::contains(text);
  }
  // Empty text under a plate, model or name option runs nothing and leaves the previous result
  // shown. All runs with no values.
  if (by != VehicleSearch::All && text.isEmpty()) return;
  vehicleSearch_->setStatement(ClientesAuto::vehicleSearch(by), values);
  vehicleSearch_->openOrShow();
}

// Prints the shown client's card; without a client, it only shows a message.
void TFrmClientesAuto::report() {
  if (!hasRecord()) {
    Messages::error(QStringLiteral("Escolha um Cliente"));
    return;
  }
  QSqlQuery q;
  const Report::Query statement = ClientCard::query(shownKey().toInt());
  // If the query fails, no preview is opened.
  if (!dm().query(q, statement.sql, statement.values)) return;
  Report::preview(ClientCard::definition().layout(Report::rowsOf(q)), ClientCard::declaration().caption, this);
}
