/*
 * Builds the search row of the sales screens and the standard sales grid columns. `add` puts an
 * "Opção" group box with three radio buttons ("Proposta", "Nome" preselected, and a third whose
 * caption and object name the caller supplies) next to an upper-case "Pesquisar" field, then adds
 * the row to the screen's layout. It returns the widget pointers so the screen can read the chosen
 * option and the text. Clicking any option clears the field and focuses it through
 * `ScreenBehaviour`.
 */
#include "commissions/salesearchbar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/formgrid.h"
#include "app/record/screenbehaviour.h"

SaleSearchBar SaleSearchBar::add(QWidget *screen, QVBoxLayout *layout, ScreenBehaviour *behaviour,
                                 const QString &caption, const QString &name) {
  SaleSearchBar bar;
  auto *top = new QHBoxLayout;
  auto *option = new QGroupBox(QStringLiteral("Opção"), screen);
  auto *optionRow = new QHBoxLayout(option);
  bar.proposta = new QRadioButton(QStringLiteral("Proposta"), option);
  bar.proposta->setObjectName(QStringLiteral("rbProposta"));
  bar.nome = new QRadioButton(QStringLiteral("Nome"), option);
  bar.nome->setObjectName(QStringLiteral("rbnome"));
  bar.third = new QRadioButton(caption, option);
  bar.third->setObjectName(name);
  // "Nome" is the preselected option, so a search works before any option is clicked.
  bar.nome->setChecked(true);
  auto *searchBox = new QWidget(screen);
  FormGrid search(searchBox, 1);
  bar.pesquisa = search.add(QStringLiteral("Pesquisar"), Fields::upper(searchBox, QStringLiteral("edpesquisa"), 70));
  QLineEdit *field = bar.pesquisa;
  // All three buttons get the same handler; `field` is captured as a pointer so each lambda
  // reaches the shared line edit.
  for (QRadioButton *rb : {bar.proposta, bar.nome, bar.third}) {
    optionRow->addWidget(rb);
    // `screen` is the connection's context object, so Qt drops these connections when the screen
    // is destroyed.
    QObject::connect(rb, &QRadioButton::clicked, screen, [behaviour, field] {
      field->clear();
      behaviour->focusWithoutExit(field);
    });
  }
  top->addWidget(option);
  top->addWidget(searchBox, 1);
  layout->addLayout(top);
  return bar;
}

QList<GridColumn> SaleSearchBar::saleColumns(const QString &amountTitle) {
  QList<GridColumn> columns{
      {QStringLiteral("nomesegurado"), QStringLiteral("Nome Segurado"), GridColumn::Format::Text, 200},
      {QStringLiteral("proposta"), QStringLiteral("Proposta")},
      {QStringLiteral("apelido"), QStringLiteral("Vendedor(a)")},
      {QStringLiteral("fantasia"), QStringLiteral("Seguradora")},
      {QStringLiteral("nome"), QStringLiteral("Produto")},
      {QStringLiteral("vlrcomissionado"), amountTitle, GridColumn::Format::Amount}};
  // Adds the six commission columns "com1" … "com6", headed "Com. 1ª" … "Com. 6ª".
  for (int i = 1; i <= 6; ++i)
    columns << GridColumn(QStringLiteral("com%1").arg(i), QStringLiteral("Com. %1ª").arg(i));
  columns << GridColumn(QStringLiteral("desccom"), QStringLiteral("Desc. Com."), GridColumn::Format::Amount);
  return columns;
}
