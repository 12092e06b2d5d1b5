#include "finance/core/receivableslisting.h"

namespace ReceivablesListing {

Receivables::Statement rows(const Receivables::Filter &f) {
  const Receivables::Statement listing = Receivables::listing(f);
  QStringList order;
  for (const QString &column : Receivables::listingKeyColumns(f)) order << QStringLiteral("L.") + column;
  // The sale's names by key, one join each, instead of a look-up per printed line.
  return {QStringLiteral("select L.*, R.N_numero as n_numero, coalesce(SC.nome, '') as segurado, "
                         "coalesce(P.fantasia, '') as repasse, coalesce(V.apelido, '') as vendedor from (") +
              listing.sql +
              QStringLiteral(") L join docreceber R on R.cod = L.cod "
                             "left join seguros S on S.codigo = L.producao "
                             "left join seguros_clientes SC on SC.codigo = S.segurado "
                             "left join fornecedores P on P.codigo = S.produtor "
                             "left join fornecedores V on V.codigo = S.vendedor order by ") +
              order.join(QStringLiteral(", ")),
          listing.values};
}

QString title(const Receivables::Filter &f, const QString &administrator) {
  using Receivables::Mode;
  QString t = f.mode == Mode::Upcoming ? QStringLiteral("Documentos à Receber - à Vencer")
              : f.mode == Mode::Open   ? QStringLiteral("Documentos à Receber - em Aberto")
              : f.mode == Mode::Overdue ? QStringLiteral("Documentos à Receber - Vencidos")
                                        : QStringLiteral("Documentos à Receber");
  if (!administrator.trimmed().isEmpty()) t += QStringLiteral(" - ") + administrator.trimmed();
  if (f.mode != Mode::General) return t;
  auto period = [&](const QString &caption, const QDate &start, const QDate &end) {
    if (!start.isValid() || !end.isValid()) return;
    t += caption + start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
         end.toString(QStringLiteral("dd/MM/yyyy"));
  };
  period(QStringLiteral(" Emitidos em "), f.emissaoStart, f.emissaoEnd);
  period(QStringLiteral(" Vencimento em "), f.venctoStart, f.venctoEnd);
  period(QStringLiteral(" Recebidos em "), f.pgtoStart, f.pgtoEnd);
  return t;
}

}  // namespace ReceivablesListing
