-- Commission reconciliation: what each operator was expected to pay per installment against what its
-- statements paid, the reasons given to the lines that need one, and the tolerance and grace days.

SET NAMES utf8mb4;

-- How much a payment may differ from the expected amount and still count as received: an amount, or a
-- percentage of the expected amount when one is set; and the days after the due date before an unpaid
-- installment is overdue.
ALTER TABLE parametros ADD COLUMN IF NOT EXISTS conc_tolerancia DOUBLE NULL DEFAULT 0.05;
ALTER TABLE parametros ADD COLUMN IF NOT EXISTS conc_tolerancia_perc DOUBLE NULL DEFAULT 0;
ALTER TABLE parametros ADD COLUMN IF NOT EXISTS conc_carencia INT NULL DEFAULT 45;
UPDATE parametros SET conc_tolerancia = 0.05 WHERE conc_tolerancia IS NULL;
UPDATE parametros SET conc_tolerancia_perc = 0 WHERE conc_tolerancia_perc IS NULL;
UPDATE parametros SET conc_carencia = 45 WHERE conc_carencia IS NULL;

-- The installment a sale's schedule expects, as it stood while open: its due date and net amount. A
-- settlement overwrites `liquido` with the amount received, and a statement that settles by replacement
-- deletes the open row and inserts a settled one dated on the credit; this row keeps what was expected.
-- The remainder of a partial payment ("…/01") is no installment of its own and leaves it alone.
CREATE TABLE IF NOT EXISTS parcela_prevista (
  producao INT NOT NULL,               -- seguros.codigo
  parc     INT NOT NULL,
  cliente  INT NOT NULL,               -- the operator
  vencto   DATE NOT NULL,
  liquido  DOUBLE NOT NULL,
  PRIMARY KEY (producao, parc),
  KEY ix_parcela_prevista_vencto (vencto, cliente)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

DELIMITER $$

CREATE OR REPLACE PROCEDURE sp_parcela_prevista(p_producao INT, p_parc INT, p_cliente INT, p_vencto DATE,
                                                p_liquido DOUBLE, p_doc VARCHAR(20), p_pgto DATE)
  SQL SECURITY INVOKER
BEGIN
  IF p_pgto IS NULL AND p_producao IS NOT NULL AND p_parc IS NOT NULL AND p_doc NOT LIKE '%/__' THEN
    INSERT INTO parcela_prevista (producao, parc, cliente, vencto, liquido)
      VALUES (p_producao, p_parc, p_cliente, p_vencto, p_liquido)
      ON DUPLICATE KEY UPDATE cliente = VALUES(cliente), vencto = VALUES(vencto), liquido = VALUES(liquido);
  END IF;
END$$

CREATE OR REPLACE TRIGGER tr_docreceber_previsto_i AFTER INSERT ON docreceber FOR EACH ROW
  CALL sp_parcela_prevista(NEW.producao, NEW.parc, NEW.cliente, NEW.vencto, COALESCE(NEW.liquido, NEW.valor),
                           NEW.doc, NEW.pgto)$$

CREATE OR REPLACE TRIGGER tr_docreceber_previsto_u AFTER UPDATE ON docreceber FOR EACH ROW
  CALL sp_parcela_prevista(NEW.producao, NEW.parc, NEW.cliente, NEW.vencto, COALESCE(NEW.liquido, NEW.valor),
                           NEW.doc, NEW.pgto)$$

DELIMITER ;

-- Installments of a database installed before: the open ones as they stand; the settled ones with what
-- they hold, except the rows a statement inserted already settled (issued, due and paid the same day),
-- which no schedule expected.
INSERT IGNORE INTO parcela_prevista (producao, parc, cliente, vencto, liquido)
  SELECT producao, parc, cliente, vencto, COALESCE(liquido, valor) FROM docreceber
   WHERE producao IS NOT NULL AND parc IS NOT NULL AND pgto IS NULL AND doc NOT LIKE '%/__';
INSERT IGNORE INTO parcela_prevista (producao, parc, cliente, vencto, liquido)
  SELECT producao, parc, cliente, vencto, COALESCE(liquido, valor) FROM docreceber
   WHERE producao IS NOT NULL AND parc IS NOT NULL AND pgto IS NOT NULL AND doc NOT LIKE '%/__'
     AND NOT (emissao = vencto AND vencto = pgto);

-- The reasons a line of the reconciliation can be given.
CREATE TABLE IF NOT EXISTS motivoconciliacao (
  codigo    INT NOT NULL PRIMARY KEY,
  descricao VARCHAR(40) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
INSERT IGNORE INTO motivoconciliacao (codigo, descricao) VALUES
  (1, 'Contestado com a operadora'), (2, 'Cliente inadimplente'), (3, 'Cancelamento'),
  (4, 'Pago em outra proposta'), (5, 'Outro');

-- Every reason given to a line, kept: the latest of a line is its reason now, the earlier ones its history.
-- `chave` names the line the same way month after month: "P<sale>/<installment>" for an expected
-- installment, "D<cod>" for a settled receivable, "C<codigo>" for a ledger credit, "R<codigo>" for a
-- statement line without sale.
CREATE TABLE IF NOT EXISTS conciliacao_motivo (
  codigo  INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  chave   VARCHAR(30) NOT NULL,
  motivo  INT NOT NULL,                -- motivoconciliacao.codigo
  obs     VARCHAR(200) NULL,
  usuario VARCHAR(20) NOT NULL,
  data    DATETIME NOT NULL,
  KEY ix_conciliacao_motivo_chave (chave, codigo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Settled receivables and ledger credits of a period, looked up by their date.
CREATE INDEX IF NOT EXISTS ix_conta_produtor_seguradora_data ON conta_produtor (seguradora, data);
