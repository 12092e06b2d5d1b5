/*
 * Provides the helpers the health-plan sale screens share, as free functions in SaleShared that
 * keep no state of their own. They build the list's columns and status colours, the progress row
 * and the bar below the tabs. They also check and convert dates, cities, whole numbers and
 * amounts, and they regenerate the installments of many sales while a label and gauge show the
 * progress.
 */
#include "production/saleshared.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/record/amountedit.h"
#include "app/record/fields.h"
#include "app/record/maskededit.h"
#include "common/routines.h"
#include "app/record/dataset.h"
#include "app/record/progress.h"
#include "app/record/recordgrid.h"
#include "app/record/recordscreen.h"
#include "app/record/screenbehaviour.h"
#include "data/connection.h"
#include "production/core/proposallist.h"

namespace SaleShared {

void showList(RecordGrid *grid, const QString &coverTitle) {
  grid->setColumns({
      {QStringLiteral("nomesegurado"), QStringLiteral("Nome Segurado"), GridColumn::Format::Text, 220},
      {QStringLiteral("proposta"), QStringLiteral("Proposta")},
      {QStringLiteral("contrato"), QStringLiteral("Contrato")},
      {QStringLiteral("producao"), QStringLiteral("Produção"), GridColumn::Format::Date},
      {QStringLiteral("efetivacao"), coverTitle, GridColumn::Format::Date},
      {QStringLiteral("apelido"), QStringLiteral("Vendedor(a)")},
      {QStringLiteral("fantasia"), QStringLiteral("Seguradora")},
      {QStringLiteral("nome"), QStringLiteral("Produto")},
      {QStringLiteral("operador"), QStringLiteral("Operador(a)")},
      {QStringLiteral("data_operacao"), QStringLiteral("Operação"), GridColumn::Format::Date},
  });
  // Each row's font colour comes from statusColour, which the grid applies row by row.
  grid->setRowColour(statusColour);
}

void addProgress(QWidget *searchPage, QLabel **label, QProgressBar **bar) {
  auto *layout = qobject_cast<QVBoxLayout *>(searchPage->layout());
  auto *row = new QHBoxLayout;
  *label = new QLabel(searchPage);
  (*label)->setObjectName(QStringLiteral("lbprogresso"));
  *bar = new QProgressBar(searchPage);
  (*bar)->setObjectName(QStringLiteral("pbprogresso"));
  row->addWidget(*label);
  row->addWidget(*bar, 1);
  // The row goes in before the layout's last item. In an empty layout count()-1 is -1, which Qt
  // treats as appending at the end.
  layout->insertLayout(layout->count() - 1, row);
  (*label)->hide();
  (*bar)->hide();
}

void relist(RecordScreen *screen, int codigo) {
  Dataset *list = screen->dataset();
  // A list that was never opened stays closed; this does not open it.
  if (!list->isOpen()) return;
  ScreenBehaviour::Quiet quiet(screen->behaviour());
  // The cursor moves only when the list opened and a sale was named.
  if (list->openOrShow() && codigo != 0) list->locate(QStringLiteral("codigo"), codigo);
}

// Unlike SaleBar::add, this leaves the buttons unconnected; the caller wires them, as
// SaleScreen::buildBar does.
SaleBar addSaleBar(RecordScreen *screen) {
  SaleBar b;
  b.row = new QHBoxLayout;
  b.number = new QLabel(screen);
  b.number->setObjectName(QStringLiteral("lbcodigo"));
  QFont bold = b.number->font();
  bold.setBold(true);
  b.number->setFont(bold);
  b.connect = Fields::button(screen, QStringLiteral("Conectar"), QStringLiteral("btconectar"));
  b.advance = Fields::button(screen, QStringLiteral("Antecipar Comissão"), QStringLiteral("btcalcular"));
  b.row->addWidget(b.number);
  b.row->addWidget(b.connect);
  b.row->addWidget(b.advance);
  b.row->addWidget(screen->buttonBar(), 1);
  qobject_cast<QVBoxLayout *>(screen->layout())->addLayout(b.row);
  return b;
}

QColor statusColour(const QSqlRecord &row) {
  switch (row.value(QStringLiteral("status_prop")).toInt()) {
    case 1:
      return QColor(0x80, 0x00, 0x00);
    case 2:
      return QColor(0xFF, 0x80, 0x40);
    case 3:
      return QColor(0x80, 0x80, 0x00);
    case 4:
      return QColor(0x80, 0xFF, 0x80);
    case 5:
      return QColor(0x80, 0x80, 0xFF);
    case 6:
      return QColor(0x00, 0x00, 0xFF);
    case 7:
    // Statuses 7 and 8 share red. A status of 0, any other number and a null status all get an
    // invalid colour.
    case 8:
      return QColor(0xFF, 0x00, 0x00);
    default:
      return {};
  }
}

bool coverNotBeforeProduction(const DateEdit *producao, const DateEdit *efetivacao) {
  // A blank or unreadable date on either side lets the exit pass.
  if (efetivacao->isBlank() || !efetivacao->date().isValid() || !producao->date().isValid()) return true;
  // Equal dates pass: production on 10/03 with cover starting on 10/03 is kept.
  if (efetivacao->date() >= producao->date()) return true;
  Messages::warning(QStringLiteral("Data da Efetivação Inferior à Data da Produção!!"));
  return false;
}

void proposeCity(QLineEdit *cidade, QComboBox *estado) {
  // A city is proposed only when the field is empty. Selecting the proposed text lets the first
  // key typed replace it.
  if (!cidade->text().isEmpty()) return;
  cidade->setText(QStringLiteral("SAO LUIS"));
  estado->setEditText(QStringLiteral("MA"));
  cidade->selectAll();
}

bool normaliseCity(QLineEdit *cidade) {
  if (!cidade->text().isEmpty()) cidade->setText(Routines::removeAccents(cidade->text()));
  // This always returns true, so as an exit check it never holds the cursor in the field.
  return true;
}

QLineEdit *wholeNumber(QWidget *parent, const QString &name, int digits) {
  QLineEdit *e = Fields::upper(parent, name, digits);
  int top = 1;
  // top is 10 to the power `digits`, so 4 digits give a range of 0 to 9999.
  for (int i = 0; i < digits; ++i) top *= 10;
  e->setValidator(new QIntValidator(0, top - 1, e));
  return e;
}

void showAmount(AmountEdit *field, const QVariant &stored) {
  const Money value = Money::fromStored(stored);
  // Zero and negative amounts show as an empty field.
  if (value > Money())
    field->setValue(value);
  else
    field->clear();
}

Money amountOf(const AmountEdit *field) {
  // Blank text and an unreadable value both give a zero Money.
  return field->text().trimmed().isEmpty() ? Money() : field->readValue().value_or(Money());
}

void regenerate(const QList<int> &sales, QLabel *label, QProgressBar *bar) {
  label->show();
  bar->show();
  Progress progress(label, bar);
  progress.start(int(sales.size()));
  QStringList said;
  // For each sale the gauge steps with its proposal, and a database error takes precedence over
  // the outcome message.
  ProposalList::regenerate(programDatabase(), sales, [&](int, int, const ProposalList::SaleRun &run) {
    progress.step(run.proposal);
    const QString text = !run.error.isEmpty() ? run.error : run.outcome.message;
    // `said` keeps each text once, in the order it was first met, so a message repeated over many
    // sales is shown a single time.
    if (!text.isEmpty() && !said.contains(text)) said << text;
  });
  progress.finish();
  label->hide();
  bar->hide();
  // The messages come only after the gauge is hidden, followed by the closing notice.
  for (const QString &text : said) Messages::information(text);
  Messages::information(QStringLiteral("Processamento Finalizado!"));
}

}  // namespace SaleShared
