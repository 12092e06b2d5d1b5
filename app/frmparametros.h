#pragma once

#include <QDate>
#include <QDialog>

class DateEdit;
class QPushButton;
class QueryCombo;
class ScreenBehaviour;

// "Parâmetros": the cash and bank accounts of the one parametros row, chosen by their descriptions
// and stored as their codes. F5 in either combo saves both; a combo holding a text that is no
// account's description is refused with "Conta não Cadastrada", on leaving it and on saving.
// "Fechar Período" applies the closing date typed beside it at once, after a confirmation: a later date
// closes the books further, an earlier one or a blank field reopens them. Only a level-5 user of the
// parameters right may; the button is off for the others.
class TFrmParametros : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmParametros(QWidget *parent = nullptr);

 public slots:
  // F5: saves both accounts. False when nothing was saved.
  bool save();
  // "Fechar Período": false when nothing changed (refused, not confirmed, or the date already held).
  bool closePeriod();
  void reject() override;

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void load();

  ScreenBehaviour *behaviour_;
  QueryCombo *cbcontacaixa;
  QueryCombo *cbcontabanco;
  DateEdit *edperiodofechado;
  QPushButton *btfecharperiodo;
  QDate closedUntil_;
  bool opened_ = false;
};
