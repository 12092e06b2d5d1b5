-- The closed period: the date up to which the books are closed. The server refuses every row of the
-- ledger, the cash flow, the receivables, the payables and the producers' payment runs that is dated
-- on or before it, whether written, changed or deleted, with the text the program shows, so that no
-- path (another program, a hand-typed statement) slips past the program's own checks.
-- What dates a row: a ledger entry, a cash row and a payment run their `data`; a receivable or payable
-- its settlement date `pgto` (an open document has no booking date; settling today an installment due
-- in a closed month is today's event). A change is refused when the row's date before or after it is
-- closed and it touches what was booked; the cached running balances, the reconciliation marks, the
-- "paid" mark a payment run sets on the credits it pays and the batch numbers stay writable.

SET NAMES utf8mb4;

ALTER TABLE parametros ADD COLUMN IF NOT EXISTS periodo_fechado DATE NULL;

DELIMITER $$

-- Refuses when either date is closed; reads the parameters only when a date is given.
CREATE OR REPLACE PROCEDURE sp_periodo_aberto(p_antes DATE, p_depois DATE)
  SQL SECURITY INVOKER
BEGIN
  DECLARE v_fechado DATE DEFAULT NULL;
  DECLARE v_texto VARCHAR(64);
  IF p_antes IS NOT NULL OR p_depois IS NOT NULL THEN
    SELECT MAX(periodo_fechado) INTO v_fechado FROM parametros;
    IF v_fechado IS NOT NULL AND (p_antes <= v_fechado OR p_depois <= v_fechado) THEN
      SET v_texto = CONCAT('Período fechado até ', DATE_FORMAT(v_fechado, '%d/%m/%Y'));
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_texto;
    END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_conta_produtor_fechado_i BEFORE INSERT ON conta_produtor FOR EACH ROW
  CALL sp_periodo_aberto(NULL, NEW.data)$$
CREATE OR REPLACE TRIGGER tr_conta_produtor_fechado_u BEFORE UPDATE ON conta_produtor FOR EACH ROW
  IF NOT (OLD.data <=> NEW.data AND OLD.credito <=> NEW.credito AND OLD.debito <=> NEW.debito
          AND OLD.repasse <=> NEW.repasse AND OLD.producao <=> NEW.producao AND OLD.parcelas <=> NEW.parcelas
          AND OLD.seguradora <=> NEW.seguradora AND OLD.historico <=> NEW.historico
          AND OLD.cancelado <=> NEW.cancelado) THEN
    CALL sp_periodo_aberto(OLD.data, NEW.data);
  END IF$$
CREATE OR REPLACE TRIGGER tr_conta_produtor_fechado_d BEFORE DELETE ON conta_produtor FOR EACH ROW
  CALL sp_periodo_aberto(OLD.data, NULL)$$

CREATE OR REPLACE TRIGGER tr_financeiro_fechado_i BEFORE INSERT ON financeiro FOR EACH ROW
  CALL sp_periodo_aberto(NULL, NEW.data)$$
CREATE OR REPLACE TRIGGER tr_financeiro_fechado_u BEFORE UPDATE ON financeiro FOR EACH ROW
  IF NOT (OLD.data <=> NEW.data AND OLD.conta <=> NEW.conta AND OLD.tipo <=> NEW.tipo
          AND OLD.credito <=> NEW.credito AND OLD.debito <=> NEW.debito AND OLD.planoconta <=> NEW.planoconta
          AND OLD.historico <=> NEW.historico AND OLD.doc <=> NEW.doc) THEN
    CALL sp_periodo_aberto(OLD.data, NEW.data);
  END IF$$
CREATE OR REPLACE TRIGGER tr_financeiro_fechado_d BEFORE DELETE ON financeiro FOR EACH ROW
  CALL sp_periodo_aberto(OLD.data, NULL)$$

CREATE OR REPLACE TRIGGER tr_docreceber_fechado_i BEFORE INSERT ON docreceber FOR EACH ROW
  CALL sp_periodo_aberto(NULL, NEW.pgto)$$
CREATE OR REPLACE TRIGGER tr_docreceber_fechado_u BEFORE UPDATE ON docreceber FOR EACH ROW
  IF NOT (OLD.pgto <=> NEW.pgto AND OLD.valorpago <=> NEW.valorpago AND OLD.valor <=> NEW.valor
          AND OLD.liquido <=> NEW.liquido AND OLD.conta <=> NEW.conta AND OLD.juros <=> NEW.juros
          AND OLD.desconto <=> NEW.desconto AND OLD.cliente <=> NEW.cliente) THEN
    CALL sp_periodo_aberto(OLD.pgto, NEW.pgto);
  END IF$$
CREATE OR REPLACE TRIGGER tr_docreceber_fechado_d BEFORE DELETE ON docreceber FOR EACH ROW
  CALL sp_periodo_aberto(OLD.pgto, NULL)$$

CREATE OR REPLACE TRIGGER tr_docpagar_fechado_i BEFORE INSERT ON docpagar FOR EACH ROW
  CALL sp_periodo_aberto(NULL, NEW.pgto)$$
CREATE OR REPLACE TRIGGER tr_docpagar_fechado_u BEFORE UPDATE ON docpagar FOR EACH ROW
  IF NOT (OLD.pgto <=> NEW.pgto AND OLD.valorpago <=> NEW.valorpago AND OLD.valor <=> NEW.valor
          AND OLD.conta <=> NEW.conta AND OLD.juros <=> NEW.juros AND OLD.desconto <=> NEW.desconto
          AND OLD.fornecedor <=> NEW.fornecedor) THEN
    CALL sp_periodo_aberto(OLD.pgto, NEW.pgto);
  END IF$$
CREATE OR REPLACE TRIGGER tr_docpagar_fechado_d BEFORE DELETE ON docpagar FOR EACH ROW
  CALL sp_periodo_aberto(OLD.pgto, NULL)$$

CREATE OR REPLACE TRIGGER tr_pagamento_repasse_fechado_i BEFORE INSERT ON pagamento_repasse FOR EACH ROW
  CALL sp_periodo_aberto(NULL, NEW.data)$$
CREATE OR REPLACE TRIGGER tr_pagamento_repasse_fechado_u BEFORE UPDATE ON pagamento_repasse FOR EACH ROW
  IF NOT (OLD.data <=> NEW.data AND OLD.repasse <=> NEW.repasse AND OLD.valor <=> NEW.valor) THEN
    CALL sp_periodo_aberto(OLD.data, NEW.data);
  END IF$$
CREATE OR REPLACE TRIGGER tr_pagamento_repasse_fechado_d BEFORE DELETE ON pagamento_repasse FOR EACH ROW
  CALL sp_periodo_aberto(OLD.data, NULL)$$

DELIMITER ;
