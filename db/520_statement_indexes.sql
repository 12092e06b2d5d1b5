-- Indexes an import paid for on every line without a reader to gain from them; dropped from databases
-- installed before. The statement lines are written once per import and their outcome once per line,
-- and only the statement's report reads them, whole. Every earlier-credit look-up names the sale, which
-- the key (producao, parcelas) serves; the one led by the insurer repeated it on every credit written.
DROP INDEX IF EXISTS ix_retorno_obs ON retorno;
DROP INDEX IF EXISTS ix_retorno_nome ON retorno;
DROP INDEX IF EXISTS ix_conta_produtor_credito_unico ON conta_produtor;
