/*
 * Pays the producers' entries of a period from the command line, as the payment screen does. The
 * options give the period, the payment date and the filters, and a session starts under the user
 * with that screen's rights. The given names are resolved into the filter, then
 * ProducerPayments::pay runs, recording nothing when --simular is given. The run's text is then
 * printed.
 */
#include "commissions/pagarrepassescommand.h"

#include "app/commandline.h"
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

// The period of the payments, their date and the filters of the payment screen.
CommandLine commandLine(Options *o) {
  return CommandLine(kUsage)
      .flag(QStringLiteral("--pagar-repasses"))
      .flag(QStringLiteral("--antecipacao"), &o->advances)
      .flag(QStringLiteral("--nao-antecipacao"), &o->noAdvances)
      .flag(QStringLiteral("--simular"), &o->simulate)
      .date(QStringLiteral("--data-pagamento"), &o->paymentDate)
      .text(QStringLiteral("--operadora"), &o->names.insurer)
      .text(QStringLiteral("--repasse"), &o->names.producer)
      .period(&o->start, &o->end)
      .require([o] { return o->paymentDate.isValid(); },
               QStringLiteral("Informe a data do pagamento com --data-pagamento dd/mm/aaaa."))
      .require([o] { return !(o->advances && o->noAdvances); },
               QStringLiteral("Informe --antecipacao ou --nao-antecipacao, não as duas."))
      .user(&o->user);
}

}  // namespace

int payProducersCommand(const QStringList &arguments, const AppConfig &config, QTextStream &out, QTextStream &err) {
  Options options;
  // A failed read means wrong use, hence 2; a failed session start returns 1.
  if (!commandLine(&options).read(arguments, err)) return 2;
  CommandSession session(config);
  if (!session.start(options.user, err, QStringLiteral("Movimentação > Relatórios > Pagamento Vendedores"))) return 1;

  ProducerPayments::Filter filter{.start = options.start, .end = options.end};
  // Neither flag selects all entries, and the require refuses both at once, so exactly one of the
  // three cases applies.
  filter.advances = options.advances     ? ProducerPayments::Advances::Only
                    : options.noAdvances ? ProducerPayments::Advances::Excluded
                                         : ProducerPayments::Advances::All;
  QString error;
  ProducerPayments::Run run;
  // The steps short-circuit in order. The names are resolved first, then ensureSaleZero and
  // removeEmptyEntries run only outside a simulation, and pay runs last with the simulate flag.
  // The first failure's message goes to err through CommandLine::failure.
  if (!ProducerPayments::resolve(programDatabase(), options.names, &filter, &error) ||
      (!options.simulate && (!ProducerPayments::ensureSaleZero(programDatabase(), &error) ||
                             !ProducerPayments::removeEmptyEntries(programDatabase(), options.paymentDate, &error))) ||
      !ProducerPayments::pay(programDatabase(), filter, options.paymentDate, options.simulate, &run, &error))
    return CommandLine::failure(err, error);
  out << ProducerPayments::runText(run) << Qt::endl;
  return 0;
}
