/*
 * A read-only search over the insured parties in seguros_clientes, shown in a paged grid. The
 * checked radio button decides how the typed text is used: matched anywhere in the name, matched
 * exactly against the CNPJ/CPF, or ignored so that every party is listed. Leaving the search
 * field, or clicking "Geral", calls search, which hands the condition and its bound values to the
 * dataset behind the grid. Enter on the grid does something only when a Choose callback has been
 * set through useAsLookup: it passes the current row to that callback and accepts the dialog.
 */
#include "production/frmconssegurado.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "data/likepattern.h"

// parties_ is created in the initializer list, so it already exists when the grid is pointed at it
// below.
TFrmConsSegurado::TFrmConsSegurado(QWidget *parent)
    : QDialog(parent), behaviour_(new ScreenBehaviour(this)), parties_(new Dataset(this)) {
  setObjectName(QStringLiteral("TFrmConsSegurado"));
  setWindowTitle(QStringLiteral("Consulta Segurado"));
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  auto *options = new QGroupBox(QStringLiteral("Opção"), this);
  options->setObjectName(QStringLiteral("rgopcao"));
  auto *optionsRow = new QHBoxLayout(options);
  rbnome_ = new QRadioButton(QStringLiteral("Nome"), options);
  rbnome_->setObjectName(QStringLiteral("rbnome"));
  rbnome_->setChecked(true);
  rbcnpj_ = new QRadioButton(QStringLiteral("CNPJ/CPF"), options);
  rbcnpj_->setObjectName(QStringLiteral("rbcnpj"));
  rbgeral_ = new QRadioButton(QStringLiteral("Geral"), options);
  rbgeral_->setObjectName(QStringLiteral("rbgeral"));
  for (QRadioButton *r : {rbnome_, rbcnpj_, rbgeral_}) optionsRow->addWidget(r);
  top->addWidget(options);
  edpesquisa_ = Fields::upper(this, QStringLiteral("edpesquisa"), 70);
  top->addWidget(Fields::label(this, QStringLiteral("Pesquisar"), edpesquisa_));
  top->addWidget(edpesquisa_, 1);
  auto *sair = Fields::button(this, QStringLiteral("Sair"), QStringLiteral("BitBtn1"));
  top->addWidget(sair);
  layout->addLayout(top);

  DBGrid1_ = new RecordGrid(this);
  DBGrid1_->setDataset(parties_);
  DBGrid1_->setColumns({{QStringLiteral("cnpj_cpf"), QStringLiteral("CNPJ/CPF")},
                        {QStringLiteral("nome"), QStringLiteral("Nome do Segurado"), GridColumn::Format::Text, 220},
                        {QStringLiteral("fone1"), QStringLiteral("Fone 01")},
                        {QStringLiteral("fone2"), QStringLiteral("Fone 02")},
                        {QStringLiteral("email"), QStringLiteral("E-mail")},
                        {QStringLiteral("endereco"), QStringLiteral("Endereço")},
                        {QStringLiteral("bairro"), QStringLiteral("Bairro")},
                        {QStringLiteral("cep"), QStringLiteral("CEP")},
                        {QStringLiteral("cidade"), QStringLiteral("Cidade")},
                        {QStringLiteral("estado"), QStringLiteral("UF")}});
  layout->addWidget(DBGrid1_, 1);
  resize(900, 500);

  // The exit handler always returns true, so leaving the search field is never refused, whatever
  // was typed.
  behaviour_->onExit(edpesquisa_, [this] { return edpesquisaExit(); });
  // Both Return and the keypad Enter key pick a row; DBGrid1_ is passed as the widget the key is
  // bound to.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
    behaviour_->addKey(
        QKeyCombination(key), [this] { DBGrid1Enter(); }, DBGrid1_);
  connect(rbgeral_, &QRadioButton::clicked, this, [this] { rbgeralClick(); });
  // Switching to Nome or CNPJ/CPF closes the list and empties the field, so results found under
  // the other option are not left on screen.
  for (QRadioButton *r : {rbnome_, rbcnpj_})
    connect(r, &QRadioButton::clicked, this, [this] {
      parties_->close();
      edpesquisa_->clear();
      behaviour_->focusWithoutExit(edpesquisa_);
    });
  // Sair closes through reject only when clickRefused lets the click through.
  connect(sair, &QPushButton::clicked, this, [this, sair] {
    if (!behaviour_->clickRefused(sair)) reject();
  });
}

void TFrmConsSegurado::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The opened_ flag limits the initial focus to the first show; later shows of the same dialog
  // leave focus where it was.
  if (opened_) return;
  opened_ = true;
  behaviour_->focusWithoutExit(edpesquisa_);
}

// The condition is appended after "where", so it must be a complete SQL expression whose ?
// placeholders match values in order; "1 = 1" with no values lists every row.
void TFrmConsSegurado::search(const QString &condition, const QVariantList &values) {
  // However many parties there are, the list opens with its first page and reads on as it is scrolled.
  parties_->setPagedStatement(QStringLiteral("select codigo, cnpj_cpf, nome, endereco, bairro, cep, cidade, estado, "
                                             "email, fone1, fone2 from seguros_clientes where ") +
                                  condition,
                              values, {QStringLiteral("nome"), QStringLiteral("codigo")},
                              {QStringLiteral("nome"), QStringLiteral("codigo")});
  parties_->openOrShow();
}

bool TFrmConsSegurado::edpesquisaExit() {
  const QString text = edpesquisa_->text();
  // An empty field keeps whatever list is already showing.
  if (text.isEmpty()) return true;
  // With Nome checked and "SILVA" typed, the name condition from LikePattern receives the
  // contains-pattern of "SILVA". With CNPJ/CPF checked the text is compared exactly as typed, so
  // it must match the stored form. With Geral checked the text is ignored.
  if (rbnome_->isChecked())
    search(LikePattern::condition(QStringLiteral("nome")), {LikePattern::contains(text)});
  else if (rbcnpj_->isChecked())
    search(QStringLiteral("cnpj_cpf = ?"), {text});
  else
    search(QStringLiteral("1 = 1"), {});
  return true;
}

void TFrmConsSegurado::rbgeralClick() {
  edpesquisa_->clear();
  // The field is cleared first, so the list and the field agree that no filter applies.
  search(QStringLiteral("1 = 1"), {});
  behaviour_->focusWithoutExit(DBGrid1_);
}

void TFrmConsSegurado::DBGrid1Enter() {
  // row() below zero means there is no current row, for example on an empty list; Enter is then
  // ignored, as it is when the dialog is not a look-up.
  if (!lookup_ || parties_->row() < 0) return;
  const QSqlRecord row = parties_->record();
  // The callback runs from a local copy, so it still completes if calling it replaces lookup_.
  Choose chosen = lookup_;
  chosen(row);
  accept();
}
