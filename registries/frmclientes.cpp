/*
 * Edits the `clientes` table through the RecordScreen framework. The constructor builds the field
 * panel, then declareRecord binds each field to its column and sets up the required fields, audit,
 * delete guard, search options, grid columns and key hooks. The document field has its own
 * handling: mecgcEnter drops its mask so a CPF can grow into a CNPJ, and mecgcExit counts the
 * digits, looks for a duplicate on a fresh insert and lays the number back into its mask. The
 * report reads the shown client's sheet and picks the company or person layout from the stored
 * document.
 */
#include "registries/frmclientes.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/tdm.h"
#include "common/report/render.h"
#include "common/routines.h"
#include "registries/clientsheet.h"

// buildFields must run before declareRecord, because the bindings, requirements and hooks take the
// field pointers it creates, and those are null until then.
TFrmClientes::TFrmClientes(QWidget *parent)
    : RecordScreen(parent, Family::Tabbed, QStringLiteral("Cadastro de Clientes/Seguradoras"),
                   ButtonBar::Buttons(ButtonBar::kStandard) | ButtonBar::Report) {
  setObjectName(QStringLiteral("TFrmClientes"));
  buildFields();
  declareRecord();
}

void TFrmClientes::buildFields() {
  QWidget *p = fieldsPanel();
  auto *grid = new QGridLayout(p);
  int row = 0;
  // Puts the label in `column` and the field right of it, spanning `span` columns. Rows hold two
  // pairs in columns 0–1 and 2–3, and a span of 3 stretches a field across the whole row. The
  // lambda reads `row` by reference, so each `++row` moves the next calls down.
  const auto place = [&](const QString &caption, QWidget *field, int column = 0, int span = 1) {
    grid->addWidget(Fields::label(p, caption, field), row, column);
    grid->addWidget(field, row, column + 1, 1, span);
  };

  // Created in the order Enter walks them.
  mecgc_ = Fields::document(p, QStringLiteral("mecgc"));
  edie_ = Fields::upper(p, QStringLiteral("edie"), 15);
  edtaxaPME_ = Fields::amount(p, QStringLiteral("edtaxaPME"));
  edtaxaInd_ = Fields::amount(p, QStringLiteral("edtaxaInd"));
  EdCodigo_ = Fields::upper(p, QStringLiteral("EdCodigo"));
  ednome_ = Fields::personName(p, QStringLiteral("ednome"), 70);
  EdContato_ = Fields::upper(p, QStringLiteral("EdContato"), 30);
  EdFantasia_ = Fields::upper(p, QStringLiteral("EdFantasia"), 50);
  EdEndereco_ = Fields::upper(p, QStringLiteral("EdEndereco"), 70);
  EdBairro_ = Fields::upper(p, QStringLiteral("EdBairro"), 30);
  EdCidade_ = Fields::upper(p, QStringLiteral("EdCidade"), 30);
  cbestado_ = Fields::combo(p, QStringLiteral("cbestado"),
                            {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")}, true);
  // The combo has a line edit, so states beyond the three listed can be typed; the limit holds
  // them to two letters.
  cbestado_->lineEdit()->setMaxLength(2);
  mecep_ = Fields::masked(p, QStringLiteral("mecep"), QStringLiteral("99.999.999;0;_"));
  mefone1_ = Fields::telephone(p, QStringLiteral("mefone1"));
  mefone2_ = Fields::telephone(p, QStringLiteral("mefone2"));
  mefone3_ = Fields::telephone(p, QStringLiteral("mefone3"));
  cbsexo_ = Fields::codes(
      p, QStringLiteral("cbsexo"),
      {{QStringLiteral("M"), QStringLiteral("MASCULINO")}, {QStringLiteral("F"), QStringLiteral("FEMININO")}});
  medtnasc_ = Fields::date(p, QStringLiteral("medtnasc"));
  Edemail_ = Fields::lower(p, QStringLiteral("Edemail"), 60);
  edhome_ = Fields::lower(p, QStringLiteral("edhome"), 40);
  Memo1_ = Fields::memo(p, QStringLiteral("Memo1"), 250);

  // The code is the server's: it is shown, never typed.
  EdCodigo_->setReadOnly(true);
  EdCodigo_->setFocusPolicy(Qt::ClickFocus);

  place(QStringLiteral("CNPJ/CPF"), mecgc_);
  place(QStringLiteral("I.E./RG"), edie_, 2);
  ++row;
  place(QStringLiteral("Taxa PME"), edtaxaPME_);
  place(QStringLiteral("Taxa Ind."), edtaxaInd_, 2);
  ++row;
  place(QStringLiteral("Código"), EdCodigo_);
  ++row;
  place(QStringLiteral("Cliente"), ednome_, 0, 3);
  ++row;
  place(QStringLiteral("Contato"), EdContato_);
  place(QStringLiteral("Fantasia"), EdFantasia_, 2);
  ++row;
  place(QStringLiteral("Endereço"), EdEndereco_, 0, 3);
  ++row;
  place(QStringLiteral("Bairro"), EdBairro_);
  place(QStringLiteral("Cidade"), EdCidade_, 2);
  ++row;
  place(QStringLiteral("Estado"), cbestado_);
  place(QStringLiteral("CEP"), mecep_, 2);
  ++row;
  // The three phones share one label and one row: an inner box lays them side by side across the
  // three columns right of the label.
  grid->addWidget(Fields::label(p, QStringLiteral("Telefones"), mefone1_), row, 0);
  auto *phones = new QHBoxLayout;
  phones->addWidget(mefone1_);
  phones->addWidget(mefone2_);
  phones->addWidget(mefone3_);
  grid->addLayout(phones, row, 1, 1, 3);
  ++row;
  place(QStringLiteral("Sexo"), cbsexo_);
  place(QStringLiteral("Data Nasc"), medtnasc_, 2);
  ++row;
  place(QStringLiteral("E-mail"), Edemail_);
  place(QStringLiteral("Home Page"), edhome_, 2);
  ++row;
  place(QStringLiteral("Observação"), Memo1_, 0, 3);
  // The stretch on the last row takes the spare height, so the fields stay packed at the top.
  grid->setRowStretch(row, 1);
}

void TFrmClientes::declareRecord() {
  setTable(QStringLiteral("clientes"));

  // Insert and change write the same columns, in the change's order; an empty deduction is no value
  // on insert and 0 on change.
  Binding &document = bind(mecgc_, QStringLiteral("cnpj_cpf"));
  // Only the digits are stored, whatever mask the field shows. Showing a row passes the stored
  // text to showDocument, the same routine mecgcExit uses to mask a typed number.
  document.value = [this](Mode) { return QVariant(documentDigits()); };
  document.show = [this](const QVariant &v) { showDocument(v.toString()); };
  bind(edie_, QStringLiteral("ie_rg"));
  // The code is shown from the row but left out of insert and change.
  bind(EdCodigo_, QStringLiteral("codigo")).notWritten();
  bind(ednome_, QStringLiteral("nome"));
  bind(EdContato_, QStringLiteral("contato"));
  bind(EdFantasia_, QStringLiteral("fantasia"));
  bind(EdEndereco_, QStringLiteral("endereco"));
  bind(EdBairro_, QStringLiteral("bairro"));
  bind(EdCidade_, QStringLiteral("cidade"));
  bind(cbestado_, QStringLiteral("estado"));
  bind(mecep_, QStringLiteral("cep"));
  for (auto [field, column] :
       {std::pair{mefone1_, "fone1"}, std::pair{mefone2_, "fone2"}, std::pair{mefone3_, "fone3"}}) {
    // Each show lambda captures its own copy of the pointer, so every phone column is shown in its
    // own field through Fields::showTelephone.
    MaskedEdit *phone = field;
    bind(phone, QString::fromLatin1(column)).show = [phone](const QVariant &v) {
      Fields::showTelephone(phone, v.toString());
    };
  }
  bind(cbsexo_, QStringLiteral("sexo"));
  bind(medtnasc_, QStringLiteral("dtnasc"));
  bind(Edemail_, QStringLiteral("email"));
  bind(edhome_, QStringLiteral("homepage"));
  bind(Memo1_, QStringLiteral("obs"));
  // The deductions close the change's column list.
  bind(edtaxaPME_, QStringLiteral("taxapme")).emptyAsNull(true, false);
  bind(edtaxaInd_, QStringLiteral("taxaind")).emptyAsNull(true, false);
  // The registration date is today's, written once on insert; a change leaves the stored date as
  // it is.
  bindValue(QStringLiteral("cadastro"), [](Mode) { return QVariant(QDate::currentDate()); }).insertOnly();

  requireFilled(mecgc_, QStringLiteral("CNPJ/CPF do Cliente Deve Ser Preenchido"));
  requireFilled(ednome_, QStringLiteral("Nome do Cliente Deve Ser Preenchido"));
  requireFilled(EdEndereco_, QStringLiteral("Endereço do Cliente Deve Ser Preenchido"));
  requireFilled(EdBairro_, QStringLiteral("Bairro do Cliente Deve Ser Preenchido"));
  requireFilled(EdCidade_, QStringLiteral("Cidade do Cliente Deve Ser Preenchido"));

  // The audit row puts the client's name in the history, the key in favorecido and the document
  // digits in the remark, and leaves valor empty.
  setAudit(QStringLiteral("CLIENTE"), [this](AuditEntry &entry, const QVariant &key) {
    entry.historico = ednome_->text();
    entry.favorecido = key.toInt();
    entry.valor = {};
    entry.obs = documentDigits();
  });

  setSelectMessage(QStringLiteral("Selecione um Cliente"));
  // Only receivables keep a client: an insurer with sales but no receivables may go.
  addInUse(QStringLiteral("select 1 from docreceber where cliente = ? limit 1"),
           QStringLiteral("Cliente com Movimentação"));
  setDeleteQuestion(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel), QMessageBox::Yes);

  addSearchOption(QStringLiteral("Código"), SearchBy::Code, QStringLiteral("codigo"), QStringLiteral("rbcodigo"));
  addSearchOption(QStringLiteral("Nome"), SearchBy::Contains, QStringLiteral("nome"), QStringLiteral("rbnome"), true);
  addSearchOption(QStringLiteral("Fantasia"), SearchBy::Contains, QStringLiteral("fantasia"),
                  QStringLiteral("rbfantasia"));
  addSearchOption(QStringLiteral("CNPJ/CPF"), SearchBy::Equals, QStringLiteral("cnpj_cpf"),
                  QStringLiteral("rbcnpjcpf"));
  addSearchOption(QStringLiteral("Geral"), SearchBy::General, QString(), QStringLiteral("rbgeral"));
  grid()->setColumns({
      {QStringLiteral("codigo"), QStringLiteral("Código"), GridColumn::Format::Text, 60},
      {QStringLiteral("nome"), QStringLiteral("Nome"), GridColumn::Format::Text, 260},
      {QStringLiteral("fantasia"), QStringLiteral("Fantasia"), GridColumn::Format::Text, 160},
      {QStringLiteral("cnpj_cpf"), QStringLiteral("CNPJ/CPF"), GridColumn::Format::Text, 120},
      {QStringLiteral("endereco"), QStringLiteral("Endereço"), GridColumn::Format::Text, 220},
      {QStringLiteral("cidade"), QStringLiteral("Cidade"), GridColumn::Format::Text, 120},
      {QStringLiteral("fone1"), QStringLiteral("Telefone"), GridColumn::Format::Text, 100},
  });

  ScreenBehaviour &b = behaviour();
  b.setEscapeCloses(true);
  b.setUpArrowBack(fieldsPanel());
  // F12 saves as the button does: the field being left has its say first.
  b.addKey(
      QKeyCombination(Qt::Key_F12),
      [this] {
        // Outside Edit, F12 does nothing. In Edit, the exit check of the focused field runs first,
        // and a refusal stops the save; one example is a failed duplicate query in mecgcExit.
        if (state() != State::Edit) return;
        if (!behaviour().runExit(behaviour().fieldOf(QApplication::focusWidget()))) return;
        btgravarClick();
      },
      fieldsPanel());
  b.onEnter(mecgc_, [this] { mecgcEnter(); });
  b.onExit(mecgc_, [this] { return mecgcExit(); });
  b.onEnter(EdCodigo_, [this] { EdCodigoEnter(); });
  b.onEnter(EdCidade_, [this] { EdCidadeEnter(); });
  b.onExit(EdCidade_, [this] { return EdCidadeExit(); });
}

QString TFrmClientes::documentDigits() const { return mecgc_->digits(); }

void TFrmClientes::showDocument(const QString &stored) { Fields::showDocument(mecgc_, stored); }

void TFrmClientes::clearForNew() {
  RecordScreen::clearForNew();
  // either kind of number may be typed
  mecgc_->setEditMask(QString());
}

void TFrmClientes::mecgcEnter() {
  // While editing the document is typed free, so a CPF may become a CNPJ; leaving lays it into its mask.
  if (state() != State::Edit || mecgc_->editMask().isEmpty()) return;
  const QString digits = documentDigits();
  mecgc_->setEditMask(QString());
  mecgc_->setText(digits);
}

bool TFrmClientes::mecgcExit() {
  // Browse state, or a blank field, lets the focus leave without any check.
  if (state() != State::Edit || mecgc_->isBlank()) return true;
  const QString digits = documentDigits();
  // Only 11 or 14 digits are taken as a document. Any other count, such as 10 or 12, goes to the
  // question below, and the field keeps its unmasked text.
  if (digits.size() == 11 || digits.size() == 14) {
    // a new record: its document must not be another client's
    if (mode() == Mode::Insert && ednome_->text().trimmed().isEmpty()) {
      QSqlQuery q;
      // A failed query returns false, so the exit is refused and the save by F12 stops.
      if (!dm().query(q, QStringLiteral("SELECT codigo FROM clientes WHERE cnpj_cpf = ?"), {digits})) return false;
      if (q.next()) {
        Messages::plain(QStringLiteral("Registro já cadastrado!"), QStringLiteral("Velmora"));
        // On a duplicate, the insert is abandoned and the focus goes to New without this check
        // running again; returning true lets the focus move.
        btcancelarClick();
        behaviour().focusWithoutExit(buttonBar()->button(ButtonBar::New));
        return true;
      }
    }
    showDocument(digits);
    return true;
  }
  // Both answers return true: Yes jumps to the I.E./RG field, and No lets the focus move on as it
  // would.
  if (Messages::ask(QStringLiteral("CNPJ/CPJ Inválido. Deseja Prosseguir?"), QStringLiteral("Atenção"),
                    Messages::Buttons(QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes) == QMessageBox::Yes)
    focusField(edie_);
  return true;
}

// The read-only code is passed over: reaching it moves the focus on to the name without running
// the code's exit.
void TFrmClientes::EdCodigoEnter() { behaviour().focusWithoutExit(ednome_); }

void TFrmClientes::EdCidadeEnter() {
  // Only an empty city gets the default. The default is selected, so the first key typed replaces
  // it.
  if (!EdCidade_->text().isEmpty()) return;
  EdCidade_->setText(QStringLiteral("SAO LUIS"));
  EdCidade_->selectAll();
}

bool TFrmClientes::EdCidadeExit() {
  // The city is stored without accents; this exit never refuses.
  if (!EdCidade_->text().isEmpty()) EdCidade_->setText(Routines::removeAccents(EdCidade_->text()));
  return true;
}

void TFrmClientes::report() {
  // Without a shown client there is no key to report on.
  if (!hasRecord()) {
    Messages::error(QStringLiteral("Escolha um Destinatário"));
    return;
  }
  QSqlQuery q;
  const Report::Query statement = ClientSheet::query(shownKey().toInt());
  if (!dm().query(q, statement.sql, statement.values)) return;
  const Report::MapSource rows = Report::rowsOf(q);
  // The layout and the title follow the first row's stored document; if no row comes back, the
  // sheet is laid out as a person's.
  const bool company =
      rows.rowCount() > 0 && ClientSheet::isCompany(rows.value(0, QStringLiteral("cnpj_cpf")).toString());
  Report::preview(ClientSheet::definition(company).layout(rows), ClientSheet::title(company), this);
}
