-- Keys of the production tables that databases installed before them lack; every statement is
-- harmless when the key is already there.

-- A sale links a holder once, and a dependent once under each holder. Links repeated before the keys
-- were unique are kept once, with the waiting period agreed in any of the copies.
CREATE OR REPLACE TEMPORARY TABLE velmora_links AS
  SELECT seguro, favorecido, MAX(tipo) AS tipo, MAX(carencia) AS carencia, MAX(convenio) AS convenio
    FROM seguros_idclientes GROUP BY seguro, favorecido HAVING COUNT(*) > 1;
DELETE L FROM seguros_idclientes L
  JOIN velmora_links R ON R.seguro = L.seguro AND R.favorecido = L.favorecido;
INSERT INTO seguros_idclientes (seguro, favorecido, tipo, carencia, convenio)
  SELECT seguro, favorecido, tipo, carencia, convenio FROM velmora_links;
ALTER TABLE seguros_idclientes
  DROP INDEX IF EXISTS ix_seguro_favorecido,
  ADD UNIQUE KEY IF NOT EXISTS ux_seguro_favorecido (seguro, favorecido);

CREATE OR REPLACE TEMPORARY TABLE velmora_links AS
  SELECT seguro, favorecido, terceiro, MAX(carencia) AS carencia, MAX(convenio) AS convenio
    FROM seguros_idterceiros GROUP BY seguro, favorecido, terceiro HAVING COUNT(*) > 1;
DELETE L FROM seguros_idterceiros L
  JOIN velmora_links R ON R.seguro = L.seguro AND R.favorecido = L.favorecido AND R.terceiro = L.terceiro;
INSERT INTO seguros_idterceiros (seguro, favorecido, terceiro, carencia, convenio)
  SELECT seguro, favorecido, terceiro, carencia, convenio FROM velmora_links;
ALTER TABLE seguros_idterceiros
  DROP INDEX IF EXISTS ix_seguro_favorecido_terceiro,
  ADD UNIQUE KEY IF NOT EXISTS ux_seguro_favorecido_terceiro (seguro, favorecido, terceiro);
DROP TEMPORARY TABLE IF EXISTS velmora_links;

-- The PME list reads the company proposals in proposal order a page at a time, and searches by contract.
ALTER TABLE seguros
  ADD KEY IF NOT EXISTS ix_tipo_proposta (tipo, proposta),
  ADD KEY IF NOT EXISTS ix_contrato (contrato);

-- The insured-party look-up lists the parties by name a page at a time.
ALTER TABLE seguros_clientes ADD KEY IF NOT EXISTS ix_nome (nome);
