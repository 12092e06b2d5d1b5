-- The closed period: the date up to which the books are closed. The server refuses every row of the
-- ledger, the cash flow, the receivables, the payables and the producers' payment runs that is dated
-- on or before it, whether written, changed or deleted, with the text the program shows, so that no
-- path (another program, a hand-typed statement) slips past the program's own checks.
-- What dates a row: a ledger entry, a cash row and a payment run their `data`; a receivable or payable
-- its settlement date `pgto` (an open document has no booking date; settling today an installment due
-- in a closed month is today's event). A change is refused when the row's date before or after it is
-- closed and it touches what was booked; the cached running balances, the reconciliation marks, the
-- "paid" mark a payment run sets on the credits it pays and the batch numbers stay writable.
--
-- The closing date is read once per statement, not once per row: a statement's rows share its start time
-- (NOW(6)), and the date read at its first dated row is kept in the session beside that time. A statement
-- importing thousands of rows pays one read. (A session that pins its clock with SET timestamp reads it
-- once per pinned instant.)

SET NAMES utf8mb4;

ALTER TABLE parametros ADD COLUMN IF NOT EXISTS periodo_fechado DATE NULL;

DELIMITER $$

-- The closing date of this statement, read afresh.
CREATE OR REPLACE PROCEDURE sp_periodo_fechado_le()
  SQL SECURITY INVOKER
  SET @velmora_fechado = (SELECT MAX(periodo_fechado) FROM parametros), @velmora_fechado_em = NOW(6)$$

-- The refusal, with the program's text.
CREATE OR REPLACE PROCEDURE sp_periodo_fechado_recusa()
  SQL SECURITY INVOKER
BEGIN
  DECLARE v_texto VARCHAR(64) DEFAULT CONCAT('Período fechado até ', DATE_FORMAT(@velmora_fechado, '%d/%m/%Y'));
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_texto;
END$$

-- The ledger: an entry by its date.
CREATE OR REPLACE TRIGGER tr_conta_produtor_fechado_i BEFORE INSERT ON conta_produtor FOR EACH ROW
BEGIN
  IF NEW.data IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF NEW.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_conta_produtor_fechado_u BEFORE UPDATE ON conta_produtor FOR EACH ROW
BEGIN
  IF NOT (OLD.data <=> NEW.data AND OLD.credito <=> NEW.credito AND OLD.debito <=> NEW.debito
          AND OLD.repasse <=> NEW.repasse AND OLD.producao <=> NEW.producao AND OLD.parcelas <=> NEW.parcelas
          AND OLD.seguradora <=> NEW.seguradora AND OLD.historico <=> NEW.historico
          AND OLD.cancelado <=> NEW.cancelado)
      AND (OLD.data IS NOT NULL OR NEW.data IS NOT NULL) THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.data <= @velmora_fechado OR NEW.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_conta_produtor_fechado_d BEFORE DELETE ON conta_produtor FOR EACH ROW
BEGIN
  IF OLD.data IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

-- The cash flow: a row by its date.
CREATE OR REPLACE TRIGGER tr_financeiro_fechado_i BEFORE INSERT ON financeiro FOR EACH ROW
BEGIN
  IF NEW.data IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF NEW.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_financeiro_fechado_u BEFORE UPDATE ON financeiro FOR EACH ROW
BEGIN
  IF NOT (OLD.data <=> NEW.data AND OLD.conta <=> NEW.conta AND OLD.tipo <=> NEW.tipo
          AND OLD.credito <=> NEW.credito AND OLD.debito <=> NEW.debito AND OLD.planoconta <=> NEW.planoconta
          AND OLD.historico <=> NEW.historico AND OLD.doc <=> NEW.doc)
      AND (OLD.data IS NOT NULL OR NEW.data IS NOT NULL) THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.data <= @velmora_fechado OR NEW.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_financeiro_fechado_d BEFORE DELETE ON financeiro FOR EACH ROW
BEGIN
  IF OLD.data IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

-- The receivables: a document by its settlement date.
CREATE OR REPLACE TRIGGER tr_docreceber_fechado_i BEFORE INSERT ON docreceber FOR EACH ROW
BEGIN
  IF NEW.pgto IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF NEW.pgto <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_docreceber_fechado_u BEFORE UPDATE ON docreceber FOR EACH ROW
BEGIN
  IF NOT (OLD.pgto <=> NEW.pgto AND OLD.valorpago <=> NEW.valorpago AND OLD.valor <=> NEW.valor
          AND OLD.liquido <=> NEW.liquido AND OLD.conta <=> NEW.conta AND OLD.juros <=> NEW.juros
          AND OLD.desconto <=> NEW.desconto AND OLD.cliente <=> NEW.cliente)
      AND (OLD.pgto IS NOT NULL OR NEW.pgto IS NOT NULL) THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.pgto <= @velmora_fechado OR NEW.pgto <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_docreceber_fechado_d BEFORE DELETE ON docreceber FOR EACH ROW
BEGIN
  IF OLD.pgto IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.pgto <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

-- The payables: a bill by its payment date.
CREATE OR REPLACE TRIGGER tr_docpagar_fechado_i BEFORE INSERT ON docpagar FOR EACH ROW
BEGIN
  IF NEW.pgto IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF NEW.pgto <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_docpagar_fechado_u BEFORE UPDATE ON docpagar FOR EACH ROW
BEGIN
  IF NOT (OLD.pgto <=> NEW.pgto AND OLD.valorpago <=> NEW.valorpago AND OLD.valor <=> NEW.valor
          AND OLD.conta <=> NEW.conta AND OLD.juros <=> NEW.juros AND OLD.desconto <=> NEW.desconto
          AND OLD.fornecedor <=> NEW.fornecedor)
      AND (OLD.pgto IS NOT NULL OR NEW.pgto IS NOT NULL) THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.pgto <= @velmora_fechado OR NEW.pgto <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_docpagar_fechado_d BEFORE DELETE ON docpagar FOR EACH ROW
BEGIN
  IF OLD.pgto IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.pgto <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

-- The producers' payment runs: a payment by its date.
CREATE OR REPLACE TRIGGER tr_pagamento_repasse_fechado_i BEFORE INSERT ON pagamento_repasse FOR EACH ROW
BEGIN
  IF NEW.data IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF NEW.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_pagamento_repasse_fechado_u BEFORE UPDATE ON pagamento_repasse FOR EACH ROW
BEGIN
  IF NOT (OLD.data <=> NEW.data AND OLD.repasse <=> NEW.repasse AND OLD.valor <=> NEW.valor)
      AND (OLD.data IS NOT NULL OR NEW.data IS NOT NULL) THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.data <= @velmora_fechado OR NEW.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_pagamento_repasse_fechado_d BEFORE DELETE ON pagamento_repasse FOR EACH ROW
BEGIN
  IF OLD.data IS NOT NULL THEN
    IF NOT (@velmora_fechado_em <=> NOW(6)) THEN CALL sp_periodo_fechado_le(); END IF;
    IF OLD.data <= @velmora_fechado THEN CALL sp_periodo_fechado_recusa(); END IF;
  END IF;
END$$

DELIMITER ;
