-- One open installment per operator, proposal and number among the installments of sales: two
-- workstations generating or settling the same sale at once cannot leave a second open row beside the
-- first. Only rows that belong to a sale (producao) take part, so hand-typed documents stay free, and a
-- partial payment's remainder carries a number of its own ("…/01") beside its settled original.
--
-- Open copies that runs made before the key existed (the same installment generated twice, never
-- received) are removed first, the oldest row of each kept.
DELETE d FROM docreceber d
  JOIN docreceber k ON k.cliente = d.cliente AND k.doc = d.doc AND k.parc = d.parc AND k.cod < d.cod
 WHERE d.pgto IS NULL AND k.pgto IS NULL
   AND d.producao IS NOT NULL AND d.producao <> 0 AND k.producao IS NOT NULL AND k.producao <> 0;

-- The installment's number while it is open and belongs to a sale; NULL otherwise, which a unique key
-- never compares.
ALTER TABLE docreceber
  ADD COLUMN IF NOT EXISTS parc_aberta INT
    AS (IF(pgto IS NULL AND producao IS NOT NULL AND producao <> 0, parc, NULL)) VIRTUAL;

-- The index the installments are looked up by (operator, proposal, number) becomes the key itself, so
-- the rule costs no index of its own.
DELIMITER $$
CREATE OR REPLACE PROCEDURE velmora_chave_parcela_aberta()
  SQL SECURITY INVOKER
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.statistics
                  WHERE table_schema = DATABASE() AND table_name = 'docreceber'
                    AND index_name = 'ix_docreceber_cliente_doc_parc' AND column_name = 'parc_aberta') THEN
    ALTER TABLE docreceber
      DROP INDEX IF EXISTS ix_docreceber_cliente_doc_parc,
      ADD UNIQUE KEY ix_docreceber_cliente_doc_parc (cliente, doc, parc, parc_aberta);
  END IF;
END$$
DELIMITER ;

CALL velmora_chave_parcela_aberta();
DROP PROCEDURE IF EXISTS velmora_chave_parcela_aberta;
