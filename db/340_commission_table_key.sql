-- The brokerage's commission table holds one row per insurer, line of business and branch: the schedules
-- read the first row of a pair, so a second one would never count. On a database that already holds
-- repeated rows, IGNORE keeps the first row of each key in the table's own order (the order the rows were
-- written in, as the table has no primary key: the oldest) and drops the later copies. Harmless when the
-- key is already there.
ALTER IGNORE TABLE com_segur_corretora
  DROP INDEX IF EXISTS ix_com_segur_corretora_seg_tipo,
  ADD UNIQUE KEY IF NOT EXISTS ux_com_segur_corretora (seguradora, tipo, filial);
