/*
 * A dialog over a simple table of code, name and active flag, described by a
 * LookupListDeclaration. Leaving the name field with a new name inserts that name, with an audit
 * entry when the declaration asks for one. F12 flips the current row's active flag, a double click
 * deletes the row after the in-use checks and a question, and Enter passes the row to the lookup_
 * callback. Each change calls reopen, which reruns the statement ordered by name and sizes the
 * grid to its content.
 */
#include "app/record/lookuplist.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "app/audit.h"
#include "app/record/dataset.h"
#include "app/record/fields.h"
#include "app/record/recordgrid.h"
#include "app/record/screenbehaviour.h"
#include "app/connection.h"
#include "app/tdm.h"

LookupListScreen::LookupListScreen(const LookupListDeclaration &declaration, QWidget *parent)
    : QDialog(parent), d_(declaration), behaviour_(new ScreenBehaviour(this)), dataset_(new Dataset(this)) {
  setWindowTitle(d_.caption);
  auto *layout = new QVBoxLayout(this);
  ednome_ = Fields::upper(this, QStringLiteral("ednome"), d_.nameLength);
  layout->addWidget(Fields::label(this, d_.nameLabel, ednome_));
  layout->addWidget(ednome_);
  grid_ = new RecordGrid(this);
  grid_->setDataset(dataset_);
  QList<GridColumn> columns;
  const QStringList names{QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("ativo")};
  // Titles beyond those declared come out empty through QList::value, so a declaration may give
  // fewer than three.
  for (int i = 0; i < names.size(); ++i) columns.append({names.at(i), d_.columnTitles.value(i)});
  grid_->setColumns(columns);
  layout->addWidget(grid_, 1);
  auto *hint = new QLabel(d_.hint, this);
  hint->setObjectName(QStringLiteral("lbF12"));
  layout->addWidget(hint);

  behaviour_->setSwallowCtrlDelete(d_.swallowCtrlDelete);
  behaviour_->onExit(ednome_, [this] { return ednomeExit(); });
  behaviour_->addKey(
      QKeyCombination(Qt::Key_F12), [this] { DBGrid1KeyF12(); }, grid_);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    behaviour_->addKey(
        QKeyCombination(key),
        [this] {
          // With no callback or no current row, Enter in the grid only moves the focus on.
          if (lookup_ && dataset_->row() >= 0) {
            // The callback is called through a copy, so replacing lookup_ during the call does not
            // destroy the function that is running.
            Choose chosen = lookup_;
            chosen(dataset_->record());
            accept();
          } else {
            behaviour_->focusNext(true);
          }
        },
        grid_);
  }
  connect(grid_, &RecordGrid::rowDoubleClicked, this, [this] { DBGrid1DblClick(); });
}

void LookupListScreen::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The list is read only on the first show; later shows keep what is there.
  if (opened_) return;
  opened_ = true;
  reopen();
  behaviour_->focusWithoutExit(ednome_);
}

void LookupListScreen::reopen(const QVariant &standOn) {
  dataset_->setStatement(QStringLiteral("select * from %1 order by nome").arg(d_.table));
  // standOn is located only after a successful open; an invalid standOn leaves the dataset on its
  // first row.
  if (dataset_->openOrShow() && standOn.isValid()) dataset_->locate(QStringLiteral("codigo"), standOn);
  // The window is as wide as its names need (the screen permitting): no name is cut short.
  int room = grid_->contentsWidth();
  // The width the grid's content needs is capped at nine tenths of the screen's available width.
  if (const QScreen *screen = this->screen()) room = qMin(room, screen->availableGeometry().width() * 9 / 10);
  grid_->setMinimumWidth(room);
}

bool LookupListScreen::ednomeExit() {
  const QString name = ednome_->text();
  // a name of blanks only is no entry
  if (name.trimmed().isEmpty()) return true;
  QSqlQuery q(dm().database());
  q.prepare(QStringLiteral("select nome from %1 where nome = ?").arg(d_.table));
  q.addBindValue(name);
  // A failed query shows the error but lets the focus leave, and nothing is added.
  if (!q.exec()) {
    Messages::error(serverText(q.lastError()));
    return true;
  }
  // The server's comparison ignores case, accents and trailing blanks; entries differ by any of them.
  while (q.next())
    if (q.value(0).toString() == name) return true;

  QString error;
  // When the declaration asks for it, the audit entry is written before the insert within the same
  // inTransaction call; the first step that fails returns false with its text in err.
  const bool ok = inTransaction(
      [&](QString *err) {
        if (d_.auditOnAdd) {
          AuditEntry entry;
          entry.operacao = u'I';
          entry.rotina = d_.rotina;
          entry.historico = name;
          if (!Audit::write(entry, err, dm().database())) return false;
        }
        return execBound(dm().database(), QStringLiteral("insert into %1 (nome) values (?)").arg(d_.table), {name},
                         err);
      },
      &error);
  if (!ok) {
    Messages::error(error);
    // After a failure the focus stays in the name field with the typed name still there, so it can
    // be corrected or tried again.
    return false;
  }
  reopen();
  ScreenBehaviour::Quiet quiet(*behaviour_);
  ednome_->clear();
  behaviour_->focusWithoutExit(ednome_);
  return false;  // the focus stays in the name field for the next entry
}

void LookupListScreen::DBGrid1KeyF12() {
  // With no current row there is nothing to flip.
  if (dataset_->row() < 0) return;
  const QVariant code = dataset_->value(QStringLiteral("codigo"));
  const QString flag = dataset_->value(QStringLiteral("ativo")).toString();
  QString error;
  if (!execBound(dm().database(), QStringLiteral("update %1 set ativo = ? where codigo = ?").arg(d_.table),
                 {flag == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"), code}, &error)) {
    Messages::error(error);
    return;
  }
  // Stays on the entry, so a second F12 turns the same one back.
  reopen(code);
}

void LookupListScreen::DBGrid1DblClick() {
  // Code and name are read before the reopen that follows, since the delete and the audit entry
  // need them.
  if (dataset_->row() < 0) return;
  const QVariant code = dataset_->value(QStringLiteral("codigo"));
  const QString name = dataset_->value(QStringLiteral("nome")).toString();
  // A key that is still referenced refuses the delete; refusedInUse shows the declared message.
  if (refusedInUse(d_.inUse, code)) return;
  if (Messages::ask(d_.deleteText, d_.deleteTitle, d_.deleteButtons, d_.deleteDefault) != QMessageBox::Yes) return;
  QString error;
  const bool ok = inTransaction(
      [&](QString *err) {
        AuditEntry entry;
        entry.operacao = u'E';
        entry.rotina = d_.rotina;
        entry.historico = name;
        // The delete runs only when the audit entry was written, through the short-circuit of &&.
        return Audit::write(entry, err, dm().database()) &&
               execBound(dm().database(), QStringLiteral("delete from %1 where codigo = ?").arg(d_.table), {code}, err);
      },
      &error);
  if (!ok) {
    Messages::error(error);
    return;
  }
  reopen();
  ScreenBehaviour::Quiet quiet(*behaviour_);
  // The name field is cleared only when the declaration asks for it.
  if (d_.emptyNameAfterDelete) ednome_->clear();
  behaviour_->focusWithoutExit(ednome_);
}
