-- Every statement import keeps its lines: `retorno` holds the lines of each batch (its `lote`), no longer
-- only the last statement's, so that the lines of any batch can be found again by their file and row, and
-- a batch can tell what it set on the installments it changed.

SET NAMES utf8mb4;

-- The sheet row a line was read from; null for lines kept before.
ALTER TABLE retorno ADD COLUMN IF NOT EXISTS linha INT NULL;
-- A batch's lines, and the last read's, found by their batch (an analysis read keeps its lines with none).
CREATE INDEX IF NOT EXISTS ix_retorno_lote ON retorno (lote);

-- The account the batch's settlements credited, as chosen on the import; null for none.
ALTER TABLE lote_extrato ADD COLUMN IF NOT EXISTS conta VARCHAR(5) NULL;
CREATE INDEX IF NOT EXISTS ix_lote_extrato_data_credito ON lote_extrato (data_credito);
-- The amount the batch settled an installment it changed with (paid and net amount alike).
ALTER TABLE lote_extrato_parcela ADD COLUMN IF NOT EXISTS pago DOUBLE NULL;
-- Batches written before: their account and settled amounts as their installments still show them.
UPDATE lote_extrato L SET conta = (SELECT MIN(D.conta) FROM docreceber D WHERE D.lote = L.lote)
 WHERE L.conta IS NULL AND L.desfeito_em IS NULL;
UPDATE lote_extrato_parcela P JOIN docreceber D ON D.cod = P.cod AND D.lote = P.lote SET P.pago = D.valorpago
 WHERE P.pago IS NULL AND P.acao = 'A';
