/*
 * Holds the main window's menu bar and tool buttons as tables that are each built once and kept
 * for the process. Four helpers make the menu rows, one for each sort of row. findMenuEntry finds
 * a screen entry by its path, and decideMenuEntry hands that entry's right and rule to AccessGate.
 * The tool-button table names its entries by the same path strings, so renaming a caption or
 * sub-menu here means renaming it in the button paths as well.
 */
#include "app/mainmenu.h"

namespace {

using Kind = MenuEntry::Kind;
using Rule = AccessGate::Rule;

// Entries join a sub-menu by equal names, so each name is written once here and shared by entries
// and paths.
const QString kCadastro = QStringLiteral("Cadastro");
const QString kProducao = QStringLiteral("Produção");
const QString kMovimentacao = QStringLiteral("Movimentação");
const QString kFinanceiro = QStringLiteral("Financeiro");
const QString kFerramentas = QStringLiteral("Ferramentas");
const QString kIndividual = QStringLiteral("Individual/Adesão");
const QString kPme = QStringLiteral("PME");
const QString kAuto = QStringLiteral("AUTO/RE/Consorcio/Vidas");
const QString kRelatorios = QStringLiteral("Relatórios");

// The right is read as Latin-1 because it names a usuarios column, while captions and titles are
// UTF-8 for their accents. "Conta do Vendedor" with right movimentacao gets ExactlyFive;
// "Clientes/Seguradoras" with right tabelas gets NotZero.
MenuEntry screen(QStringList menus, const char *caption, const char *right, const char *cls,
                 const char *title = nullptr) {
  MenuEntry e;
  e.menus = std::move(menus);
  e.caption = QString::fromUtf8(caption);
  e.right = QString::fromLatin1(right);
  // The commission and producer-account entries are for full rights only.
  e.rule = e.right == QLatin1String("movimentacao") ? Rule::ExactlyFive : Rule::NotZero;
  e.screen = QString::fromLatin1(cls);
  if (title) e.title = QString::fromUtf8(title);
  return e;
}

// Unlike screen(), it sets no right, so the rule stays None and the entry is tied to no usuarios
// column.
MenuEntry open(QStringList menus, const char *caption, const char *cls) {
  MenuEntry e;
  e.menus = std::move(menus);
  e.caption = QString::fromUtf8(caption);
  e.screen = QString::fromLatin1(cls);
  return e;
}

// No screen is set; the kind alone decides what the main window runs for it.
MenuEntry command(QStringList menus, const char *caption, Kind kind) {
  MenuEntry e;
  e.menus = std::move(menus);
  e.caption = QString::fromUtf8(caption);
  e.kind = kind;
  return e;
}

// Only the menus are set; its path is the menu path followed by " > " and an empty caption, and
// findMenuEntry never returns it.
MenuEntry separator(QStringList menus) {
  MenuEntry e;
  e.menus = std::move(menus);
  e.kind = Kind::Separator;
  return e;
}

QList<MenuEntry> buildMenu() {
  // One list per menu or sub-menu, from the bar down.
  const QStringList cad{kCadastro}, prod{kProducao}, ind{kProducao, kIndividual}, pme{kProducao, kPme},
      aut{kProducao, kAuto}, mov{kMovimentacao}, movRel{kMovimentacao, kRelatorios}, fin{kFinanceiro},
      finRel{kFinanceiro, kRelatorios}, fer{kFerramentas};
  // Rows appear in display order, so under Produção the three sub-menus come first, then the
  // entries placed on Produção itself. TFrmCadFornecedores opens from Cadastro with right tabelas
  // and from Financeiro with right financeiro, each with its own title. "Sair" has no menus, so it
  // sits on the bar itself.
  return {
      screen(cad, "Administradoras", "cadastro", "TFrmAdministradoras"),
      screen(cad, "Clientes/Seguradoras", "tabelas", "TFrmClientes"),
      screen(cad, "Entidades", "cadastro", "TFrmEntidades"),
      screen(cad, "Produtores/Vendedores", "tabelas", "TFrmCadFornecedores", "Cadastro de Produtores/Vendedores"),
      screen(cad, "Produtos", "tabelas", "TFrmProdutos"),
      screen(cad, "Profissões", "cadastro", "TFrmProfissoes"),
      screen(cad, "Regiões", "cadastro", "TFrmRegioes"),
      screen(cad, "Status Propostas", "tabelas", "TFrmStatusProp"),
      separator(cad),
      screen(cad, "Usuários", "usuarios", "TFrmCadUsuarios"),
      screen(cad, "Parâmetros", "parametros", "TFrmParametros"),

      screen(ind, "Cadastro", "individual", "TFrmPlanoSaudeInd"),
      screen(ind, "Relatório", "individual", "TFrmPlanoSaudeIndRel"),
      screen(ind, "Curva ABC", "individual", "TFrmCurvaABCInd"),
      screen(pme, "Cadastro", "individual", "TFrmPlanoSaudeEmp"),
      screen(pme, "Relatório", "individual", "TFrmPlanoSaudeEmpRel"),
      screen(pme, "Curva ABC", "individual", "TFrmCurvaABCPME"),
      separator(pme),
      screen(pme, "Importar", "individual", "TFrmPlanoSaudeEmpImp"),
      screen(aut, "Cadastro", "individual", "TFrmProducao"),
      screen(aut, "Clientes Seguro Auto", "individual", "TFrmClientesAuto"),
      separator(aut),
      screen(aut, "Relatório de Produção Auto/RE/Consórcio/Vidas", "individual", "TFrmSegurosAutoRel"),
      screen(aut, "Relatório de Comissão Auto/RE/Consórcio/Vidas", "individual", "TFrmComissaoAutoRE"),
      screen(aut, "Relatório - Curva ABC Auto/RE/Consórcio/Vidas", "individual", "TFrmCurvaABCAuto"),
      separator(prod),
      screen(prod, "Consultar Segurado/Terceiro", "producao", "TFrmConsSegurado"),
      separator(prod),
      screen(prod, "Metas", "producao", "TfrmMetas"),

      screen(mov, "Conta do Vendedor", "movimentacao", "TFrmContaVendedor"),
      separator(mov),
      screen(mov, "Alterar Comissões", "movimentacao", "TFrmAlterarComissoes"),
      screen(mov, "Baixar Extrato de Comissões", "movimentacao", "TFrmBaixarParcAut"),
      screen(mov, "Baixar/Antecipar Parcela Manualmente", "movimentacao", "TFrmBaixarParcManual"),
      screen(mov, "Comissão de Seguradora/Corretora", "movimentacao", "TFrmComSeguradoraCorretora"),
      screen(mov, "Comissionamento Personalizado", "movimentacao", "TFrmComPersonal"),
      screen(mov, "Conciliação de Comissões", "movimentacao", "TFrmConciliacao"),
      separator(mov),
      screen(movRel, "Pagamento Vendedores", "movimentacao", "TFrmPgtoVendedores"),

      screen(fin, "Documentos a Receber", "financeiro", "TFrmReceber"),
      screen(fin, "Documentos a Pagar", "financeiro", "TFrmPagar"),
      screen(fin, "Fluxo de Caixa", "financeiro", "TFrmFinanceiro"),
      screen(fin, "Fornecedores", "financeiro", "TFrmCadFornecedores", "Cadastro de Fornecedores"),
      screen(fin, "Plano de Contas", "financeiro", "TFrmPlanoContas"),
      screen(fin, "Contas Corrente", "financeiro", "TFrmContasCorrentes"),
      // The cost-centre entry opens the bank-account screen as well.
      screen(fin, "Centro de Custo", "financeiro", "TFrmContasCorrentes"),
      separator(fin),
      screen(finRel, "Resumo Financeiro", "financeiro", "TFrmResumoGerenciais"),

      command(fer, "Agenda", Kind::NoAction),
      open(fer, "Alterar Senha", "TFrmAlterarSenha"),
      open(fer, "Auditoria", "TFrmRastro"),
      separator(fer),
      command(fer, "Conectar BD", Kind::Reconnect),
      command(fer, "Finalizar Excel", Kind::EndSpreadsheets),

      command({}, "Sair", Kind::Quit),
  };
}

}  // namespace

// {"Produção", "PME"} with "Cadastro" gives "Produção > PME > Cadastro"; a bar entry such as
// "Sair" gives just "Sair".
QString MenuEntry::path() const {
  QStringList parts = menus;
  parts << caption;
  return parts.join(QStringLiteral(" > "));
}

// Built on the first call and kept for the process, so the pointers findMenuEntry returns stay
// valid.
const QList<MenuEntry> &mainMenu() {
  static const QList<MenuEntry> entries = buildMenu();
  return entries;
}

// A linear scan in which the first match wins; only Screen entries match, so commands, separators
// and "Sair" give null.
const MenuEntry *findMenuEntry(const QString &path) {
  for (const MenuEntry &entry : mainMenu())
    if (entry.kind == MenuEntry::Kind::Screen && entry.path() == path) return &entry;
  return nullptr;
}

// An unknown path refuses without calling the gate and leaves the error text untouched.
AccessGate::Decision decideMenuEntry(const QString &path, const QString &user, QString *error) {
  const MenuEntry *entry = findMenuEntry(path);
  if (!entry) return AccessGate::Decision::Refused;
  return AccessGate::decide(entry->right, entry->rule, user, error);
}

// Left to right as shown; each entryPath must equal the path() of a menu row, and "Sair" names the
// bar's Quit entry.
const QList<ToolButtonEntry> &mainToolButtons() {
  static const QList<ToolButtonEntry> buttons{
      {QStringLiteral("tbvendedores"), QStringLiteral("Vendedores"),
       QStringLiteral("Cadastro de Vendedores/Produtores"), QStringLiteral("Cadastro > Produtores/Vendedores")},
      {QStringLiteral("tbpme"), QStringLiteral("P.M.E."), QStringLiteral("Plano de Saúde Empresarial"),
       QStringLiteral("Produção > PME > Cadastro")},
      {QStringLiteral("tbadesao"), QStringLiteral("Adesão"), QStringLiteral("Plano de Saúde Individual/Adesão"),
       QStringLiteral("Produção > Individual/Adesão > Cadastro")},
      {QStringLiteral("tbbaixarextrato"), QStringLiteral("Baixar Extrato de Comissões"),
       QStringLiteral("Baixar Extrato de Comissões"), QStringLiteral("Movimentação > Baixar Extrato de Comissões")},
      {QStringLiteral("tbcontavendedor"), QStringLiteral("Conta do Vendedor"), QStringLiteral("Conta do Vendedor"),
       QStringLiteral("Movimentação > Conta do Vendedor")},
      {QStringLiteral("tbpgtovendedores"), QStringLiteral("Pagamento Vendedores"),
       QStringLiteral("Pagamento Vendedores"), QStringLiteral("Movimentação > Relatórios > Pagamento Vendedores")},
      {QStringLiteral("tbdocreceber"), QStringLiteral("Doc Receber"), QStringLiteral("Documentos a Receber"),
       QStringLiteral("Financeiro > Documentos a Receber")},
      {QStringLiteral("tbdocpagar"), QStringLiteral("Doc Pagar"), QStringLiteral("Documentos a Pagar"),
       QStringLiteral("Financeiro > Documentos a Pagar")},
      {QStringLiteral("tbsair"), QStringLiteral("Sair"), QStringLiteral("Sair do sistema"), QStringLiteral("Sair")},
  };
  return buttons;
}
