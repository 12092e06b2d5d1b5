-- Settlement by replacement of a statement line: the sale's installment is deleted and inserted
-- again as settled. Only an OPEN installment may go: one already settled (by hand, or by an
-- earlier statement) keeps its date, amounts and origin, and the import leaves it alone.

SET NAMES utf8mb4;

DELIMITER $$

CREATE OR REPLACE PROCEDURE sp_d_docsreceberprod(d_producao INT, d_parc INT)
  SQL SECURITY INVOKER
BEGIN
  DELETE FROM docreceber WHERE producao = d_producao AND parc = d_parc AND pgto IS NULL;
END$$

DELIMITER ;
