#include "app/reportcommand.h"

#include <QFileInfo>
#include <QApplication>
#include <QTextStream>

#include <cstring>

#include "app/commandline.h"
#include "app/commandsession.h"
#include "app/config.h"
#include "app/mainmenu.h"
#include "common/report/layout.h"
#include "common/report/pdf.h"
#include "common/report/registry.h"
#include "common/report/table.h"
#include "data/connection.h"
#include "data/session.h"

namespace ReportCommand {

namespace {

const QString kUsage = QStringLiteral(
    "Uso: velmora --relatorio NOME [filtros] --saida ARQUIVO.pdf|.csv|.xlsx --usuario NOME\n"
    "     velmora --relatorios");

QString names() {
  QStringList out;
  for (const Report::Declaration *r : Report::Registry::all()) out << QStringLiteral("  ") + r->name;
  return QStringLiteral("Relatórios:\n") + out.join(u'\n');
}

QString filtersOf(const Report::Declaration &report) {
  const QStringList lines = Report::describeFilters(report);
  return QStringLiteral("Filtros de %1:\n").arg(report.name) +
         (lines.isEmpty() ? QStringLiteral("  (nenhum)") : lines.join(u'\n'));
}

// The menu entry that opens the report's screen: the command checks its right as the menu does.
QString menuEntryOf(const Report::Declaration &report) {
  for (const MenuEntry &entry : mainMenu())
    if (entry.kind == MenuEntry::Kind::Screen && entry.screen == report.screen) return entry.path();
  return {};
}

// The offscreen platform warns that a terminal session has no runtime folder; it needs none to draw
// pages, and the warning would only blur the command's own messages.
QtMessageHandler previousHandler = nullptr;
void withoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (previousHandler) previousHandler(type, context, message);
}

struct Options {
  QString report, output, user;
  QStringList filters;
  bool list = false;
};

// The report, its output and user; every other argument is one of the report's filters.
CommandLine commandLine(Options *o) {
  return CommandLine(kUsage)
      .flag(QStringLiteral("--relatorios"), &o->list)
      .text(QStringLiteral("--relatorio"), &o->report)
      .text(QStringLiteral("--saida"), &o->output)
      .text(QStringLiteral("--usuario"), &o->user)
      .others([o](const QString &argument) {
        o->filters << argument;
        return QString();
      });
}

int list(QTextStream &out) {
  for (const Report::Declaration *r : Report::Registry::all()) {
    out << r->name << "  " << r->description << Qt::endl;
    for (const QString &line : Report::describeFilters(*r)) out << "  " << line << Qt::endl;
  }
  out << QStringLiteral("Saída por extensão: .pdf (as páginas impressas), .csv e .xlsx (o relatório como tabela).")
      << Qt::endl;
  return 0;
}

int runReport(const Options &o, QTextStream &out, QTextStream &err) {
  const Report::Declaration *report = Report::Registry::find(o.report);
  if (!report) {
    return CommandLine::wrongUse(err,
                                 o.report.isEmpty() ? QStringLiteral("Informe o relatório com --relatorio NOME.")
                                                    : QStringLiteral("Relatório desconhecido: %1").arg(o.report),
                                 kUsage + u'\n' + names());
  }
  Report::Values values;
  QString wrong;
  if (!Report::parseFilters(*report, o.filters, &values, &wrong))
    return CommandLine::wrongUse(err, wrong, filtersOf(*report));
  const QString suffix = QFileInfo(o.output).suffix().toLower();
  if (o.output.isEmpty() ||
      (suffix != QLatin1String("pdf") && suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx"))) {
    return CommandLine::wrongUse(
        err,
        o.output.isEmpty()
            ? QStringLiteral("Informe o arquivo de saída com --saida ARQUIVO.")
            : QStringLiteral("Extensão de saída não suportada: %1 (use .pdf, .csv ou .xlsx)").arg(o.output),
        kUsage);
  }
  if (o.user.isEmpty())
    return CommandLine::wrongUse(err, QStringLiteral("Informe o usuário com --usuario NOME."), kUsage);

  // a folder that cannot take the file is known before anything is read (or a receipt issued)
  const QFileInfo folder(QFileInfo(o.output).absolutePath());
  if (!folder.isDir() || !folder.isWritable()) {
    return CommandLine::failure(
        err, QStringLiteral("Não foi possível gravar o arquivo %1: a pasta não existe ou não aceita gravação.")
                 .arg(QFileInfo(o.output).absoluteFilePath()));
  }

  CommandSession session(AppConfig::load());
  if (!session.start(o.user, err, menuEntryOf(*report))) return 1;
  QString error;
  Report::Definition definition;
  Report::MapSource rows;
  if (!Report::prepare(*report, programDatabase(), values, &definition, &rows, &error))
    return CommandLine::failure(err, error);
  bool written = false;
  QString outcome;
  if (suffix == QLatin1String("pdf")) {
    const Report::Document doc = definition.layout(rows);
    written = Report::writePdf(doc, o.output, &error);
    outcome = QStringLiteral("%1 página(s)").arg(doc.pageCount());
  } else {
    const Report::Table table = definition.table(rows);
    written = suffix == QLatin1String("csv") ? Report::writeCsv(table, o.output, &error)
                                             : Report::writeXlsx(table, o.output, &error, report->caption);
    outcome = QStringLiteral("%1 linha(s)").arg(table.rows.size());
  }
  if (!written) return CommandLine::failure(err, error);
  out << QStringLiteral("Relatório %1 gravado em %2: %3")
             .arg(report->name, QFileInfo(o.output).absoluteFilePath(), outcome)
      << Qt::endl;
  return 0;
}

int runCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  Options options;
  if (!commandLine(&options).read(arguments, err)) return 2;
  if (options.list && options.report.isEmpty() && options.output.isEmpty() && options.filters.isEmpty())
    return list(out);
  if (options.list) return CommandLine::wrongUse(err, QStringLiteral("--relatorios não leva outras opções."), kUsage);
  return runReport(options, out, err);
}

}  // namespace

int drawing(int argc, char *argv[], int (*command)(const QStringList &arguments, QTextStream &out, QTextStream &err)) {
  // The pages are drawn with Qt Gui's fonts and painter, never shown: the offscreen platform needs no
  // display, and a server without one (or a terminal whose display is out of reach) writes the same pages.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  previousHandler = qInstallMessageHandler(withoutRuntimeFolderWarning);
  QApplication app(argc, argv);  // the charts in some reports are widgets of a graphics scene
  QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
  QTextStream out(stdout), err(stderr);
  return command(QCoreApplication::arguments().mid(1), out, err);
}

int run(int argc, char *argv[]) { return drawing(argc, argv, runCommand); }

}  // namespace ReportCommand
