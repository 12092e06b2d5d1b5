-- The supervisor's credit of each producer entry it was worked out from: one per entry (the primary key),
-- so a run over a day already credited writes nothing, and a credit is never the origin of another.
CREATE TABLE IF NOT EXISTS conta_produtor_supervisor (
  origem  INT NOT NULL PRIMARY KEY,  -- conta_produtor.codigo of the producer's entry
  credito INT NOT NULL,              -- conta_produtor.codigo of the supervisor's credit
  UNIQUE KEY ux_conta_produtor_supervisor_credito (credito)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
