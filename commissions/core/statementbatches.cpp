/*
 * Records each statement import as a batch in lote_extrato and keeps, per batch, copies of the
 * receivable installments (docreceber) it changed or deleted in lote_extrato_parcela, so that
 * undoBatch can put them back. The import side gets its batch from open, copies installments with
 * keepInstallments before touching them, records what it paid with keepSettledAmounts, adds to the
 * batch's totals with addCredits and stamps the end with close. fileSha256 and findEarlierImport
 * warn of a file already imported in a batch that stands. Undo checks the closed period and the
 * import lease, then, in a retried transaction, refuses or reverses the credits, restores the
 * installments and marks the batch undone.
 */
#include "commissions/core/statementbatches.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include "commissions/core/statementimport.h"
#include "data/audit.h"
#include "data/closedperiod.h"
#include "data/connection.h"
#include "data/runlease.h"
#include "data/session.h"
#include "data/transaction.h"

namespace Statement::Batches {

namespace {

// docreceber's columns as lote_extrato_parcela keeps them (docreceber.lote kept as lote_anterior).
const QString kInstallmentColumns = QStringLiteral(
    "cod, cliente, tipo, doc, emissao, vencto, valor, liquido, conta, planoconta, pgto, valorpago, docorigem, nf, "
    "parc, producao, adma, empresa, juros, planojuros, desconto, obsI, atraso, valoratraso, juros1, multa1, N_numero");

// A NULL of int type: a zero operator or administrator code is stored as NULL, not 0.
QVariant nullInt() { return QVariant(QMetaType::fromType<int>()); }

}  // namespace

bool fileSha256(const QString &path, QString *hash, QString *error) {
  // The whole file goes through the hash; the result is 64 lowercase hex digits. A failure to open
  // or read reports only the file's name, not its path.
  QFile file(path);
  QCryptographicHash sha(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !sha.addData(&file)) {
    *error = QStringLiteral("Não foi possível ler o arquivo %1.").arg(QFileInfo(path).fileName());
    return false;
  }
  *hash = QString::fromLatin1(sha.result().toHex());
  return true;
}

bool findEarlierImport(QSqlDatabase db, const QString &sha256, std::optional<EarlierImport> *found, QString *error) {
  // Cleared first, so no match, or a failed query, leaves it empty. Undone batches are ignored,
  // and of the rest the highest batch number is reported.
  found->reset();
  QSqlQuery q(db);
  if (!execBound(q,
                 QStringLiteral("SELECT lote, inicio, usuario FROM lote_extrato WHERE sha256 = ? AND "
                                "desfeito_em IS NULL ORDER BY lote DESC LIMIT 1"),
                 {sha256}, error))
    return false;
  if (q.next()) *found = EarlierImport{q.value(0).toInt(), q.value(1).toDateTime(), q.value(2).toString()};
  return true;
}

QString earlierImportText(const EarlierImport &earlier) {
  // The two-argument arg fills %1 and %2 together, and the next arg fills %3 with the batch.
  return QStringLiteral("Este extrato já foi importado em %1 por %2 (lote %3).")
      .arg(earlier.start.date().toString(QStringLiteral("dd/MM/yyyy")), earlier.user)
      .arg(earlier.batch);
}

QString earlierImportQuestion(const EarlierImport &earlier) {
  return earlierImportText(earlier) + QStringLiteral(" Importar mesmo assim?");
}

bool open(QSqlDatabase db, const ImportOptions &options, const QString &sha256, int lines, int *batch,
          QString *error) {
  QSqlQuery q(db);
  // The start time is the server's NOW(). Text columns are cut by columnText to 255, 40 and 20
  // characters, and an empty account is stored as NULL.
  if (!execBound(q,
                 QStringLiteral("INSERT INTO lote_extrato (arquivo, sha256, seguradora, administradora, layout, "
                                "data_credito, usuario, inicio, linhas, conta) VALUES (?, ?, ?, ?, ?, ?, ?, NOW(), ?, ?)"),
                 {columnText(QFileInfo(options.path).fileName(), 255), sha256,
                  options.operatorCode ? QVariant(options.operatorCode) : nullInt(),
                  options.administratorCode ? QVariant(options.administratorCode) : nullInt(),
                  columnText(options.layout.name, 40), options.creditDate, columnText(Session::instance().user(), 20),
                  lines, options.account.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(options.account)},
                 error))
    return false;
  *batch = q.lastInsertId().toInt();
  // The batch number is the auto-increment id. A value that isn't above 0 is reported as not
  // obtained.
  if (*batch > 0) return true;
  *error = QStringLiteral("O número do lote de importação não foi obtido.");
  return false;
}

bool keepInstallments(QSqlDatabase db, int batch, char action, const QList<int> &codes, QString *error) {
  // No codes: nothing to copy, and success.
  if (codes.isEmpty()) return true;
  // The batch and the action letter come first, then codesCondition appends the codes for its
  // placeholders.
  QVariantList values{batch, QString(QChar::fromLatin1(action))};
  const QString which = codesCondition(QStringLiteral("cod"), codes, &values);
  // the first state kept wins: an installment met twice by one batch is put back as the batch found it
  return execBound(db,
                   QStringLiteral("INSERT IGNORE INTO lote_extrato_parcela (lote, acao, %1, lote_anterior) "
                                  "SELECT ?, ?, %1, lote FROM docreceber WHERE %2")
                       .arg(kInstallmentColumns, which),
                   values, error);
}

bool keepSettledAmounts(QSqlDatabase db, int batch, const QList<int> &codes, QString *error) {
  // Copies the current valorpago into the pago of this batch's changed copies. The undo check
  // later requires both valorpago and liquido to still equal it.
  if (codes.isEmpty()) return true;
  QVariantList values{batch, QString(QChar::fromLatin1(kChanged))};
  const QString which = codesCondition(QStringLiteral("P.cod"), codes, &values);
  return execBound(db,
                   QStringLiteral("UPDATE lote_extrato_parcela P JOIN docreceber D ON D.cod = P.cod "
                                  "SET P.pago = D.valorpago WHERE P.lote = ? AND P.acao = ? AND %1")
                       .arg(which),
                   values, error);
}

bool addCredits(QSqlDatabase db, int batch, int credits, Money total, QString *error) {
  // Adds to the running totals, rounding in SQL. Calls for 3 credits of 10,00 and 2 of 5,50 leave
  // creditos 5 and total 15,50.
  return execBound(db,
                   QStringLiteral("UPDATE lote_extrato SET creditos = creditos + ?, total = ROUND(total + ?, 2) "
                                  "WHERE lote = ?"),
                   {credits, total.toVariant(), batch}, error);
}

bool close(QSqlDatabase db, int batch, QString *error) {
  return execBound(db, QStringLiteral("UPDATE lote_extrato SET fim = NOW() WHERE lote = ?"), {batch}, error);
}

namespace {

// Left joins keep a batch with neither insurer nor administrator; its name shows as ''. The period
// is half-open on inicio: from 00:00 of the first day to before 00:00 of the day after the last,
// so the last day is whole. Newest batch first.
const QString kListFrom = QStringLiteral(
    " FROM lote_extrato L LEFT JOIN clientes C ON C.codigo = L.seguradora "
    "LEFT JOIN adma A ON A.codigo = L.administradora WHERE L.inicio >= ? AND L.inicio < ? ORDER BY L.lote DESC");

}  // namespace

QString listStatement() {
  // The grid's statement, with dates formatted by the server. The caller binds the two period
  // bounds in kListFrom's order.
  return QStringLiteral("SELECT L.lote, L.arquivo, COALESCE(C.fantasia, A.nome, '') AS operadora, L.layout, "
                        "L.data_credito, L.usuario, DATE_FORMAT(L.inicio, '%d/%m/%Y %H:%i') AS inicio, "
                        "DATE_FORMAT(L.fim, '%d/%m/%Y %H:%i') AS fim, L.linhas, L.creditos, L.total, "
                        "L.desfeito_por, DATE_FORMAT(L.desfeito_em, '%d/%m/%Y %H:%i') AS desfeito_em") +
         kListFrom;
}

bool listBatches(QSqlDatabase db, const QDate &from, const QDate &to, QList<BatchRow> *rows, QString *error) {
  QSqlQuery q(db);
  // Fields are read in select order into BatchRow.
  q.setForwardOnly(true);
  if (!execBound(q,
                 QStringLiteral("SELECT L.lote, L.arquivo, L.sha256, COALESCE(C.fantasia, A.nome, ''), L.layout, "
                                "L.data_credito, L.usuario, L.inicio, L.fim, L.linhas, L.creditos, L.total, "
                                "L.desfeito_por, L.desfeito_em") +
                     kListFrom,
                 {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))}, error))
    return false;
  rows->clear();
  try {
    while (q.next())
      rows->append(BatchRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), storedDate(q.value(5)), q.value(6).toString(),
                            q.value(7).toDateTime(), q.value(8).toDateTime(), q.value(9).toInt(), q.value(10).toInt(),
                            Money::fromStored(q.value(11)), q.value(12).toString(), q.value(13).toDateTime()});
  } catch (const MoneyOverflow &e) {
    // An overflowing total drops the rows read so far, so the caller never sees part of the list.
    rows->clear();
    *error = e.message();
    return false;
  }
  return true;
}

namespace {

// The columns of an installment a statement's settlement leaves as it found them.
const QStringList kUntouchedColumns{
    QStringLiteral("cliente"),   QStringLiteral("tipo"),       QStringLiteral("doc"),       QStringLiteral("emissao"),
    QStringLiteral("vencto"),    QStringLiteral("valor"),      QStringLiteral("planoconta"), QStringLiteral("nf"),
    QStringLiteral("parc"),      QStringLiteral("producao"),   QStringLiteral("adma"),      QStringLiteral("empresa"),
    QStringLiteral("juros"),     QStringLiteral("planojuros"), QStringLiteral("desconto"),  QStringLiteral("obsI"),
    QStringLiteral("atraso"),    QStringLiteral("valoratraso"), QStringLiteral("juros1"),   QStringLiteral("multa1"),
    QStringLiteral("N_numero")};
// Those of them an inserted installment is written without.
const QStringList kEmptyWhenInserted{
    QStringLiteral("planoconta"), QStringLiteral("adma"),   QStringLiteral("empresa"),     QStringLiteral("juros"),
    QStringLiteral("planojuros"), QStringLiteral("desconto"), QStringLiteral("obsI"),      QStringLiteral("atraso"),
    QStringLiteral("valoratraso"), QStringLiteral("juros1"), QStringLiteral("multa1"),     QStringLiteral("N_numero")};

// The first installment (by sale and number) the batch settled, inserted or deleted that was changed after
// the import; nothing found leaves *changed empty.
bool findChangedInstallment(QSqlDatabase db, int batch, QString *changed, QString *error) {
  changed->clear();
  QStringList same;
  // <=> is the null-safe comparison, so a column NULL in both the row and its copy counts as
  // unchanged.
  for (const QString &column : kUntouchedColumns) same << QStringLiteral("D.%1 <=> P.%1").arg(column);
  QStringList empty;
  for (const QString &column : kEmptyWhenInserted) empty << QStringLiteral("D.%1 IS NULL").arg(column);
  // what the batch's settlement wrote, on the row now
  const QString settledByTheBatch = QStringLiteral(
      "D.pgto <=> L.data_credito AND D.docorigem <=> LEFT(L.arquivo, 50) AND D.conta <=> L.conta AND D.lote <=> L.lote");
  // The bound values follow the three branches: batch and the changed letter; then batch, batch
  // and the changed letter; then batch and the deleted letter. Inserted rows are those carrying
  // this batch's lote with no changed copy. They must still be type 'OU', dated and due on the
  // credit date, paid in full, and NULL in the columns an insert leaves empty. Ordering by sale
  // then installment with LIMIT 1 names a single one.
  const QString changedOnes =
      // settled by the batch: gone, or not as the batch left it
      QStringLiteral("SELECT P.producao, P.parc, P.doc FROM lote_extrato_parcela P "
                     "JOIN lote_extrato L ON L.lote = P.lote LEFT JOIN docreceber D ON D.cod = P.cod "
                     "WHERE P.lote = ? AND P.acao = ? AND (D.cod IS NULL OR NOT (%1 AND D.valorpago <=> P.pago AND "
                     "D.liquido <=> P.pago AND %2)) "
                     // inserted by the batch: no longer the settlement it was inserted with
                     "UNION ALL SELECT D.producao, D.parc, D.doc FROM docreceber D JOIN lote_extrato L ON L.lote = D.lote "
                     "WHERE D.lote = ? AND D.cod NOT IN (SELECT cod FROM lote_extrato_parcela WHERE lote = ? AND acao = ?) "
                     "AND NOT (%1 AND D.emissao <=> L.data_credito AND D.vencto <=> L.data_credito AND "
                     "D.valorpago <=> D.liquido AND D.valorpago IS NOT NULL AND D.tipo = 'OU' AND %3) "
                     // deleted by the batch: replaced by another installment since, or the batch's own gone
                     "UNION ALL SELECT P.producao, P.parc, P.doc FROM lote_extrato_parcela P "
                     "WHERE P.lote = ? AND P.acao = ? AND (EXISTS (SELECT 1 FROM docreceber D WHERE "
                     "D.producao = P.producao AND D.parc = P.parc AND NOT (D.lote <=> P.lote)) OR NOT EXISTS "
                     "(SELECT 1 FROM docreceber D WHERE D.producao = P.producao AND D.parc = P.parc AND D.lote = P.lote)) "
                     "ORDER BY 1, 2 LIMIT 1")
          .arg(settledByTheBatch, same.join(QStringLiteral(" AND ")), empty.join(QStringLiteral(" AND ")));
  const QString changedCode = QString(QChar::fromLatin1(kChanged)), deletedCode = QString(QChar::fromLatin1(kDeleted));
  QSqlQuery q(db);
  if (!execBound(q, changedOnes, {batch, changedCode, batch, batch, changedCode, batch, deletedCode}, error))
    return false;
  if (!q.next()) return true;
  const int installment = q.value(1).toInt();
  // No sale on the row: it is named by its document instead.
  if (q.value(0).isNull()) {
    *changed = QStringLiteral("a parcela %1 do documento %2").arg(installment).arg(q.value(2).toString());
    return true;
  }
  const int sale = q.value(0).toInt();
  *changed = QStringLiteral("a parcela %1 da venda %2").arg(installment).arg(sale);
  // q is reused for the proposal. It is appended only when found and not empty, e.g. "a parcela 3
  // da venda 120 (proposta 4567)".
  if (!execBound(q, QStringLiteral("SELECT proposta FROM seguros WHERE codigo = ?"), {sale}, error)) return false;
  if (q.next() && !q.value(0).toString().isEmpty())
    *changed += QStringLiteral(" (proposta %1)").arg(q.value(0).toString());
  return true;
}

bool undoOnce(QSqlDatabase db, int batch, UndoSummary *summary, QString *error) {
  *summary = {};
  QSqlQuery q(db);
  q.setForwardOnly(true);
  // The sales first, in the order the import locks them (sales, then the batches through the earlier
  // credits), so that an import of the same sales waits for the undo or the undo for it.
  QList<int> sales;
  // Every sale the batch touched, through its credits, the installments carrying its lote, or its
  // kept copies. UNION drops duplicates.
  if (!execBound(q,
                 QStringLiteral("SELECT producao FROM conta_produtor WHERE lote = ? AND producao IS NOT NULL UNION "
                                "SELECT producao FROM docreceber WHERE lote = ? AND producao IS NOT NULL UNION "
                                "SELECT producao FROM lote_extrato_parcela WHERE lote = ? AND producao IS NOT NULL"),
                 {batch, batch, batch}, error))
    return false;
  while (q.next()) sales << q.value(0).toInt();
  if (!sales.isEmpty()) {
    QVariantList values;
    const QString which = codesCondition(QStringLiteral("codigo"), sales, &values);
    // codesCondition fills values with the sale codes. Locking in codigo order keeps every locker
    // taking the rows in the same sequence.
    if (!execBound(q, QStringLiteral("SELECT codigo FROM seguros WHERE %1 ORDER BY codigo FOR UPDATE").arg(which),
                   values, error))
      return false;
  }
  // Locking the batch row makes a second undo of the same batch wait, then find desfeito_em set.
  if (!execBound(q, QStringLiteral("SELECT desfeito_em, arquivo FROM lote_extrato WHERE lote = ? FOR UPDATE"), {batch},
                 error))
    return false;
  if (!q.next()) {
    *error = QStringLiteral("Lote de importação %1 não encontrado.").arg(batch);
    return false;
  }
  if (!q.value(0).isNull()) {
    // Already undone: success with nothing written. undoSummaryText reports it.
    summary->alreadyUndone = true;
    return true;
  }
  const QString file = q.value(1).toString();

  // An installment of this batch settled again by a later batch that stands: that batch holds it as this
  // one left it, and is undone first.
  if (!execBound(q,
                 QStringLiteral("SELECT MIN(P.lote) FROM lote_extrato_parcela P JOIN lote_extrato L ON L.lote = P.lote "
                                "WHERE P.lote_anterior = ? AND P.lote > ? AND L.desfeito_em IS NULL"),
                 {batch, batch}, error) ||
      !q.next())
    return false;
  // MIN over no rows still gives one row, with NULL, which means no later standing batch took
  // installments from this one.
  if (!q.value(0).isNull()) {
    *error = QStringLiteral("O lote %1 não pode ser desfeito: o lote %2, importado depois, baixou parcelas dele. "
                            "Desfaça o lote %2 primeiro.")
                 .arg(batch)
                 .arg(q.value(0).toInt());
    return false;
  }

  // Nothing the batch wrote on the installments changed since: putting its copies back would undo that.
  QString changedSince;
  // Runs after the later-batch check, so an installment re-settled by a later batch is reported as
  // that batch, not as a change.
  if (!findChangedInstallment(db, batch, &changedSince, error)) return false;
  if (!changedSince.isEmpty()) {
    *error = QStringLiteral("O lote %1 não pode ser desfeito: %2 foi alterada depois da importação.")
                 .arg(batch)
                 .arg(changedSince);
    return false;
  }

  // The batch's credits, locked against a payment run that would pay them meanwhile.
  if (!execBound(q,
                 QStringLiteral("SELECT C.codigo, C.credito, C.repasse, C.parcelas, P.lancamento FROM conta_produtor C "
                                "LEFT JOIN pagamento_repasse_lanc P ON P.lancamento = C.codigo "
                                "WHERE C.lote = ? ORDER BY C.codigo FOR UPDATE"),
                 {batch}, error))
    return false;
  QList<AuditEntry> audits;
  const QString history = QStringLiteral("Estorno lote %1").arg(batch);
  while (q.next()) {
    // A pagamento_repasse_lanc row pointing at the credit means a payment run has taken it, so the
    // whole undo is refused.
    if (!q.value(4).isNull()) {
      *error = QStringLiteral("O lote %1 não pode ser desfeito: há créditos dele já pagos ao produtor.").arg(batch);
      return false;
    }
    const Money amount = Money::fromStored(q.value(1));
    ++summary->reversed;
    summary->total += amount;
    // One audit entry per credit, carrying the producer (repasse), the amount and the installment
    // count, collected now and written at the end.
    audits << AuditEntry{u'I', QStringLiteral("CONTA_PRODUTOR"),
                         QStringLiteral("%1 - Parc. %2").arg(history).arg(q.value(3).toInt()), q.value(2).toInt(),
                         amount, file};
  }
  const QDate today = QDate::currentDate();
  // One reversing row per credit, dated with the workstation's date. The credit moves to debito,
  // and credito, taxa and desconto become 0. The row keeps the batch's lote and gets the history
  // "Estorno lote N".
  if (summary->reversed > 0 &&
      !execBound(db,
                 QStringLiteral("INSERT INTO conta_produtor (producao, data, parcelas, segurado, seguradora, corretora, "
                                "vendedor, repasse, comissao, premio, debito, credito, taxa, desconto, historico, "
                                "apolice, proposta, docorigem, lote) "
                                "SELECT producao, ?, parcelas, segurado, seguradora, corretora, vendedor, repasse, "
                                "comissao, premio, credito, 0, 0, 0, ?, apolice, proposta, docorigem, lote "
                                "FROM conta_produtor WHERE lote = ? ORDER BY codigo"),
                 {today, history, batch}, error))
    return false;

  // The installments: those the batch inserted go, those it changed or deleted come back as they were.
  if (!execBound(q,
                 QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE lote = ? AND cod NOT IN "
                                "(SELECT cod FROM lote_extrato_parcela WHERE lote = ? AND acao = ?)"),
                 {batch, batch, QString(QChar::fromLatin1(kChanged))}, error) ||
      !q.next())
    return false;
  // The rows the batch inserted: its lote and no changed copy. Counted before the delete below
  // removes them.
  const int inserted = q.value(0).toInt();
  if (!execBound(q, QStringLiteral("SELECT COUNT(*) FROM lote_extrato_parcela WHERE lote = ?"), {batch}, error) ||
      !q.next())
    return false;
  // Inserted plus every kept copy, changed or deleted, e.g. 2 inserted and 5 copies give 7.
  summary->installments = inserted + q.value(0).toInt();
  const QString changed = QString(QChar::fromLatin1(kChanged)), deleted = QString(QChar::fromLatin1(kDeleted));
  QStringList assignments;
  // Builds "D.cliente = P.cliente, …" for every kept column but cod, which is the join key.
  for (const QString &column : kInstallmentColumns.split(QStringLiteral(", ")))
    if (column != QLatin1String("cod")) assignments << QStringLiteral("D.%1 = P.%1").arg(column);
  // The inserted rows go first, while they still carry this batch's lote. Changed rows then get
  // every column back and their earlier lote. Deleted rows are inserted again with their kept cod
  // and earlier lote.
  if (!execBound(db,
                 QStringLiteral("DELETE FROM docreceber WHERE lote = ? AND cod NOT IN "
                                "(SELECT cod FROM lote_extrato_parcela WHERE lote = ? AND acao = ?)"),
                 {batch, batch, changed}, error) ||
      !execBound(db,
                 QStringLiteral("UPDATE docreceber D JOIN lote_extrato_parcela P ON P.cod = D.cod "
                                "SET %1, D.lote = P.lote_anterior WHERE P.lote = ? AND P.acao = ?")
                     .arg(assignments.join(QStringLiteral(", "))),
                 {batch, changed}, error) ||
      !execBound(db,
                 QStringLiteral("INSERT INTO docreceber (%1, lote) SELECT %1, lote_anterior FROM lote_extrato_parcela "
                                "WHERE lote = ? AND acao = ? ORDER BY cod")
                     .arg(kInstallmentColumns),
                 {batch, deleted}, error))
    return false;

  const QString user = Session::instance().user();
  // From here on, findEarlierImport skips the batch and the list shows who undid it. The user is
  // cut to 20 characters.
  if (!execBound(db,
                 QStringLiteral("UPDATE lote_extrato SET desfeito_por = ?, desfeito_em = NOW() WHERE lote = ?"),
                 {columnText(user, 20), batch}, error))
    return false;
  // A closing entry with the reversed total. All entries are written together only after every
  // step above succeeded.
  audits << AuditEntry{u'C', QStringLiteral("Retorno"), QStringLiteral("Desfazer lote %1").arg(batch), 0,
                       summary->total, file};
  AuditWriter writer(db);
  return writer.writeAll(audits, error);
}

}  // namespace

bool undoBatch(QSqlDatabase db, int batch, UndoSummary *summary, QString *error) {
  // A standing batch credited in the closed period stays as it is; one already undone says so below.
  {
    QSqlQuery q(db);
    QString refusal;
    if (!execBound(q, QStringLiteral("SELECT data_credito, desfeito_em FROM lote_extrato WHERE lote = ?"), {batch},
                   error))
      return false;
    if (q.next() && q.value(1).isNull() && !mayWriteDated(db, {storedDate(q.value(0))}, &refusal)) {
      *error = QStringLiteral("O lote %1 não pode ser desfeito: %2").arg(batch).arg(refusal);
      return false;
    }
  }
  // Not while an import runs: it could be this very batch, still writing credits the undo would miss.
  RunLease lease(db, kImportRunName);
  // A failed take with no message means an import holds the lease, so kImportRunning is given. The
  // lease object lives until this function returns, across the whole transaction.
  if (!lease.take(error)) {
    if (error->isEmpty()) *error = kImportRunning;
    return false;
  }
  return inRetriedTransaction(db, [&](QString *failure) { return undoOnce(db, batch, summary, failure); }, error);
}

QString undoSummaryText(int batch, const UndoSummary &summary) {
  // A short message for an undone batch. Otherwise three lines: the batch, the credits reversed
  // with their total, and the installments restored.
  if (summary.alreadyUndone) return QStringLiteral("O lote %1 já foi desfeito.").arg(batch);
  return QStringLiteral("Lote %1 desfeito.\nCréditos estornados: %2; total: %3\nParcelas restauradas: %4")
      .arg(batch)
      .arg(summary.reversed)
      .arg(summary.total.toString())
      .arg(summary.installments);
}

}  // namespace Statement::Batches
