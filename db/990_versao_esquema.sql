-- The mark of a complete installation, written after everything else: the tables, the procedures,
-- the first rows and (by the program's installer) the first user. A database without this row was
-- left half-installed, and the program's next start completes it. Keep this script the last one,
-- so that `cat db/*.sql | mariadb` writes the row last as well.

CREATE TABLE IF NOT EXISTS versao_esquema (
  versao    INT      NOT NULL PRIMARY KEY,
  instalado DATETIME NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per schema version the program installed; the program compares the highest with its own and
-- applies the scripts again when the database is older. Version 2: one open installment per sale and
-- number, the run leases. Version 3: one row per insurer, line and branch in com_segur_corretora.
-- Version 4: the producers' payment runs and the entries each paid; the supervisor's credit of a
-- producer entry, one per entry; the production reports' index on the sales' line and day of entry; the
-- ledger's month totals read from an index. Version 5: the statement imports' batches; the two sides of a
-- cash-flow transfer tied to each other; the commission reconciliation's expected installments, reasons,
-- tolerance and grace days. Version 6: the closed period, its date in the parameters and the
-- server's refusal of the rows dated in it; every statement import keeps its lines (with their sheet row),
-- its account and the amounts it settled, with faster indexes and triggers for the reconciliation and the
-- import.
INSERT IGNORE INTO versao_esquema (versao, instalado) VALUES (1, NOW()), (2, NOW()), (3, NOW()), (4, NOW()), (5, NOW()), (6, NOW());
