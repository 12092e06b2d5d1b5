/*
 * Builds and drives the supplier and producer record screen: a RecordScreen with a general-data
 * tab, an employee-data tab and the movement tabs handed to EmployeeTabs. The constructor builds
 * the widgets first and then declareRecord binds each to a fornecedores column and declares the
 * searches, rights grades, checks, audit and deletion rules; the base class then calls the
 * overridden showFields, clearFields, clearForNew and stateChanged as records are shown and
 * edited. The `rh` right level "5" decides whether salary and prize are visible, whether loans
 * show and which search option starts checked, and confidential_ carries that choice into the
 * amount bindings. Copying to clients and importing brokers are delegated to FornecedorCommands.
 */
#include "registries/frmcadfornecedores.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/record/dataset.h"
#include "app/reportpreview.h"
#include "app/record/display.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/recordgrid.h"
#include "app/record/rights.h"
#include "app/record/screenbehaviour.h"
#include "app/screens.h"
#include "app/tdm.h"
#include "data/connection.h"
#include "common/money.h"
#include "common/routines.h"
#include "registries/employeereports.h"
#include "registries/employeetabs.h"
#include "registries/core/fornecedorcommands.h"

namespace {

// Compared with the window title kept in openScreen to choose the report's title.
const QString kProdutores = QStringLiteral("Cadastro de Produtores/Vendedores");

QCheckBox *check(QWidget *parent, const QString &caption, const QString &name) {
  auto *c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

// The validator lets only whole numbers from 0 to 999 be typed.
QLineEdit *count(QWidget *parent, const QString &name) {
  QLineEdit *e = Fields::upper(parent, name, 4);
  e->setValidator(new QIntValidator(0, 999, e));
  return e;
}

// Adds buttons beside the button bar of a record tab.
void addBeside(QWidget *page, const QList<QPushButton *> &buttons) {
  // Only a tab laid out with a QVBoxLayout gets the new row; on any other layout nothing is added.
  auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
  if (!layout) return;
  auto *row = new QHBoxLayout;
  for (QPushButton *b : buttons) row->addWidget(b);
  // The stretch keeps the buttons packed at the left of their row.
  row->addStretch();
  layout->addLayout(row);
}

GridColumn phone(const QString &column) {
  GridColumn c{column, QStringLiteral("Telefone")};
  // Mobile numbers carry a ninth digit.
  c.compute = [column](const QSqlRecord &row) -> QVariant {
    // An 11-digit value gets the nine-digit mask and any other length the eight-digit one; e.g.
    // "98987654321" shows as (98)98765-4321.
    const QString digits = row.value(column).toString();
    return Shown::masked(digits,
                         digits.size() == 11 ? QStringLiteral("(99)99999-9999") : QStringLiteral("(99)9999-9999"));
  };
  return c;
}

// The length is checked first, 14 digits for a company and 11 for a person, so the check routine
// only sees full documents; a ConversionError it throws counts as invalid.
bool digitsPass(const QString &digits, bool company) {
  if (digits.size() != (company ? 14 : 11)) return false;
  try {
    return company ? Routines::cnpjIsValid(digits) : Routines::cpfIsValid(digits);
  } catch (const Routines::ConversionError &) {
    return false;
  }
}

}  // namespace

// The order matters: the fields must exist before EmployeeTabs and declareRecord use them, and the
// person callback hands the movement tabs a person only while shownCode yields a code.
TFrmCadFornecedores::TFrmCadFornecedores(QWidget *parent)
    : RecordScreen(parent, Family::Tabbed, QStringLiteral("Cadastro de Fornecedores"),
                   ButtonBar::Prior | ButtonBar::Next | ButtonBar::New | ButtonBar::Save | ButtonBar::Change |
                       ButtonBar::Delete | ButtonBar::Report | ButtonBar::Cancel) {
  setObjectName(QStringLiteral("FrmCadFornecedores"));
  // Index 1 is the record tab the base class provides.
  pages()->setTabText(1, QStringLiteral("Dados Gerais"));
  buildGeneral();
  buildEmployee();
  movements_ = new EmployeeTabs(
      pages(), behaviour(),
      [this]() -> std::optional<EmployeeMovements::Person> {
        const auto code = shownCode();
        if (!code) return std::nullopt;
        // The person's name comes from the stored row, not from the name field, which may hold
        // unsaved text.
        return EmployeeMovements::Person{*code, shownRecord().value(QStringLiteral("nome")).toString()};
      },
      this);
  // A movement tab's "Sair" acts as this screen's cancel.
  connect(movements_, &EmployeeTabs::closeRequested, this, [this] { btcancelarClick(); });
  declareRecord();
  connect(this, &RecordScreen::stateChanged, this, &TFrmCadFornecedores::stateChanged);
}

void TFrmCadFornecedores::buildGeneral() {
  QWidget *panel = fieldsPanel();
  // Three pairs a row: the whole record stands on a laptop screen.
  FormGrid form(panel, 3);
  cbtipo_ = form.add(QStringLiteral("Tipo"), Fields::codes(panel, QStringLiteral("cbtipo"),
                                                           {{QStringLiteral("F"), QStringLiteral("FÍSICA")},
                                                            {QStringLiteral("J"), QStringLiteral("JURÍDICA")}}));
  form.newRow();
  mecgc_ = form.add(QStringLiteral("CNPJ(MF)"),
                    Fields::masked(panel, QStringLiteral("mecgc"), QStringLiteral("99.999.999/9999-99;0;_")));
  edie_ = form.add(QStringLiteral("I.Estadual"), Fields::upper(panel, QStringLiteral("edie"), 15));
  edim_ = form.add(QStringLiteral("I.Municipal"), Fields::upper(panel, QStringLiteral("edim"), 15));
  mecpf_ = form.add(QStringLiteral("CPF(MF)"),
                    Fields::masked(panel, QStringLiteral("mecpf"), QStringLiteral("999.999.999-99;0;_")));
  edrg_ = form.add(QStringLiteral("R.G."), Fields::upper(panel, QStringLiteral("edrg"), 30));
  meorgao_ = form.add(QStringLiteral("Órgão Emissor"),
                      Fields::masked(panel, QStringLiteral("meorgao"), QStringLiteral(">LLL/LL;0;_")));
  // The code is shown only; its binding below is marked notWritten.
  EdCodigo_ = form.add(QStringLiteral("Código"), Fields::upper(panel, QStringLiteral("EdCodigo")));
  EdCodigo_->setReadOnly(true);
  ednome_ = form.add(QStringLiteral("Nome"), Fields::upper(panel, QStringLiteral("ednome"), 70), 2);
  edfantasia_ = form.add(QStringLiteral("Fantasia"), Fields::upper(panel, QStringLiteral("edfantasia"), 50));
  EdContato_ = form.add(QStringLiteral("Contato"), Fields::upper(panel, QStringLiteral("EdContato"), 30));
  EdEndereco_ = form.add(QStringLiteral("Endereço"), Fields::upper(panel, QStringLiteral("EdEndereco"), 70), 2);
  EdBairro_ = form.add(QStringLiteral("Bairro"), Fields::upper(panel, QStringLiteral("EdBairro"), 30));
  EdCidade_ = form.add(QStringLiteral("Cidade"), Fields::upper(panel, QStringLiteral("EdCidade"), 30));
  // Free text over the usual states, so a row from elsewhere keeps its state when saved.
  cbestado_ = form.add(QStringLiteral("UF"),
                       Fields::combo(panel, QStringLiteral("cbestado"),
                                     {QStringLiteral("MA"), QStringLiteral("PI"), QStringLiteral("CE")}, true));
  // The editable combo's text takes two characters at most, whatever is typed over the listed
  // states.
  cbestado_->lineEdit()->setMaxLength(2);
  mecep_ =
      form.add(QStringLiteral("CEP"), Fields::masked(panel, QStringLiteral("mecep"), QStringLiteral("99.999.999;0;_")));
  const QString fone = QStringLiteral("(99)#9999-9999;0;_");
  mefone1_ = form.add(QStringLiteral("Telefones"), Fields::masked(panel, QStringLiteral("mefone1"), fone));
  mefone2_ = form.add(QString(), Fields::masked(panel, QStringLiteral("mefone2"), fone));
  mefone3_ = form.add(QString(), Fields::masked(panel, QStringLiteral("mefone3"), fone));
  Edemail_ = form.add(QStringLiteral("E-mail"), Fields::lower(panel, QStringLiteral("Edemail"), 40));
  edhome_ = form.add(QStringLiteral("Chave PIX"), Fields::lower(panel, QStringLiteral("edhome"), 40));
  edapelido_ = form.add(QStringLiteral("Apelido"), Fields::upper(panel, QStringLiteral("edapelido"), 30));
  EdFuncao_ = form.add(QStringLiteral("Função"), Fields::upper(panel, QStringLiteral("EdFuncao"), 30));
  cbsituacao_ =
      form.add(QStringLiteral("Nível"), Fields::codes(panel, QStringLiteral("cbsituacao"),
                                                      {{QStringLiteral("A"), QStringLiteral("AUTÔNOMO(A)")},
                                                       {QStringLiteral("E"), QStringLiteral("ESTAGIÁRIO(A)")},
                                                       {QStringLiteral("F"), QStringLiteral("FUNCIONÁRIO(A)")},
                                                       {QStringLiteral("C"), QStringLiteral("CONTRATADO(A)")}}));
  edbanco_ = form.add(QStringLiteral("Banco"), Fields::upper(panel, QStringLiteral("edbanco"), 30));
  edagencia_ = form.add(QStringLiteral("Agência"), Fields::upper(panel, QStringLiteral("edagencia"), 7));
  edcc_ = form.add(QStringLiteral("Nº Conta"), Fields::upper(panel, QStringLiteral("edcc"), 9));
  chtipocc_ = form.add(QString(), check(panel, QStringLiteral("Conta Corrente"), QStringLiteral("chtipocc")));
  medtnasc_ = form.add(QStringLiteral("Nascimento"), Fields::date(panel, QStringLiteral("medtnasc")));
  cbsexo_ = form.add(QStringLiteral("Sexo"), Fields::codes(panel, QStringLiteral("cbsexo"),
                                                           {{QStringLiteral("M"), QStringLiteral("MASCULINO")},
                                                            {QStringLiteral("F"), QStringLiteral("FEMININO")}}));
  edplanoconta_ = form.add(QStringLiteral("Plano Contas"), Fields::lower(panel, QStringLiteral("edplanoconta"), 15));
  {
    // The hint sits beside the account field, in the field's own cell.
    int at = form.grid()->indexOf(edplanoconta_), r = 0, c = 0, rows = 1, columns = 1;
    form.grid()->getItemPosition(at, &r, &c, &rows, &columns);
    form.grid()->removeWidget(edplanoconta_);
    auto *cell = new QHBoxLayout;
    // The hint never squeezes the field below a readable account code.
    edplanoconta_->setMinimumWidth(edplanoconta_->fontMetrics().horizontalAdvance(QStringLiteral("9.9.9.99.999")) + 16);
    cell->addWidget(edplanoconta_, 1);
    auto *hint = new QLabel(QStringLiteral("F10 consultar"), panel);
    hint->setObjectName(QStringLiteral("lbF10planoconta"));
    cell->addWidget(hint);
    form.grid()->addLayout(cell, r, c, rows, columns);
  }
  form.newRow();
  chpagarvital_ = form.add(QString(), check(panel, QStringLiteral("Pagar Vitalicio"), QStringLiteral("chpagarvital")));
  chDebencargos_ =
      form.add(QString(), check(panel, QStringLiteral("Debitar Encargos"), QStringLiteral("chDebencargos")));
  form.newRow();
  Memo1_ = form.add(QStringLiteral("Observação"), Fields::memo(panel, QStringLiteral("Memo1"), 100), 3);

  // The buttons belong to the screen and are placed under the record tab's button bar.
  btcliente_ = Fields::button(this, QStringLiteral("Cliente"), QStringLiteral("btcliente"));
  btconectar_ = Fields::button(this, QStringLiteral("Conectar"), QStringLiteral("btconectar"));
  addBeside(pages()->widget(1), {btcliente_, btconectar_});
  // The click runs only when the screen's behaviour does not refuse it.
  connect(btcliente_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btcliente_)) btclienteClick();
  });
  connect(btconectar_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btconectar_)) btconectarClick();
  });
}

void TFrmCadFornecedores::buildEmployee() {
  // The page's bar is kept in employeeBar_ so btalterarClick can tell when the employee tab is
  // current.
  const RecordPage page = addRecordPage(
      QStringLiteral("Dados Funcionário"),
      ButtonBar::Buttons(ButtonBar::kNavigation) | ButtonBar::Save | ButtonBar::Change | ButtonBar::Cancel,
      QStringLiteral("2"));
  employeeBar_ = page.bar;
  QWidget *panel = page.panel;
  FormGrid form(panel);
  cbfilial_ = form.add(QStringLiteral("Repasse"),
                       Fields::query(panel, QStringLiteral("cbfilial"), QStringLiteral("Repasse não Localizado!")), 2);
  // Whatever is typed into the company list is shown in upper case.
  Fields::applyRule(cbfilial_->lineEdit(), Fields::Case::Upper);
  edinss_ = form.add(QStringLiteral("INSS/PIS"), Fields::upper(panel, QStringLiteral("edinss"), 15));
  eddepartamento_ =
      form.add(QStringLiteral("Departamento"), Fields::upper(panel, QStringLiteral("eddepartamento"), 30));
  edpai_ = form.add(QStringLiteral("Pai"), Fields::upper(panel, QStringLiteral("edpai"), 50), 2);
  edmae_ = form.add(QStringLiteral("Mãe"), Fields::upper(panel, QStringLiteral("edmae"), 50), 2);
  Edcnh_ = form.add(QStringLiteral("CNH"), Fields::upper(panel, QStringLiteral("Edcnh"), 15));
  // The CNH takes digits only, and may be left empty.
  Edcnh_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edcnh_));
  Edfilhos_ = form.add(QStringLiteral("Filhos"), count(panel, QStringLiteral("Edfilhos")));
  Eddependentes_ = form.add(QStringLiteral("Dependentes"), count(panel, QStringLiteral("Eddependentes")));
  medtadmissao_ = form.add(QStringLiteral("Admissão"), Fields::date(panel, QStringLiteral("medtadmissao")));
  medtdemissao_ = form.add(QStringLiteral("Demissão"), Fields::date(panel, QStringLiteral("medtdemissao")));
  EdPsaude_ = form.add(QStringLiteral("Plano Saúde"), Fields::upper(panel, QStringLiteral("EdPsaude"), 25));
  Edctps_ = form.add(QStringLiteral("CTPS / Série"), Fields::upper(panel, QStringLiteral("Edctps"), 15));
  edsalario_ = form.add(QStringLiteral("Salário"), Fields::amount(panel, QStringLiteral("edsalario")));
  edpremio_ = form.add(QStringLiteral("Prêmio"), Fields::amount(panel, QStringLiteral("edpremio")));
  medtcnh_ = form.add(QStringLiteral("Validade"), Fields::date(panel, QStringLiteral("medtcnh")));
  // The password character of the confidential fields is "*", whatever the style draws.
  for (AmountEdit *e : {edsalario_, edpremio_}) e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

  btconectar2_ = Fields::button(this, QStringLiteral("Conectar"), QStringLiteral("btconectar2"));
  btavisoprevio_ = Fields::button(this, QStringLiteral("Aviso Prévio"), QStringLiteral("btavisoprevio"));
  addBeside(page.page, {btconectar2_, btavisoprevio_});
  connect(btconectar2_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btconectar2_)) btconectarClick();
  });
  connect(btavisoprevio_, &QPushButton::clicked, this, [this] {
    if (!behaviour().clickRefused(btavisoprevio_)) btavisoprevioClick();
  });
}

void TFrmCadFornecedores::declareRecord() {
  setTable(QStringLiteral("fornecedores"));
  setSearchOrder(QString(), QStringLiteral("nome"));
  addSearchOption(QStringLiteral("Código"), SearchBy::Code, QStringLiteral("codigo"), QStringLiteral("rbcodigo"));
  addSearchOption(QStringLiteral("Nome"), SearchBy::Contains, QStringLiteral("nome"), QStringLiteral("rbnome"), true);
  addSearchOption(QStringLiteral("Fantasia"), SearchBy::Contains, QStringLiteral("fantasia"),
                  QStringLiteral("rbfantasia"));
  addSearchOption(QStringLiteral("CNPJ"), SearchBy::Equals, QStringLiteral("cnpj"), QStringLiteral("rbcnpj"));
  addSearchOption(QStringLiteral("Geral"), SearchBy::General, QString(), QStringLiteral("rbgeral"));
  addSearchOption(QStringLiteral("CPF"), SearchBy::Equals, QStringLiteral("cpf"), QStringLiteral("rbcpf"));
  grid()->setColumns({{QStringLiteral("codigo"), QStringLiteral("Código")},
                      {QStringLiteral("nome"), QStringLiteral("Nome")},
                      {QStringLiteral("fantasia"), QStringLiteral("Fantasia")},
                      phone(QStringLiteral("fone1")),
                      phone(QStringLiteral("fone2")),
                      phone(QStringLiteral("fone3")),
                      {QStringLiteral("email"), QStringLiteral("E-mail")}});
  // F12 on the search grid runs the broker import.
  grid()->addCommand(QKeyCombination(Qt::Key_F12), {}, [this] { DBGrid1KeyF12(); });
  setLookupOnDoubleClick(true);

  const auto nav = ButtonBar::Prior | ButtonBar::Next;
  // No right at all ("0" or none) only looks, as "1" does, rather than keeping every button on.
  setBrowseGrade(Rights::Grade(
      QStringLiteral("cadastro"),
      {{QString(), nav},
       {QStringLiteral("0"), nav},
       {QStringLiteral("1"), nav},
       {QStringLiteral("2"), nav | ButtonBar::New},
       {QStringLiteral("3"), nav | ButtonBar::New | ButtonBar::Change},
       {QStringLiteral("4"), nav | ButtonBar::New | ButtonBar::Change | ButtonBar::Delete | ButtonBar::Report},
       {QStringLiteral("5"), ButtonBar::Buttons(ButtonBar::kNavigation) | ButtonBar::New | ButtonBar::Change |
                                 ButtonBar::Delete | ButtonBar::Report}}));

  // The columns in the order the change writes them.
  bind(EdCodigo_, QStringLiteral("codigo")).notWritten();
  bind(cbtipo_, QStringLiteral("tipo"));
  bind(mecgc_, QStringLiteral("cnpj"));
  bind(edie_, QStringLiteral("ie"));
  bind(edim_, QStringLiteral("im"));
  bind(mecpf_, QStringLiteral("cpf"));
  bind(edrg_, QStringLiteral("rg"));
  bind(ednome_, QStringLiteral("nome"));
  bind(edfantasia_, QStringLiteral("fantasia"));
  bind(EdContato_, QStringLiteral("contato"));
  bind(EdEndereco_, QStringLiteral("endereco"));
  bind(EdBairro_, QStringLiteral("bairro"));
  bind(EdCidade_, QStringLiteral("cidade"));
  bind(cbestado_, QStringLiteral("estado"));
  bind(mecep_, QStringLiteral("cep"));
  bind(mefone1_, QStringLiteral("fone1"));
  bind(mefone2_, QStringLiteral("fone2"));
  bind(mefone3_, QStringLiteral("fone3"));
  bind(Edemail_, QStringLiteral("email"));
  bind(edhome_, QStringLiteral("homepage"));
  bind(Memo1_, QStringLiteral("obs"));
  bind(medtnasc_, QStringLiteral("dtnasc"));
  bind(Edcnh_, QStringLiteral("cnh"));
  bind(medtcnh_, QStringLiteral("dtcnh"));
  bind(EdFuncao_, QStringLiteral("funcao"));
  bind(Edctps_, QStringLiteral("ctps"));
  bind(EdPsaude_, QStringLiteral("planosaude"));
  bind(cbsituacao_, QStringLiteral("situacao"));
  bind(edapelido_, QStringLiteral("apelido"));
  // A count left empty is no value on a new row and 0 on a change.
  for (QLineEdit *e : {Edfilhos_, Eddependentes_}) {
    // Traced: an empty count on an insert writes a null integer, on a change 0; "3" writes 3.
    bind(e, e == Edfilhos_ ? QStringLiteral("nfilhos") : QStringLiteral("ndependentes")).value = [e](Mode mode) {
      const QString t = e->text().trimmed();
      if (t.isEmpty()) return mode == Mode::Insert ? QVariant(QMetaType(QMetaType::Int)) : QVariant(0);
      return QVariant(t.toInt());
    };
  }
  bind(medtadmissao_, QStringLiteral("dtadmissao"));
  bind(medtdemissao_, QStringLiteral("dtdemissao"));
  bind(edpai_, QStringLiteral("pai"));
  bind(meorgao_, QStringLiteral("orgaoemissor"));
  bind(edinss_, QStringLiteral("inss_pis"));
  bind(cbsexo_, QStringLiteral("sexo"));
  // Always 0, and left out of inserts because onInsert is false.
  bindValue(QStringLiteral("contacontabil"), [](Mode) { return QVariant(0); }).onInsert = false;
  bind(edplanoconta_, QStringLiteral("planoconta"));
  // F10 lists the chart of accounts; the code chosen is written into the field.
  behaviour().addLookup(edplanoconta_, QStringLiteral("TFrmPlanoContasCons"), QStringLiteral("codigo"));
  bind(edmae_, QStringLiteral("mae"));
  for (AmountEdit *e : {edsalario_, edpremio_}) {
    const QString column = e == edsalario_ ? QStringLiteral("salario") : QStringLiteral("premio");
    Binding &b = bind(e, column);
    // moneyValue decides between the typed amount, the stored one and zero.
    b.value = [this, e, column](Mode mode) { return moneyValue(e, column, mode); };
    // With confidential_ set, or a stored zero, the field is cleared, so a hidden amount never
    // reaches the edit.
    b.show = [this, e](const QVariant &v) {
      const Money stored = Money::fromStored(v);
      if (confidential_ || stored.isZero())
        e->clear();
      else
        e->setValue(stored);
    };
  }
  bind(eddepartamento_, QStringLiteral("departamento"));
  bind(edbanco_, QStringLiteral("banco"));
  bind(edagencia_, QStringLiteral("agencia"));
  bind(edcc_, QStringLiteral("cc"));
  {
    Binding &b = bind(chtipocc_, QStringLiteral("tipocc"));
    // Stored as "S" when checked and "N" otherwise; show checks the box only for "S".
    b.value = [this](Mode) { return QVariant(chtipocc_->isChecked() ? QStringLiteral("S") : QStringLiteral("N")); };
    b.show = [this](const QVariant &v) { chtipocc_->setChecked(v.toString() == QLatin1String("S")); };
  }
  {
    Binding &b = bind(cbfilial_, QStringLiteral("empresa"));
    // A listed company's code wins; on a change with the text left empty the stored unlisted code
    // is kept; otherwise a null integer is written. E.g. stored 57 missing from the list shows
    // empty, and saving unchanged writes 57 again.
    b.value = [this](Mode mode) {
      const QVariant code = cbfilial_->code();
      if (!code.isNull()) return code;
      // A company the list cannot name stays as stored unless the user chose another.
      if (mode == Mode::Change && cbfilial_->isEmptyText()) return unlistedCompany_;
      return QVariant(QMetaType(QMetaType::Int));
    };
    b.show = [this](const QVariant &v) {
      cbfilial_->setCode(v);
      // Set only when the list could not name a stored code above 0, so a cleared or listed
      // company leaves it empty.
      unlistedCompany_ = cbfilial_->isEmptyText() && v.toInt() > 0 ? v : QVariant();
    };
  }
  // Written as an empty string on changes only, as onInsert is false.
  bindValue(QStringLiteral("com2setorpme"), [](Mode) { return QVariant(QStringLiteral("")); }).onInsert = false;
  for (QCheckBox *c : {chDebencargos_, chpagarvital_}) {
    Binding &b = bind(c, c == chDebencargos_ ? QStringLiteral("debencargos") : QStringLiteral("pagarvital"));
    // Stored as 1 or 0; only 1 checks the box when shown.
    b.value = [c](Mode) { return QVariant(c->isChecked() ? 1 : 0); };
    b.show = [c](const QVariant &v) { c->setChecked(v.toInt() == 1); };
  }

  setFirstField(Mode::Change, cbtipo_);
  requireFilled(ednome_, QStringLiteral("Nome do Fornecedor Deve Ser Preenchido"));
  // Sellers are listed and chosen everywhere by their nickname.
  addCheck(
      edapelido_,
      [this] {
        // Passes unless the function starts with "VEND" and the nickname is empty; e.g. "VENDEDOR"
        // with no nickname is refused.
        return !EdFuncao_->text().trimmed().startsWith(QLatin1String("VEND")) ||
               !edapelido_->text().trimmed().isEmpty();
      },
      QStringLiteral("Preencha o Apelido do Vendedor(a)!"), QStringLiteral("Atenção"), Messages::Icon::Information);
  // The save is refused while the company text names no listed company.
  addCheck(
      cbfilial_, [this] { return cbfilial_->isKnown(); }, QStringLiteral("Repasse não Localizado!"),
      QStringLiteral("Atenção"), Messages::Icon::Information);

  // The key becomes the audit's favorecido; a deletion takes the name and both documents from the
  // shown row, any other operation the name field.
  setAudit(QStringLiteral("FORNECEDOR"), [this](AuditEntry &entry, const QVariant &key) {
    entry.favorecido = key.toInt();
    if (entry.operacao == u'E') {
      const QSqlRecord row = shownRecord();
      entry.historico = row.value(QStringLiteral("nome")).toString();
      entry.obs = row.value(QStringLiteral("cnpj")).toString() + QStringLiteral(" ") +
                  row.value(QStringLiteral("cpf")).toString();
    } else {
      entry.historico = ednome_->text();
    }
  });
  setSelectMessage(QStringLiteral("Selecione um Fornecedor"));
  // Deletion is refused while an insurance row names the supplier as seller or a bill to pay names
  // it as supplier.
  addInUse(QStringLiteral("select codigo from seguros where vendedor = ? limit 1"),
           QStringLiteral("Fornecedor com Movimentação"));
  addInUse(QStringLiteral("select cod from docpagar where fornecedor = ? limit 1"),
           QStringLiteral("Fornecedor com Movimentação"));
  setDeleteQuestion(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmora"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);

  // Only the documents of the row's kind are typed: the others are passed over.
  for (QWidget *f : {static_cast<QWidget *>(mecgc_), static_cast<QWidget *>(edie_), static_cast<QWidget *>(edim_)})
    behaviour().onEnter(f, [this] {
      if (state() == State::Edit && isPerson()) behaviour().focusWithoutExit(ednome_);
    });
  for (QWidget *f : {static_cast<QWidget *>(mecpf_), static_cast<QWidget *>(edrg_), static_cast<QWidget *>(meorgao_)})
    behaviour().onEnter(f, [this] {
      if (state() == State::Edit && isCompany()) behaviour().focusWithoutExit(ednome_);
    });
  // The code cannot be typed, so entering it while editing goes straight on to the name.
  behaviour().onEnter(EdCodigo_, [this] {
    if (state() == State::Edit) behaviour().focusWithoutExit(ednome_);
  });
  // Each exit rule returns whether focus may leave; documentExit returns false after cancelling
  // the edit itself.
  behaviour().onExit(cbtipo_, [this] { return cbtipoExit(); });
  behaviour().onExit(mecgc_, [this] { return mecgcExit(); });
  behaviour().onExit(mecpf_, [this] { return mecpfExit(); });
  behaviour().onExit(EdFuncao_, [this] { return EdFuncaoExit(); });
}

// Only the producers' caption gets the producers' title; any other caption gets the suppliers'
// one.
QString TFrmCadFornecedores::reportTitle(const QString &caption) {
  return caption == kProdutores ? QStringLiteral("Relatório de Produtores/Vendedores")
                                : QStringLiteral("Relatório de Fornecedores");
}

bool TFrmCadFornecedores::isCompany() const { return cbtipo_->code() == QLatin1String("J"); }
bool TFrmCadFornecedores::isPerson() const { return cbtipo_->code() == QLatin1String("F"); }

// A code only while browsing a shown record; while editing, or with no record, there is none, so
// Cliente, Aviso Prévio and the movement tabs see no person.
std::optional<int> TFrmCadFornecedores::shownCode() const {
  if (state() != State::Browse || !hasRecord()) return std::nullopt;
  return shownKey().toInt();
}

// ---- showing ----

void TFrmCadFornecedores::openScreen() {
  // Kept here for the report title chosen in report.
  caption_ = windowTitle();
  QSqlQuery q;
  QList<QPair<QVariant, QString>> companies;
  // Companies are the legal-entity rows with a nickname, ordered by nickname then code; a failed
  // query leaves both lists empty.
  if (dm().query(q, QStringLiteral("select codigo, apelido from fornecedores where tipo = 'J' and "
                                   "coalesce(apelido, '') <> '' order by apelido, codigo")))
    while (q.next()) companies.append({q.value(0), q.value(1).toString()});
  cbfilial_->setItems(companies);
  movements_->setCompanies(companies);

  // The same `rh` level "5" test runs in openScreen, showFields and clearForNew, so rights changed
  // meanwhile take effect on the next row shown.
  const bool seesPay = Rights::level(QStringLiteral("rh")) == QLatin1String("5");
  setConfidential(!seesPay);
  movements_->setLoansVisible(seesPay);
  RecordScreen::openScreen();
  // Users who see pay start searching by name, others by the fantasy name.
  if (auto *option = findChild<QRadioButton *>(seesPay ? QStringLiteral("rbnome") : QStringLiteral("rbfantasia")))
    option->setChecked(true);
  behaviour().focusWithoutExit(searchField());
}

// Only the echo mode changes here; the amount bindings read confidential_ when showing and saving.
void TFrmCadFornecedores::setConfidential(bool confidential) {
  confidential_ = confidential;
  for (AmountEdit *e : {edsalario_, edpremio_}) e->setEchoMode(confidential ? QLineEdit::Password : QLineEdit::Normal);
}

// confidential_ is set before the base class shows the row, because the amount bindings' show
// reads it.
void TFrmCadFornecedores::showFields(const QSqlRecord &row) {
  const bool seesPay = Rights::level(QStringLiteral("rh")) == QLatin1String("5");
  setConfidential(!seesPay);
  movements_->setLoansVisible(seesPay);
  RecordScreen::showFields(row);
  // Runs after the fields are shown, so the movement lists follow the record now on screen.
  movements_->showPerson();
}

void TFrmCadFornecedores::clearFields() {
  RecordScreen::clearFields();
  // The check boxes are cleared here, and unlistedCompany_ reset, so a stale company code cannot
  // be written with the next row.
  for (QCheckBox *c : {chtipocc_, chpagarvital_, chDebencargos_}) c->setChecked(false);
  unlistedCompany_ = QVariant();
  movements_->showPerson();
}

// Users who see pay start a new row as a person, on the CPF; others start on the kind.
void TFrmCadFornecedores::clearForNew() {
  clearFields();
  const bool seesPay = Rights::level(QStringLiteral("rh")) == QLatin1String("5");
  setConfidential(!seesPay);
  if (seesPay) cbtipo_->setCode(QStringLiteral("F"));
  setFirstField(Mode::Insert, seesPay ? static_cast<QWidget *>(mecpf_) : static_cast<QWidget *>(cbtipo_));
}

void TFrmCadFornecedores::stateChanged(State state) {
  const bool browsing = state == State::Browse;
  // Cliente and Aviso Prévio act on the shown row, so they are off while editing.
  for (QPushButton *b : {btcliente_, btavisoprevio_}) b->setEnabled(browsing);
  movements_->setEnabled(browsing);
  if (browsing) movements_->showPerson();
}

// ---- the fields' own rules ----

bool TFrmCadFornecedores::cbtipoExit() {
  // Going on from the kind leads to the document of that kind.
  if (state() == State::Edit && focusWidget() == mecgc_ && !isCompany()) behaviour().focusWithoutExit(mecpf_);
  return true;
}

// Only a new row in edit is checked. A typed document must pass digitsPass; with no name typed
// yet, an existing supplier with it ends the edit; an empty document on a row of its own kind asks
// whether to go on, and "No" cancels the new row.
bool TFrmCadFornecedores::documentExit(MaskedEdit *field, bool company) {
  if (state() != State::Edit) return true;
  // A row being changed keeps the documents it has: the checks are for new rows only.
  if (mode() != Mode::Insert) return true;
  // A blank mask counts as no document.
  const QString digits = field->isBlank() ? QString() : field->value().trimmed();
  if (!digits.isEmpty()) {
    if (!digitsPass(digits, company)) {
      Messages::error(company ? QStringLiteral("CNPJ inválido") : QStringLiteral("C.P.F. inválido"));
      return false;
    }
    // The duplicate search runs only while the name is still empty.
    if (!ednome_->text().trimmed().isEmpty()) return true;
    QSqlQuery q;
    if (!dm().query(q,
                    company ? QStringLiteral("SELECT codigo FROM fornecedores WHERE cnpj = ?")
                            : QStringLiteral("SELECT codigo FROM fornecedores WHERE cpf = ?"),
                    {digits}))
      return false;
    if (!q.next()) return true;
    Messages::information(QStringLiteral("Registro já cadastrado!"));
    btcancelarClick();
    return false;  // the edit is over: whatever was pressed to leave does not run
  }
  // An empty document of the other kind is passed over without a question.
  if (!(company ? isCompany() : isPerson())) return true;
  // Cancelling the new row needs no question about its document.
  if (focusWidget() == buttonBar()->button(ButtonBar::Cancel)) return true;
  if (Messages::ask(QStringLiteral("Deseja prosseguir?"),
                    company ? QStringLiteral("CNPJ não Informado") : QStringLiteral("CPF não Informado"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes)
    return true;
  btcancelarClick();
  return false;
}

bool TFrmCadFornecedores::mecgcExit() { return documentExit(mecgc_, true); }
bool TFrmCadFornecedores::mecpfExit() { return documentExit(mecpf_, false); }

// Always lets focus leave; for a seller with no nickname it only warns and sends focus to the
// nickname.
bool TFrmCadFornecedores::EdFuncaoExit() {
  if (state() != State::Edit || !EdFuncao_->text().trimmed().startsWith(QLatin1String("VEND")) ||
      !edapelido_->text().trimmed().isEmpty())
    return true;
  // Leaving for a button: "Gravar" checks the nickname itself, "Cancelar" needs none.
  if (qobject_cast<QAbstractButton *>(focusWidget())) return true;
  Messages::information(QStringLiteral("Preencha o Apelido do Vendedor(a)!"));
  behaviour().focusWithoutExit(edapelido_);
  return true;
}

// ---- saving ----

QVariant TFrmCadFornecedores::moneyValue(AmountEdit *edit, const QString &column, Mode mode) const {
  // A readable text gives its amount and an unreadable one 0.0; an empty field keeps the stored
  // amount on a confidential change and gives 0.0 in every other case.
  if (!edit->text().trimmed().isEmpty()) {
    const std::optional<Money> amount = edit->readValue();  // the save's checks refuse a text that cannot be read
    return amount ? amount->toVariant() : QVariant(0.0);
  }
  // A user who may not see the amount was shown an empty field: the stored amount stays.
  if (mode == Mode::Change && confidential_) return shownRecord().value(column);
  return QVariant(0.0);
}

// ---- the commands ----

void TFrmCadFornecedores::btalterarClick() {
  // On any tab but the employee one the base change runs unchanged; on the employee tab a record
  // is required and focus starts on the company.
  if (pages()->currentWidget() != employeeBar_->parentWidget()) {
    RecordScreen::btalterarClick();
    return;
  }
  if (state() != State::Browse) return;
  if (!hasRecord()) {
    Messages::information(QStringLiteral("Consulte um Registro"));
    // Index 0 is the search tab, where a record can be looked up.
    pages()->setCurrentIndex(0);
    behaviour().focusWithoutExit(searchField());
    return;
  }
  RecordScreen::btalterarClick();
  focusField(cbfilial_);
}

void TFrmCadFornecedores::btclienteClick() {
  const auto code = shownCode();
  if (!code) {
    Messages::information(QStringLiteral("Selecione um Fornecedor"));
    return;
  }
  if (Messages::ask(QStringLiteral("Deseja Inserir o Fornecedor em Cliente?"), QStringLiteral("Velmora"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return;
  QString error;
  // A successful copy shows no message.
  switch (FornecedorCommands::copyToClients(*code, &error)) {
    case FornecedorCommands::CopyResult::Copied:
      break;
    case FornecedorCommands::CopyResult::AlreadyClient:
      Messages::information(QStringLiteral("Cliente já Inserido"));
      break;
    case FornecedorCommands::CopyResult::NotFound:
      Messages::information(QStringLiteral("Selecione um Fornecedor"));
      break;
    case FornecedorCommands::CopyResult::Failed:
      Messages::error(error);
      break;
  }
}

// The import's inserted count is not shown; success only says "FIM".
void TFrmCadFornecedores::DBGrid1KeyF12() {
  int inserted = 0;
  QString error;
  if (!FornecedorCommands::importBrokers(&inserted, &error)) {
    Messages::error(error);
    return;
  }
  Messages::information(QStringLiteral("FIM"));
}

void TFrmCadFornecedores::btconectarClick() { dm().conectarBD(); }

// The row is read again by code so a supplier deleted meanwhile is reported as not found.
void TFrmCadFornecedores::btavisoprevioClick() {
  const auto code = shownCode();
  QSqlRecord person;
  if (code) {
    QSqlQuery q;
    // A failed query ends the command without a message of its own.
    if (!dm().query(q, QStringLiteral("select * from fornecedores where codigo = ?"), {*code})) return;
    if (q.next()) person = q.record();
  }
  if (person.isEmpty()) {
    Messages::information(QStringLiteral("Consulte um Funcionário(a)!"));
    pages()->setCurrentIndex(0);
    behaviour().focusWithoutExit(searchField());
    return;
  }
  const Report::Declaration &declared = EmployeeReports::noticeReport();
  // The notice report is previewed with the shown supplier's code as its "codigo" parameter.
  previewReport(declared, {{QStringLiteral("codigo"), *code}}, this);
}

// The listing screen is created by name; when it cannot be created, a message says so instead.
void TFrmCadFornecedores::report() {
  const QString title = reportTitle(caption_);
  if (QDialog *listing = Screens::create(QStringLiteral("TFrmRelFornecedor"), this)) {
    listing->setWindowTitle(title);
    // "&Ficha" prints the supplier shown here.
    listing->setProperty("fornecedor", shownCode().value_or(0));
    Screens::open(listing);
    return;
  }
  Messages::information(QStringLiteral("Relatório ainda não disponível nesta versão."));
}
