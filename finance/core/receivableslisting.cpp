/*
 * Builds the SQL and the captions of the receivables listing's printouts and its spreadsheet
 * export. rows and spreadsheetRows both wrap the consultation's own statement from
 * Receivables::listing as a derived table L, add the names from each row's sale through the same
 * left joins, and sort again by the listing's key columns. They pass the listing's bound values on
 * unchanged, because the text they add carries no placeholders. insurerTotals builds its own
 * conditions instead, the title functions turn the filter into captions, and spreadsheetHeadings
 * and spreadsheetFields are parallel lists read by position.
 */
#include "finance/core/receivableslisting.h"

#include <QRegularExpression>

namespace ReceivablesListing {

namespace {

// The sale of each listed row (L) and the names it leads to, one join each instead of a look-up per line.
const QString kSaleJoins = QStringLiteral(
    " left join seguros S on S.codigo = L.producao left join seguros_clientes SC on SC.codigo = S.segurado "
    "left join fornecedores P on P.codigo = S.produtor left join fornecedores V on V.codigo = S.vendedor");

// The listing's order over its rows (L).
QString orderOf(const Receivables::Filter &f) {
  QStringList order;
  // An order inside a derived table is not kept by the outer select, so the listing's key columns
  // are applied again on L; key columns a and b give " order by L.a, L.b".
  for (const QString &column : Receivables::listingKeyColumns(f)) order << QStringLiteral("L.") + column;
  return QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
}

}  // namespace

Receivables::Statement rows(const Receivables::Filter &f) {
  // The inner join to docreceber by cod only adds the boleto number (n_numero); the sale joins are
  // left joins, so a row without a sale, or whose sale names a missing insured, producer or
  // seller, keeps its place with empty texts through coalesce.
  const Receivables::Statement listing = Receivables::listing(f);
  return {QStringLiteral("select L.*, R.N_numero as n_numero, coalesce(SC.nome, '') as segurado, "
                         "coalesce(P.fantasia, '') as repasse, coalesce(V.apelido, '') as vendedor from (") +
              listing.sql + QStringLiteral(") L join docreceber R on R.cod = L.cod") + kSaleJoins + orderOf(f),
          listing.values};
}

QString title(const Receivables::Filter &f, const QString &administrator) {
  using Receivables::Mode;
  // Starting from spreadsheetTitle keeps the printed title and the sheet's cell in the same
  // wording per mode.
  QString t = spreadsheetTitle(f.mode);
  if (!administrator.trimmed().isEmpty()) t += QStringLiteral(" - ") + administrator.trimmed();
  // Periods are shown only in mode General; every other mode stops after the mode and the
  // administrator.
  if (f.mode != Mode::General) return t;
  auto period = [&](const QString &caption, const QDate &start, const QDate &end) {
    // A period with either end unset adds nothing, so a half-filled range leaves no trace; both
    // set append caption, start in dd/MM/yyyy, " à " and end.
    if (!start.isValid() || !end.isValid()) return;
    t += caption + start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
         end.toString(QStringLiteral("dd/MM/yyyy"));
  };
  period(QStringLiteral(" Emitidos em "), f.emissaoStart, f.emissaoEnd);
  period(QStringLiteral(" Vencimento em "), f.venctoStart, f.venctoEnd);
  period(QStringLiteral(" Recebidos em "), f.pgtoStart, f.pgtoEnd);
  return t;
}

Receivables::Statement insurerTotals(const Receivables::Filter &f) {
  // The straight_join keeps docreceber as the driving table; documents whose debtor has no
  // clientes row drop out, and insurers sharing one trade name fall into a single row because the
  // grouping is by that name.
  Bookkeeping::Conditions c;
  c.addMode(f.mode, f.today, QStringLiteral("(1=1)"));
  // Debtor and administrator apply only when their variant holds a value; an unset one adds
  // neither a condition nor a value, so c.values stays in step with the placeholders of
  // c.joined().
  if (!f.cliente.isNull() && f.cliente.isValid()) c.add(QStringLiteral("D.cliente = ?"), {f.cliente.toInt()});
  if (!f.adma.isNull() && f.adma.isValid()) c.add(QStringLiteral("D.adma = ?"), {f.adma.toInt()});
  c.addPeriod(QStringLiteral("D.vencto"), f.venctoStart, f.venctoEnd);
  // Each insurer's documents summed in whole centavos, so that its line and the total are exact.
  return {QStringLiteral("select coalesce(C.fantasia, '') as nome, "
                         "cast(sum(round(D.liquido * 100)) / 100 as decimal(17, 2)) as valor "
                         "from docreceber D straight_join clientes C on C.codigo = D.cliente where ") +
              c.joined() + QStringLiteral(" group by coalesce(C.fantasia, '') order by nome"),
          c.values};
}

QString insurerTotalsTitle(const Receivables::Filter &f, const QString &administrator) {
  using Receivables::Mode;
  // Mode Open gets the combined overdue-and-upcoming caption; General, and any other mode, fall
  // through to the last one.
  QString t = f.mode == Mode::Overdue    ? QStringLiteral("Relatório de Inadimplência por Seguradora")
              : f.mode == Mode::Upcoming ? QStringLiteral("Relatório a Receber por Seguradora")
              : f.mode == Mode::Open     ? QStringLiteral("Relatório de Inadimplência e a Receber por Seguradora")
                                         : QStringLiteral("Relatório Geral por Seguradora");
  // Unlike title, the due period is added in every mode and comes before the administrator.
  if (f.venctoStart.isValid() && f.venctoEnd.isValid())
    t += QStringLiteral(" - Vencimento em ") + f.venctoStart.toString(QStringLiteral("dd/MM/yyyy")) +
         QStringLiteral(" à ") + f.venctoEnd.toString(QStringLiteral("dd/MM/yyyy"));
  if (!administrator.trimmed().isEmpty()) t += QStringLiteral(" - Administradora: ") + administrator.trimmed();
  return t;
}

Receivables::Statement spreadsheetRows(const Receivables::Filter &f) {
  // Same wrapping as rows but with no join to docreceber, hence no n_numero; the payment date and
  // amount are null unless valorpago is above zero, so unpaid or zero payments leave those cells
  // empty.
  const Receivables::Statement listing = Receivables::listing(f);
  return {QStringLiteral("select L.*, coalesce(SC.nome, '') as segurado, coalesce(SC.cnpj_cpf, '') as cnpj_cpf, "
                         "coalesce(P.fantasia, '') as repasse, coalesce(V.apelido, '') as vendedor, "
                         "coalesce(S.proposta, '') as proposta, coalesce(S.contrato, '') as contrato, "
                         "case when L.valorpago > 0 then L.pgto end as pagamento, "
                         "case when L.valorpago > 0 then L.valorpago end as vlrpago from (") +
              listing.sql + QStringLiteral(") L") + kSaleJoins + orderOf(f),
          listing.values};
}

QString spreadsheetTitle(Receivables::Mode mode) {
  using Receivables::Mode;
  return mode == Mode::Upcoming  ? QStringLiteral("Documentos à Receber - à Vencer")
         : mode == Mode::Open    ? QStringLiteral("Documentos à Receber - em Aberto")
         : mode == Mode::Overdue ? QStringLiteral("Documentos à Receber - Vencidos")
                                 : QStringLiteral("Documentos à Receber");
}

const QStringList &spreadsheetHeadings() {
  // Thirteen headings matched by position with spreadsheetFields: the field at index i fills the
  // column headed by heading i, so both lists must change together.
  static const QStringList headings{
      QStringLiteral("Seguradora"), QStringLiteral("Cliente"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Repasse"),
      QStringLiteral("Vendedor"),   QStringLiteral("Proposta"), QStringLiteral("Apólice"), QStringLiteral("Parcela"),
      QStringLiteral("Emissão"),    QStringLiteral("Valor"),    QStringLiteral("Vencto"),  QStringLiteral("Pagamento"),
      QStringLiteral("Vlr Pago")};
  return headings;
}

const QStringList &spreadsheetFields() {
  static const QStringList fields{
      QStringLiteral("nome"),     QStringLiteral("segurado"), QStringLiteral("cnpj_cpf"), QStringLiteral("repasse"),
      QStringLiteral("vendedor"), QStringLiteral("proposta"), QStringLiteral("contrato"), QStringLiteral("parc"),
      QStringLiteral("emissao"),  QStringLiteral("valor"),    QStringLiteral("vencto"),   QStringLiteral("pagamento"),
      QStringLiteral("vlrpago")};
  return fields;
}

QString taxNumber(const QString &stored) {
  static const QRegularExpression signs(QStringLiteral("[./-]"));
  QString digits = stored.trimmed();
  digits.remove(signs);
  bool number = false;
  // The text is read as a number only to test it and to drop leading zeros; the padding below
  // restores the width, so "012345678" reads as 12345678, pads to "00012345678" and shows as
  // "000.123.456-78".
  const qulonglong value = digits.toULongLong(&number);
  // Any text with other characters, an empty one included, comes back with only the dots, slashes
  // and dashes removed.
  if (!number) return digits;
  // The choice rests on the stripped text's length, leading zeros counted: up to 11 characters is
  // a CPF padded to 11, 12 or more a CNPJ padded to 14, so "11222333000144" gives
  // "11.222.333/0001-44".
  const bool person = digits.size() < 12;
  const QString padded = QString::number(value).rightJustified(person ? 11 : 14, u'0');
  if (person)
    return padded.left(3) + u'.' + padded.mid(3, 3) + u'.' + padded.mid(6, 3) + u'-' + padded.mid(9, 2);
  return padded.left(2) + u'.' + padded.mid(2, 3) + u'.' + padded.mid(5, 3) + u'/' + padded.mid(8, 4) + u'-' +
         padded.mid(12, 2);
}

}  // namespace ReceivablesListing
