-- The receivables settled in a period together with the sale and installment each settled: the
-- reconciliation finds those no schedule expected from this index alone, without reading every settled
-- receivable whole. It serves every look-up by settlement date the narrower one served.

DROP INDEX IF EXISTS ix_docreceber_pgto ON docreceber;
CREATE INDEX IF NOT EXISTS ix_docreceber_pgto_parcela ON docreceber (pgto, producao, parc);
