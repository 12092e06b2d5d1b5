#include "commissions/pagarrepassescommand.h"

#include "app/commandsession.h"
#include "commissions/core/producerpayments.h"
#include "data/connection.h"

namespace {

const QString kUsage = QStringLiteral(
    "Uso: velmora --pagar-repasses --de dd/mm/aaaa --ate dd/mm/aaaa --data-pagamento dd/mm/aaaa [--operadora F] "
    "[--repasse APELIDO] [--antecipacao | --nao-antecipacao] [--simular] --usuario NOME");

struct Options {
  QDate start, end, paymentDate;
  ProducerPayments::Names names;
  bool advances = false, noAdvances = false, simulate = false;
  QString user;
};

bool parse(const QStringList &arguments, Options *o, QString *wrong) {
  const QStringList withValue{"--de", "--ate", "--data-pagamento", "--operadora", "--repasse", "--usuario"};
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument == QLatin1String("--pagar-repasses")) continue;
    if (argument == QLatin1String("--antecipacao")) {
      o->advances = true;
    } else if (argument == QLatin1String("--nao-antecipacao")) {
      o->noAdvances = true;
    } else if (argument == QLatin1String("--simular")) {
      o->simulate = true;
    } else if (withValue.contains(argument)) {
      if (i + 1 >= arguments.size()) {
        *wrong = QStringLiteral("Falta o valor de %1.").arg(argument);
        return false;
      }
      const QString value = arguments.at(++i);
      if (argument == QLatin1String("--operadora")) o->names.insurer = value;
      if (argument == QLatin1String("--repasse")) o->names.producer = value;
      if (argument == QLatin1String("--usuario")) o->user = value;
      QDate *date = argument == QLatin1String("--de")               ? &o->start
                    : argument == QLatin1String("--ate")            ? &o->end
                    : argument == QLatin1String("--data-pagamento") ? &o->paymentDate
                                                                    : nullptr;
      if (date) {
        *date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
        if (!date->isValid()) {
          *wrong = QStringLiteral("Data Inválida! %1").arg(value);
          return false;
        }
      }
    } else {
      *wrong = QStringLiteral("Opção desconhecida: %1").arg(argument);
      return false;
    }
  }
  if (!o->start.isValid() || !o->end.isValid()) {
    *wrong = QStringLiteral("Informe o período com --de dd/mm/aaaa --ate dd/mm/aaaa.");
    return false;
  }
  if (o->end < o->start) {
    *wrong = QStringLiteral("Data inferior à data inicial de pesquisa!!");
    return false;
  }
  if (!o->paymentDate.isValid()) {
    *wrong = QStringLiteral("Informe a data do pagamento com --data-pagamento dd/mm/aaaa.");
    return false;
  }
  if (o->advances && o->noAdvances) {
    *wrong = QStringLiteral("Informe --antecipacao ou --nao-antecipacao, não as duas.");
    return false;
  }
  if (o->user.isEmpty()) {
    *wrong = QStringLiteral("Informe o usuário com --usuario NOME.");
    return false;
  }
  return true;
}

}  // namespace

int payProducersCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  QString wrong;
  if (!parse(arguments, &options, &wrong)) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  CommandSession session(config);
  if (!session.start(options.user, err, QStringLiteral("Movimentação > Relatórios > Pagamento Vendedores"))) return 1;

  ProducerPayments::Filter filter{.start = options.start, .end = options.end};
  filter.advances = options.advances     ? ProducerPayments::Advances::Only
                    : options.noAdvances ? ProducerPayments::Advances::Excluded
                                         : ProducerPayments::Advances::All;
  QString error;
  ProducerPayments::Run run;
  if (!ProducerPayments::resolve(programDatabase(), options.names, &filter, &error) ||
      (!options.simulate && (!ProducerPayments::ensureSaleZero(programDatabase(), &error) ||
                             !ProducerPayments::removeEmptyEntries(programDatabase(), options.paymentDate, &error))) ||
      !ProducerPayments::pay(programDatabase(), filter, options.paymentDate, options.simulate, &run, &error)) {
    err << error << Qt::endl;
    return 1;
  }
  out << ProducerPayments::runText(run) << Qt::endl;
  return 0;
}
