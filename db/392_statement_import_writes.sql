-- What every statement import writes, made cheaper now that `retorno` keeps the lines of every batch.

SET NAMES utf8mb4;

-- No reader looks statement lines up by their printed key (the report sorts one batch's lines in memory);
-- kept over every batch, the index made each import's 100,000 inserts land at random in a growing tree.
DROP INDEX IF EXISTS ix_retorno_apolice ON retorno;

-- The expected installment is written for open installments only: the test is made in the trigger, so that
-- the settled installments a statement inserts (100,000 in a large one) no longer each call the procedure.
DELIMITER $$

CREATE OR REPLACE TRIGGER tr_docreceber_previsto_i AFTER INSERT ON docreceber FOR EACH ROW
BEGIN
  IF NEW.pgto IS NULL THEN
    CALL sp_parcela_prevista(NEW.producao, NEW.parc, NEW.cliente, NEW.vencto, COALESCE(NEW.liquido, NEW.valor),
                             NEW.doc, NEW.pgto);
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_docreceber_previsto_u AFTER UPDATE ON docreceber FOR EACH ROW
BEGIN
  IF NEW.pgto IS NULL THEN
    CALL sp_parcela_prevista(NEW.producao, NEW.parc, NEW.cliente, NEW.vencto, COALESCE(NEW.liquido, NEW.valor),
                             NEW.doc, NEW.pgto);
  END IF;
END$$

DELIMITER ;
