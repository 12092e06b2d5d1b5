-- Statement lines and credits as the import writes them, for databases installed before.
-- The statement lines are written once per import and their outcome once per line, and only the
-- statement's report reads them, whole: indexes on the outcome and the name cost every import and gain
-- nothing. Every earlier-credit look-up names the sale, which the key (producao, parcelas) serves; the one
-- led by the insurer repeated it on every credit written.
DROP INDEX IF EXISTS ix_retorno_obs ON retorno;
DROP INDEX IF EXISTS ix_retorno_nome ON retorno;
DROP INDEX IF EXISTS ix_conta_produtor_credito_unico ON conta_produtor;
-- A line's outcome is written over the empty one it was inserted with: at a fixed width the row is
-- rewritten in place instead of growing out of its page. No outcome ends in a blank, which CHAR drops.
ALTER TABLE retorno MODIFY obs CHAR(30) NULL;
