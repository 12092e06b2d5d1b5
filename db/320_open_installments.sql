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

ALTER TABLE docreceber
  ADD COLUMN IF NOT EXISTS parc_aberta INT
    AS (IF(pgto IS NULL AND producao IS NOT NULL AND producao <> 0, parc, NULL)) VIRTUAL,
  ADD UNIQUE KEY IF NOT EXISTS ux_docreceber_parcela_aberta (cliente, doc, parc_aberta);
