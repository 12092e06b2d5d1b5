-- The month's totals per account and chart code (the monthly processing, a statement's movements before its
-- first day) read from the index alone: the ledger's rows of a date range in date order, with the columns
-- those sums need, so a month of a million rows is one sequential read of the index instead of a look-up of
-- each row.
CREATE INDEX IF NOT EXISTS ix_financeiro_data_totais ON financeiro (data, conta, planoconta, credito, debito);
