#include "app/reportcommand.h"

#include <QFileInfo>
#include <QApplication>
#include <QTextStream>

#include <cstring>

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

bool parse(const QStringList &arguments, Options *o, QString *wrong) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &a = arguments.at(i);
    if (a == QLatin1String("--relatorios")) {
      o->list = true;
      continue;
    }
    if (a == QLatin1String("--relatorio") || a == QLatin1String("--saida") || a == QLatin1String("--usuario")) {
      if (i + 1 >= arguments.size()) {
        *wrong = QStringLiteral("Falta o valor de %1.").arg(a);
        return false;
      }
      QString &into = a == QLatin1String("--relatorio") ? o->report
                      : a == QLatin1String("--saida")   ? o->output
                                                        : o->user;
      into = arguments.at(++i);
      continue;
    }
    o->filters << a;
  }
  return true;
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
    err << (o.report.isEmpty() ? QStringLiteral("Informe o relatório com --relatorio NOME.")
                               : QStringLiteral("Relatório desconhecido: %1").arg(o.report))
        << Qt::endl
        << kUsage << Qt::endl
        << names() << Qt::endl;
    return 2;
  }
  Report::Values values;
  QString wrong;
  if (!Report::parseFilters(*report, o.filters, &values, &wrong)) {
    err << wrong << Qt::endl << filtersOf(*report) << Qt::endl;
    return 2;
  }
  const QString suffix = QFileInfo(o.output).suffix().toLower();
  if (o.output.isEmpty() ||
      (suffix != QLatin1String("pdf") && suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx"))) {
    err << (o.output.isEmpty()
                ? QStringLiteral("Informe o arquivo de saída com --saida ARQUIVO.")
                : QStringLiteral("Extensão de saída não suportada: %1 (use .pdf, .csv ou .xlsx)").arg(o.output))
        << Qt::endl
        << kUsage << Qt::endl;
    return 2;
  }
  if (o.user.isEmpty()) {
    err << QStringLiteral("Informe o usuário com --usuario NOME.") << Qt::endl << kUsage << Qt::endl;
    return 2;
  }

  // a folder that cannot take the file is known before anything is read (or a receipt issued)
  const QFileInfo folder(QFileInfo(o.output).absolutePath());
  if (!folder.isDir() || !folder.isWritable()) {
    err << QStringLiteral("Não foi possível gravar o arquivo %1: a pasta não existe ou não aceita gravação.")
               .arg(QFileInfo(o.output).absoluteFilePath())
        << Qt::endl;
    return 1;
  }

  CommandSession session(AppConfig::load());
  if (!session.start(o.user, err, menuEntryOf(*report))) return 1;
  QString error;
  Report::Definition definition;
  Report::MapSource rows;
  if (!Report::prepare(*report, programDatabase(), values, &definition, &rows, &error)) {
    err << error << Qt::endl;
    return 1;
  }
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
  if (!written) {
    err << error << Qt::endl;
    return 1;
  }
  out << QStringLiteral("Relatório %1 gravado em %2: %3")
             .arg(report->name, QFileInfo(o.output).absoluteFilePath(), outcome)
      << Qt::endl;
  return 0;
}

int runCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
  Options options;
  QString wrong;
  if (!parse(arguments, &options, &wrong)) {
    err << wrong << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
  if (options.list && options.report.isEmpty() && options.output.isEmpty() && options.filters.isEmpty())
    return list(out);
  if (options.list) {
    err << QStringLiteral("--relatorios não leva outras opções.") << Qt::endl << kUsage << Qt::endl;
    return 2;
  }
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
