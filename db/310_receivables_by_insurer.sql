-- The receivables consultation ordered by insurer reads each insurer's documents in due-date order
-- (then by key) through this index, so its first rows need no sort of every document.
CREATE INDEX IF NOT EXISTS ix_docreceber_cliente_vencto ON docreceber (cliente, vencto, cod);
