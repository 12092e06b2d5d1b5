-- One run at a time of the commands over many records (a statement import into the shared `retorno`):
-- the row of a run is claimed by an update committed on its own, renewed while the run lives and
-- taken over once expired, which every node of a cluster sees alike.
CREATE TABLE IF NOT EXISTS trava_execucao (
  nome    VARCHAR(64) NOT NULL PRIMARY KEY,
  titular VARCHAR(100) NOT NULL DEFAULT '',  -- workstation, process and run holding it
  inicio  DATETIME NOT NULL,
  expira  DATETIME NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
